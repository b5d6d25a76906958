// Checks pictures that a test or screenshot run wrote: each must read as an image that is
// not blank (more than one colour over its area). Prints one line per faulty picture.
//
//     gallery-check <picture.png> ...    status 0 when every picture is fine, else 1
#include <QImage>
#include <QString>
#include <cstdio>

#include "support/gallery.h"

int main(int argc, char** argv) {
    int faults = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QImage picture(path);
        const char* fault = picture.isNull() ? "not a readable picture" : Gallery::isBlank(picture) ? "blank" : nullptr;
        if (!fault) continue;
        std::printf("%s: %s\n", qPrintable(path), fault);
        ++faults;
    }
    return faults == 0 ? 0 : 1;
}
