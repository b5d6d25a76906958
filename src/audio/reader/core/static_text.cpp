#include "audio/reader/core/static_text.h"

#include <cstring>
#include <mutex>
#include <vector>

QString staticText(const char* latin1) {
    const size_t size = std::strlen(latin1);
    // Never freed: the tables that hold these live as long as the program. The list keeps
    // them reachable after the tables' own destructors have run at exit, so that a leak
    // check does not count them.
    static auto* kept = new std::vector<const QChar*>;
    static std::mutex keeping;
    auto* characters = new QChar[size];
    for (size_t i = 0; i < size; ++i) characters[i] = QLatin1Char(latin1[i]);
    {
        const std::lock_guard lock(keeping);
        kept->push_back(characters);
    }
    return QString::fromRawData(characters, static_cast<qsizetype>(size));
}
