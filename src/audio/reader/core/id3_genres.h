#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The numbered genres of ID3v1 (0-79) and their Winamp extension (80-147).
namespace ID3Genres {

const QStringList& names();
// The name of genre n; empty above 147.
QString name(uint8_t n);
// The number of the first genre equal to the name ignoring case; 255 (no genre) when none.
uint8_t index(const QString& name);
// The genre name a genre text stands for: "17", "(17)", "(17)Rock", "(RX)", "Rock".
QString resolve(const QString& text);

}  // namespace ID3Genres
