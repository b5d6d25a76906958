// The sheets for the user's own records: copyright register, loudness report and the
// missing-metadata report.
#include <QList>

#include "checks/guide/health_guide.h"
#include "checks/sheets/sheet_values.h"
#include "checks/sheets/tool_sheets.h"
#include "exchange/csv.h"
#include "model/fmt.h"

namespace CatalogTools {

namespace {

// An SR number wins over a case number: a song with both reads "Registered". A case number alone
// means it has been filed but not registered.
QString recordingState(const Song& song) {
    if (!song.srNumber.isEmpty()) return QStringLiteral("Registered");
    if (!song.crCaseNumber.isEmpty()) return QStringLiteral("Pending");
    return QStringLiteral("Not registered");
}

// The PA number is checked first. An SR number without a PA number gives a hint instead of
// "Registered", and it is checked before the case number, so SR plus a case number reads "Check:
// SR may cover it", not "Pending".
QString compositionState(const Song& song) {
    if (!song.paNumber.isEmpty()) return QStringLiteral("Registered");
    if (!song.srNumber.isEmpty()) return QStringLiteral("Check: SR may cover it");
    if (!song.crCaseNumber.isEmpty()) return QStringLiteral("Pending");
    return QStringLiteral("Not registered");
}

}  // namespace

QString copyrightRegisterCSV(const CatalogReader& catalog) {
    // Built once per process. The order of these 14 names must match the order of the values
    // appended per row below.
    static const QStringList header = {QStringLiteral("Song"),
                                       QStringLiteral("Version"),
                                       QStringLiteral("Status"),
                                       QStringLiteral("Released"),
                                       QStringLiteral("Recording (SR)"),
                                       QStringLiteral("SR Number"),
                                       QStringLiteral("SR Effective Date"),
                                       QStringLiteral("Composition (PA)"),
                                       QStringLiteral("PA Number"),
                                       QStringLiteral("PA Effective Date"),
                                       QStringLiteral("eCO Case Number"),
                                       QStringLiteral("Filed"),
                                       QStringLiteral("© Line"),
                                       QStringLiteral("℗ Line")};
    QList<QStringList> rows;
    // One row per song, in the catalogue's order. Dates go through Fmt::day; numbers and lines are
    // written as stored, empty when the song has none.
    for (const Song& song : catalog.songs())
        rows.append({song.title, song.version, song.status, Fmt::day(song.dateReleased), recordingState(song),
                     song.srNumber, Fmt::day(song.srDate), compositionState(song), song.paNumber, Fmt::day(song.paDate),
                     song.crCaseNumber, Fmt::day(song.crFiledDate), song.copyrightLine, song.phonogramLine});
    return CSV::write(header, rows);
}

QString loudnessCSV(const CatalogReader& catalog) {
    static const QStringList header = {QStringLiteral("Song"),
                                       QStringLiteral("Version"),
                                       QStringLiteral("Integrated (LUFS)"),
                                       QStringLiteral("Range (LU)"),
                                       QStringLiteral("True peak (dBTP)"),
                                       QStringLiteral("Sample peak (dBFS)"),
                                       QStringLiteral("Peak check"),
                                       QStringLiteral("File")};
    QList<QStringList> rows;
    for (const Song& song : catalog.songs()) {
        // Songs without a measurement are left out, so this sheet can have fewer rows than the
        // catalogue has songs.
        if (!song.hasLoudness()) continue;
        // The check compares the unrounded true peak, not the one-decimal text. A peak of -1.04
        // shows as "-1.0" and is OK, while -0.96 also shows as "-1.0" but gets the warning.
        // Exactly -1.0 counts as OK.
        rows.append({song.title, song.version, sheet_values::fixed(song.lufs, 1),
                     sheet_values::fixed(song.loudnessRange, 1), sheet_values::fixed(song.truePeak, 1),
                     sheet_values::fixed(song.samplePeak, 1),
                     song.truePeak <= -1.0 ? QStringLiteral("OK")
                                           : QStringLiteral("Above -1 dBTP: may clip after lossy encoding"),
                     sheet_values::masterPath(catalog, song.id)});
    }
    return CSV::write(header, rows);
}

QString missingMetadataCSV(const CatalogReader& catalog, const HealthBySong& health) {
    static const QStringList header = {QStringLiteral("Song"),     QStringLiteral("Version"),
                                       QStringLiteral("Severity"), QStringLiteral("Issue"),
                                       QStringLiteral("Details"),  QStringLiteral("How to fix")};
    QList<QStringList> rows;
    // health.value gives an empty list for a song with no entry, so that song adds no rows. Issues
    // keep the order the map holds them in.
    for (const Song& song : catalog.songs())
        for (const HealthIssue& issue : health.value(song.id))
            rows.append({song.title, song.version, HealthIssue::label(issue.severity), issue.title, issue.detail,
                         HealthGuide::entry(issue.kind).fix.value(0)});
    return CSV::write(header, rows);
}

}  // namespace CatalogTools
