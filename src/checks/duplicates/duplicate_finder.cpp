#include "checks/duplicates/duplicate_finder.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

const QString kSameAudio = QStringLiteral("Identical audio (same fingerprint, tags may differ)");
const QString kSameFile = QStringLiteral("Same master file linked to more than one song");
const QString kSameTitle = QStringLiteral("Possible duplicate: same title and version, similar length");

// Lengths closer than this are similar.
constexpr double kSimilarSeconds = 2.0;

// Items grouped by a key without a list per group: for each key, its first item (keys in
// the order of their first item) and from each item the next one with the same key.
class Grouping {
public:
    explicit Grouping(size_t count) : next_(count, kEnd) { last_.reserve(qsizetype(count)); }

    void add(size_t item, const QString& key) {
        const auto it = last_.find(key);
        if (it == last_.end()) {
            last_.insert(key, item);
            firsts_.push_back(item);
        } else {
            next_[*it] = item;
            *it = item;
        }
    }
    // The groups of at least two items, each in item order.
    template <typename Body>
    void forEachGroup(Body&& body) const {
        std::vector<size_t> members;
        for (size_t first : firsts_) {
            if (next_[first] == kEnd) continue;
            members.clear();
            for (size_t i = first; i != kEnd; i = next_[i]) members.push_back(i);
            body(members);
        }
    }

private:
    static constexpr size_t kEnd = size_t(-1);
    QHash<QString, size_t> last_;
    std::vector<size_t> firsts_;
    std::vector<size_t> next_;
};

// A duration of 0 or less is not known, and similar to every other.
bool known(double seconds) { return seconds > 0; }

// The members of a same-title group that have at least one other member of similar length.
std::vector<size_t> withSimilarPartner(const std::vector<const Song*>& songs, const std::vector<size_t>& members) {
    size_t unknown = 0;
    std::vector<double> lengths;
    for (size_t i : members) {
        if (known(songs[i]->duration))
            lengths.push_back(songs[i]->duration);
        else
            ++unknown;
    }
    std::sort(lengths.begin(), lengths.end());
    const auto hasNeighbour = [&](double d) {
        // The nearest other length, on either side of d's own place in the sorted list.
        const auto at = std::lower_bound(lengths.begin(), lengths.end(), d);
        if (at != lengths.begin() && d - *(at - 1) < kSimilarSeconds) return true;
        return at + 1 != lengths.end() && *(at + 1) - d < kSimilarSeconds;
    };
    std::vector<size_t> chosen;
    for (size_t i : members) {
        const double d = songs[i]->duration;
        const bool similar = !known(d) ? members.size() >= 2 : unknown > 0 || hasNeighbour(d);
        if (similar) chosen.push_back(i);
    }
    return chosen;
}

}  // namespace

namespace CatalogTools {

QString normalizedTitle(const QString& title) {
    static const QRegularExpression bracketedEnding(QStringLiteral("\\s*[\\(\\[].*[\\)\\]]\\s*$"),
                                                    QRegularExpression::UseUnicodePropertiesOption);
    QString text = title.toLower();
    if (text.contains(u'(') || text.contains(u'[')) {
        const QRegularExpressionMatch match = bracketedEnding.match(text);
        if (match.hasMatch()) text.remove(match.capturedStart(), match.capturedLength());
    }
    // Letters and numbers by code point; a surrogate pair stays whole or goes whole.
    QString kept(text.size(), Qt::Uninitialized);
    QChar* out = kept.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            if (QChar::isLetter(code) || QChar::isNumber(code)) {
                out[n++] = c;
                out[n++] = text[i + 1];
            }
            ++i;
        } else if (c.isLetterOrNumber()) {
            out[n++] = c;
        }
    }
    kept.truncate(n);
    return kept;
}

std::vector<DuplicateGroup> duplicates(const CatalogReader& catalog) {
    const std::vector<const Song*> songs = catalog.songs().pointers();
    std::vector<DuplicateGroup> sameAudio, sameFile, sameTitle;

    // Identical audio.
    Grouping bySha(songs.size());
    for (size_t i = 0; i < songs.size(); ++i)
        if (!songs[i]->audioSHA.isEmpty()) bySha.add(i, songs[i]->audioSHA);
    QSet<QString> inSameAudio;
    bySha.forEachGroup([&](const std::vector<size_t>& members) {
        DuplicateGroup group{QStringLiteral("sha-") + songs[members[0]]->audioSHA, kSameAudio, {}};
        for (size_t i : members) {
            group.songs.push_back(*songs[i]);
            inSameAudio.insert(songs[i]->id);
        }
        sameAudio.push_back(std::move(group));
    });

    // One master file linked to several songs; a song linking it twice counts once.
    const std::vector<const FileLink*> links = catalog.files().pointers();
    Grouping byPath(links.size());
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i]->kind == QLatin1String("Master Audio")) byPath.add(i, links[i]->path);
    byPath.forEachGroup([&](const std::vector<size_t>& members) {
        DuplicateGroup group{QStringLiteral("path-") + links[members[0]]->path, kSameFile, {}};
        QSet<QString> seen;
        for (size_t i : members) {
            std::optional<Song> song = catalog.song(links[i]->songId);
            if (!song || seen.contains(song->id)) continue;
            seen.insert(song->id);
            group.songs.push_back(std::move(*song));
        }
        if (group.songs.size() >= 2) sameFile.push_back(std::move(group));
    });

    // Same title and version at a similar length, unless all of them share their audio anyway.
    std::vector<QString> titleKeys(songs.size());
    Grouping byTitle(songs.size());
    for (size_t i = 0; i < songs.size(); ++i) {
        titleKeys[i] = normalizedTitle(songs[i]->title) + u'|' + songs[i]->version;
        if (!titleKeys[i].startsWith(u'|')) byTitle.add(i, titleKeys[i]);
    }
    byTitle.forEachGroup([&](const std::vector<size_t>& members) {
        const std::vector<size_t> chosen = withSimilarPartner(songs, members);
        if (chosen.size() < 2) return;
        if (std::all_of(chosen.begin(), chosen.end(), [&](size_t i) { return inSameAudio.contains(songs[i]->id); }))
            return;
        DuplicateGroup group{QStringLiteral("title-") + titleKeys[members[0]], kSameTitle, {}};
        for (size_t i : chosen) group.songs.push_back(*songs[i]);
        sameTitle.push_back(std::move(group));
    });

    // By reason in code-point order: identical audio, possible duplicate, same master file.
    std::vector<DuplicateGroup> all = std::move(sameAudio);
    for (auto* kind : {&sameTitle, &sameFile})
        all.insert(all.end(), std::make_move_iterator(kind->begin()), std::make_move_iterator(kind->end()));
    return all;
}

}  // namespace CatalogTools
