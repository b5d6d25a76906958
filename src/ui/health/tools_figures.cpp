/*
 * Stateless helpers for the tools screen that turn songs, the catalogue index and the library
 * selection into numbers and texts, with no widgets. The loudness report formats its figures with
 * oneDecimal and judges them with peakTooHigh and checkText, which tests the peak first. The audio
 * check card's text comes from selectedSongCount fed into audioCheckDescription, and targetSongs
 * picks the songs a check or assignment acts on.
 */
#include "ui/health/tools_figures.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "model/catalog_index.h"

namespace ToolsFigures {

bool measured(const Song& song) {
    // A song flagged as having loudness still fails if any of its three figures is NaN or
    // infinite.
    return song.hasLoudness() && std::isfinite(song.lufs) && std::isfinite(song.loudnessRange) &&
           std::isfinite(song.truePeak);
}

// Walks every shard of the ISRC index and counts owner lists of two or more once each: one code
// carried by three songs adds 1, not 3.
qsizetype duplicatedISRCs(const CatalogReader& catalog) {
    qsizetype n = 0;
    const auto& owners = catalog.index().isrcOwners;
    for (int shard = 0; shard < IsrcOwners::kShards; ++shard)
        for (const IdList& ids : owners.shard(shard))
            if (ids.size() >= 2) ++n;
    return n;
}

QString oneDecimal(double value) {
    // The C locale gives a point as the decimal separator whatever the user's locale.
    QString text = QLocale::c().toString(value, 'f', 1);
    // A value that rounds to zero from below keeps its sign, as "%.1f" writes it.
    if (std::signbit(value) && !text.startsWith(u'-')) text.prepend(u'-');
    return text;
}

// Strictly above: a peak of exactly -1.0 dBTP passes.
bool peakTooHigh(double truePeak) { return truePeak > -1.0; }

QString checkText(double truePeak, double lufs) {
    // The peak is judged before the loudness, so a peak of -0.5 with -8 LUFS reads as the peak
    // warning only.
    if (peakTooHigh(truePeak)) return QStringLiteral("Peak above -1 dBTP");
    if (lufs > -9.0) return QStringLiteral("Very loud master");
    return QStringLiteral("OK");
}

QString assignTitle(bool selection) {
    return QStringLiteral("Assign to ") + (selection ? QStringLiteral("Selected") : QStringLiteral("All")) +
           QStringLiteral(" Songs Without One…");
}

QString audioCheckDescription(std::optional<qsizetype> selectedSongs) {
    QString reads = QStringLiteral("every linked master (never changes it)");
    if (selectedSongs)
        reads = *selectedSongs == 1 ? QStringLiteral("the master of the 1 selected song (never changes it)")
                                    : QStringLiteral("the masters of the ") + QString::number(*selectedSongs) +
                                          QStringLiteral(" selected songs (never changes them)");
    return QStringLiteral("Reads ") + reads +
           QStringLiteral(
               ": makes an audio-only fingerprint (SHA-256 of the sound data, tags ignored) and measures "
               "loudness to ITU-R BS.1770 / EBU R128.");
}

std::optional<qsizetype> selectedSongCount(const CatalogReader& catalog, const QSet<QString>& selection) {
    if (selection.isEmpty()) return std::nullopt;
    qsizetype count = 0;
    // Selected ids with no position in the index are skipped, so a selection of only removed songs
    // gives 0 rather than none.
    for (const QString& id : selection) count += catalog.index().songPosition(id) ? 1 : 0;
    return count;
}

QString backupLine(qsizetype backups, std::uint64_t bytes) {
    return QString::number(backups) + (backups == 1 ? QStringLiteral(" backup") : QStringLiteral(" backups")) +
           QStringLiteral(" · ") + QLocale::c().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
}

std::vector<Song> targetSongs(const RecordList<Song>& songs, const QSet<QString>& selection) {
    if (selection.isEmpty()) return songs.toVector();
    std::vector<Song> out;
    // Walking the stored songs rather than the selection keeps the stored order and drops ids of
    // songs no longer in the catalogue.
    for (const Song& song : songs)
        if (selection.contains(song.id)) out.push_back(song);
    return out;
}

}  // namespace ToolsFigures
