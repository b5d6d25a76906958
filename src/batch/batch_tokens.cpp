/*
 * Fills the placeholder tokens of a batch value from one song, the catalogue and the path of its
 * master file. A single table pairs each token's text with a function that works out its value.
 * tokens() lists the texts in table order, and resolve() walks the same table in that order,
 * replacing only the tokens the text holds and then trimming horizontal space. Release and track
 * values come from the first release the catalogue lists for the song.
 */
#include "batch/batch_tokens.h"

#include <QDate>
#include <QFileInfo>
#include <functional>

namespace BatchEngine {

namespace {

// A tab is a control character, not a space separator, so it is tested on its own; line breaks
// pass neither test.
bool horizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

std::optional<Release> firstRelease(const Song& song, const CatalogReader& catalog) {
    const QList<Release> releases = catalog.releasesContaining(song.id);
    if (releases.isEmpty()) return std::nullopt;
    return releases.first();
}

QString trackText(const Song& song, const CatalogReader& catalog) {
    const auto release = firstRelease(song, catalog);
    if (!release) return {};
    // The song's number on that release; empty when the release's track list does not hold the
    // song.
    for (const ReleaseTrack& track : catalog.tracksFor(release->id))
        if (track.songId == song.id) return QString::number(track.trackNumber);
    return {};
}

// The file's name without its last extension: "a.b.mp3" gives "a.b".
QString baseName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Requiring dot > 0 keeps a name that only begins with a dot whole: ".mp3" stays ".mp3".
    return dot > 0 ? name.left(dot) : name;
}

struct Token {
    const char16_t* text;
    std::function<QString(const Song&, const CatalogReader&, const std::optional<QString>& file)> value;
};

const std::vector<Token>& tokenTable() {
    // Built once on first use; its order is both the order tokens() lists and the order resolve()
    // replaces in.
    static const std::vector<Token> table = {
        {u"{title}", [](const Song& s, const CatalogReader&, const auto&) { return s.title; }},
        {u"{artist}", [](const Song& s, const CatalogReader&, const auto&) { return s.artist; }},
        {u"{year}", [](const Song& s, const CatalogReader&,
                       const auto&) { return QString::number(s.releaseYear().value_or(QDate::currentDate().year())); }},
        {u"{release}",
         [](const Song& s, const CatalogReader& c, const auto&) {
             const auto release = firstRelease(s, c);
             return release ? release->title : QString();
         }},
        {u"{track}", [](const Song& s, const CatalogReader& c, const auto&) { return trackText(s, c); }},
        {u"{isrc}", [](const Song& s, const CatalogReader&, const auto&) { return s.isrc; }},
        {u"{version}", [](const Song& s, const CatalogReader&, const auto&) { return s.version; }},
        {u"{genre}", [](const Song& s, const CatalogReader&, const auto&) { return s.genre; }},
        {u"{label}", [](const Song& s, const CatalogReader&, const auto&) { return s.label; }},
        {u"{filename}", [](const Song&, const CatalogReader&,
                           const std::optional<QString>& file) { return file ? baseName(*file) : QString(); }},
    };
    return table;
}

}  // namespace

const QStringList& tokens() {
    // Made once from the table, so every later call returns the same list.
    static const QStringList list = [] {
        QStringList out;
        for (const Token& token : tokenTable()) out.append(QString::fromUtf16(token.text));
        return out;
    }();
    return list;
}

QString resolve(const QString& value, const Song& song, const CatalogReader& catalog,
                const std::optional<QString>& file) {
    if (!value.contains(QLatin1Char('{'))) return value;
    QString text = value;
    for (const Token& token : tokenTable()) {
        const QString name = QString::fromUtf16(token.text);
        // Only the tokens present are worked out: some look the song's releases up.
        if (text.contains(name, Qt::CaseInsensitive))
            text.replace(name, token.value(song, catalog, file), Qt::CaseInsensitive);
    }
    return trimHorizontal(text);
}

QString trimHorizontal(const QString& text) {
    // Both ends move inward over horizontal space only: "\t a b \n" gives "a b \n", because the
    // newline stops the end.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && horizontalSpace(text[begin])) ++begin;
    while (end > begin && horizontalSpace(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

}  // namespace BatchEngine
