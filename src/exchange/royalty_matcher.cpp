#include "exchange/royalty_matcher.h"

#include <array>

#include "model/code_check.h"
#include "model/text.h"
#include "store/catalog_reader.h"

namespace Importer {

namespace {

QString foldedSongTitle(const QString& text) { return Text::canonical(text).toCaseFolded(); }

// A hash of the UTF-16 units of a folded title, taken a unit at a time so that a title kept
// a byte a character can be hashed without a copy (FNV-1a).
class FoldedTitleHash {
public:
    void add(char16_t unit) { value_ = (value_ ^ unit) * 1099511628211ULL; }
    std::uint64_t value() const { return value_; }

    static std::uint64_t of(const QString& folded) {
        FoldedTitleHash h;
        for (const QChar c : folded) h.add(c.unicode());
        return h.value();
    }

private:
    std::uint64_t value_ = 14695981039346656037ULL;
};

// The folded form of each character below U+0100 when it folds to one unit; kNoSingleFold
// when it folds to more. Such text is already canonical, and folding goes a character at a
// time, so these give a byte-kept title's folded units.
constexpr char16_t kNoSingleFold = 0xFFFF;

const std::array<char16_t, 256>& latin1Folds() {
    static const std::array<char16_t, 256> folds = [] {
        std::array<char16_t, 256> out{};
        for (int c = 0; c < 256; ++c) {
            const QString folded = QString(QChar(char16_t(c))).toCaseFolded();
            out[size_t(c)] = folded.size() == 1 ? folded.front().unicode() : kNoSingleFold;
        }
        return out;
    }();
    return folds;
}

// The hash of a song title's folded form, read from the stored bytes where it can be.
std::uint64_t foldedTitleHashOf(const CompactText& title) {
    const QLatin1StringView bytes = title.latin1View();
    if (!bytes.isEmpty()) {
        const std::array<char16_t, 256>& folds = latin1Folds();
        FoldedTitleHash h;
        bool single = true;
        for (const char c : bytes) {
            const char16_t folded = folds[static_cast<unsigned char>(c)];
            if (folded == kNoSingleFold) {
                single = false;
                break;
            }
            h.add(folded);
        }
        if (single) return h.value();
    }
    return FoldedTitleHash::of(foldedSongTitle(title));
}

}  // namespace

void RoyaltySongMatcher::add(const QString& isrcCell, const QString& titleCell) {
    const size_t line = ids_.size();
    const QString isrc = CodeCheck::clean(isrcCell);
    ids_.push_back(isrc.isEmpty() ? QString() : songByISRC(isrc));
    if (!ids_.back().isEmpty() || titleCell.isEmpty()) return;
    wanted_[foldedSongTitle(titleCell)].lines.push_back(line);
}

QString RoyaltySongMatcher::songByISRC(const QString& cleanIsrc) {
    const CatalogIndex& index = catalog_.index();
    const QList<RecordId> owners = index.isrcOwners.value(cleanIsrc);
    if (owners.isEmpty()) return {};
    if (owners.size() == 1) return owners.front();
    // Shared: the owner standing first. An owner whose id another song also carries (the
    // index finds the later one) leaves that to a table of every ISRC in the list's order.
    const RecordList<Song>& songs = catalog_.songs();
    std::optional<RecordSlot> first;
    bool clear = true;
    for (const RecordId& owner : owners) {
        const std::optional<RecordSlot> slot = index.songPosition(owner);
        if (!slot || !songs.contains(*slot) || songs[*slot].id != owner ||
            CodeCheck::clean(songs[*slot].isrc) != cleanIsrc || owners.count(owner) > 1) {
            clear = false;
            break;
        }
        if (!first || *slot < *first) first = slot;
    }
    if (clear) return songs[*first].id;
    if (!allISRCs_) {
        allISRCs_.emplace();
        for (const Song& song : songs) {
            const QString isrc = CodeCheck::clean(song.isrc);
            if (!isrc.isEmpty() && !allISRCs_->contains(isrc)) allISRCs_->insert(isrc, song.id);
        }
    }
    return allISRCs_->value(cleanIsrc);
}

void RoyaltySongMatcher::matchTitles() {
    if (wanted_.isEmpty()) return;
    QHash<std::uint64_t, QList<QString>> byHash;
    for (auto it = wanted_.cbegin(); it != wanted_.cend(); ++it) byHash[FoldedTitleHash::of(it.key())].append(it.key());
    qsizetype left = wanted_.size();
    for (const Song& song : catalog_.songs()) {
        if (song.title.isEmpty()) continue;  // no line asks for an empty title
        const auto candidates = byHash.constFind(foldedTitleHashOf(song.title));
        if (candidates == byHash.cend()) continue;
        const QString folded = foldedSongTitle(song.title);
        for (const QString& title : *candidates) {
            WantedTitle& want = wanted_[title];
            if (title != folded || !want.songId.isEmpty()) continue;
            want.songId = song.id;
            if (--left == 0) return;
        }
    }
}

std::vector<QString> RoyaltySongMatcher::songIds() {
    matchTitles();
    for (auto it = wanted_.cbegin(); it != wanted_.cend(); ++it)
        for (const size_t line : it->lines) ids_[line] = it->songId;
    wanted_.clear();
    return ids_;
}

}  // namespace Importer
