/*
 * Turns any key normalize() reads, Camelot codes included, into its note name plus m for minor: 8A
 * becomes Am.
 */
#include "model/music_key_tag.h"

#include "model/music_key.h"

namespace MusicKey {

QString tagValue(const QString& key) {
    const std::optional<QString> normalised = normalize(key);
    if (!normalised) return key;
    const QStringList pieces = normalised->split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return key;
    return pieces[1] == u"minor" ? pieces[0] + QLatin1Char('m') : pieces[0];
}

}  // namespace MusicKey
