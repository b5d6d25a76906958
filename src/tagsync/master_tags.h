#pragma once

#include <QString>
#include <optional>

#include "platform/date.h"

// The handful of tags a new song needs from its master file.
struct AudioTags {
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString isrc;
    QString key;
    double bpm = 0;  // 0 when unknown
    std::optional<Date> year;
    double duration = 0;  // seconds
    QString copyright;
    QString publisher;
    QString composer;
    QString lyrics;
};

// How the text of a master's tag reads as a song's value.
namespace MasterTagText {

// A plain decimal number ("120", "92.5") once spaces and tabs around it are trimmed; 0 when
// the text is not one.
double tempo(const QString& text);

// The day of a text that starts with "yyyy-MM-dd", else the year of its first four characters;
// none when neither reads.
std::optional<Date> yearOf(const QString& text);

}  // namespace MasterTagText
