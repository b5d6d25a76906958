#include "audio/reader/core/static_text.h"

#include <cstring>

QString staticText(const char* latin1) {
    const size_t size = std::strlen(latin1);
    // Never freed: the tables that hold these live as long as the program.
    auto* characters = new QChar[size];
    for (size_t i = 0; i < size; ++i) characters[i] = QLatin1Char(latin1[i]);
    return QString::fromRawData(characters, static_cast<qsizetype>(size));
}
