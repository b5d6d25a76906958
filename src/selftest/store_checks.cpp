/*
 * Runs the catalogue checks in a fixed order on a store in the given folder. One song is created,
 * edited, given credits, royalties and a sync deal, then exported and reimported into a second
 * store in a subfolder, backed up, deleted and restored. The first store then gets eraseEverything
 * and the sample data for the health checks, and a third store opens a hand-built old database.
 * Later checks depend on the state earlier ones leave. A failed check is reported and the sequence
 * goes on, while an exception ends storeChecks for the caller to report.
 */
#include "selftest/store_checks.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "checks/guide/health_guide.h"
#include "checks/health/health_check.h"
#include "exchange/catalog_json.h"
#include "exchange/csv_exports.h"
#include "exchange/pdf/reports.h"
#include "exchange/songs_import.h"
#include "model/code_check.h"
#include "model/fmt.h"
#include "model/music_key.h"
#include "platform/error.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/sample_data.h"
#include "store/sqlite_db.h"

namespace SelfTest {

namespace {

// The same code is compared as written after the CSV import. The "ISRC invalid" case uses it with
// one digit fewer in its last group.
const QString isrc = QStringLiteral("US-ZK8-26-00001");

QString byteCount(const QByteArray& data) { return QString::number(data.size()) + QStringLiteral(" bytes"); }

// Every store here uses the same file name and the health rules, so each folder holds a catalogue
// of its own.
std::unique_ptr<CatalogStore> openCatalogue(const QString& folder) {
    return std::make_unique<CatalogStore>(folder, QStringLiteral("Cadenzo.sqlite"), HealthCheck::rules());
}

// A database as the first version of the program wrote it: a songs table of seven columns.
void buildOldDatabase(const QString& folder) {
    // Throws instead of reporting, so a failure here ends storeChecks and the caller reports it as
    // an unexpected error.
    if (!QDir().mkpath(folder))
        throw AppError(AppError::Domain::file, QStringLiteral("The folder “%1” couldn't be created.").arg(folder));
    // Uses the file name openCatalogue uses, so the store opened on this folder reads this table.
    SQLiteDB db(folder + QStringLiteral("/Cadenzo.sqlite"));
    db.exec(
        "CREATE TABLE songs (id TEXT PRIMARY KEY NOT NULL, \"title\" TEXT, \"status\" TEXT, \"favorite\" INTEGER, "
        "\"bpm\" REAL, \"addedAt\" REAL, \"updatedAt\" REAL);");
    // Inserts one row that has only the old columns. The final check expects the newer fields to
    // read as their defaults.
    db.exec(
        "INSERT INTO songs (id, title, status, favorite, bpm, addedAt, updatedAt) VALUES ('old-1', 'Old Song', "
        "'Released', 0, 120, 1700000000, 1700000000);");
    // Closed before the store opens the same file.
    db.close();
}

// Returns false at the first issue whose guide entry has an empty fix text. Returns true when
// there are no songs or no issues.
bool everyIssueHasGuide(const CatalogStore& store) {
    for (const Song& song : store.songs())
        for (const HealthIssue& issue : store.health().issues(song.id))
            if (HealthGuide::entry(issue.kind).fix.isEmpty()) return false;
    return true;
}

int songsTitledWith(const CatalogStore& store, const QString& part) {
    // Both sides are lower-cased in the default locale, so "updated" matches "Updated".
    const QLocale locale;
    const QString wanted = locale.toLower(part);
    int count = 0;
    for (const Song& song : store.songs())
        if (locale.toLower(song.title).contains(wanted)) ++count;
    return count;
}

}  // namespace

void storeChecks(const SelfTestCheck& check, const QString& folder) {
    const auto store = openCatalogue(folder);
    check(QStringLiteral("open database"), QFileInfo::exists(store->dbPath()), store->dbPath());

    // When newSong gives nothing, a default Song is saved in its place, so the later checks still
    // run and report on it.
    Song created = store->newSong(QStringLiteral("Self Test Song")).value_or(Song{});
    created.isrc = isrc;
    created.bpm = 124;
    created.musicalKey = QStringLiteral("Am");
    created.genre = QStringLiteral("House");
    store->save(created);
    const QString id = created.id;
    // Expects exactly one song. A song left in the folder would fail this check and the search
    // check.
    check(QStringLiteral("insert song"), store->songs().size() == 1, {});

    std::optional<Song> song = store->song(id);
    // The key saved as "Am" must read back as "A minor", with Camelot "8A".
    check(QStringLiteral("key normalised + Camelot"),
          song && song->musicalKey == QStringLiteral("A minor") && song->camelot() == QStringLiteral("8A"),
          song ? song->camelot() : QStringLiteral("nil"));

    const Date released = Date::fromSeconds(1'750'000'000);
    if (song) {
        song->title = QStringLiteral("Self Test Song (Updated)");
        song->moodTags = {QStringLiteral("Dark"), QStringLiteral("Groovy")};
        song->dateReleased = released;
        store->save(*song);
    }
    // The update checks read the song again after reloadAll.
    store->reloadAll();
    song = store->song(id);
    check(QStringLiteral("update persists"),
          song && song->title == QStringLiteral("Self Test Song (Updated)") &&
              song->moodTags == QStringList{QStringLiteral("Dark"), QStringLiteral("Groovy")},
          {});
    check(QStringLiteral("dates round-trip"), song && song->dateReleased == released, {});

    Credit writerA;
    writerA.songId = id;
    writerA.name = QStringLiteral("Writer A");
    writerA.split = 60;
    writerA.ipi = QStringLiteral("00512345678");
    Credit writerB;
    writerB.songId = id;
    writerB.name = QStringLiteral("Writer B");
    writerB.split = 40;
    writerB.pro = QStringLiteral("ASCAP");
    store->save(writerA);
    store->save(writerB);
    // 60 + 40 must come to 100, within 0.001.
    const double splits = store->writerSplitTotal(id);
    check(QStringLiteral("writer splits total 100"), std::abs(splits - 100) < 0.001, Fmt::percent(splits));

    RoyaltyEntry first;
    first.songId = id;
    first.amount = 12.5;
    RoyaltyEntry second;
    second.songId = id;
    second.amount = 7.5;
    second.source = QStringLiteral("PRO Performance");
    store->save(first);
    store->save(second);
    // 12.5 + 7.5 = 20, compared within 0.001 because the amounts are doubles.
    const double earnings = store->earningsFor(id);
    check(QStringLiteral("earnings total"), std::abs(earnings - 20) < 0.001,
          Fmt::money(earnings, QStringLiteral("USD")));

    SyncDeal deal;
    deal.songId = id;
    deal.licensee = QStringLiteral("Test Pictures");
    deal.fee = 1000;
    store->save(deal);
    store->moveDeal(deal.id, QStringLiteral("Paid"));
    // Reads the first sync deal, which is the only one in the store. Moving the deal to Paid must
    // also set datePaid.
    check(QStringLiteral("sync stage move"),
          !store->syncDeals().empty() && store->syncDeals().front().stage == QStringLiteral("Paid") &&
              store->syncDeals().front().datePaid.has_value(),
          {});
    check(QStringLiteral("search"), songsTitledWith(*store, QStringLiteral("updated")) == 1, {});

    check(QStringLiteral("ISRC valid"), CodeCheck::isrc(isrc).isValid(), {});
    check(QStringLiteral("ISRC invalid"), CodeCheck::isrc(QStringLiteral("US-ZK8-26-0001")).isProblem(), {});
    // Each pair differs only in its last digit, so passing shows that the check digit is computed
    // and not just the layout of the code.
    check(QStringLiteral("ISWC check digit"),
          CodeCheck::iswc(QStringLiteral("T-034.524.680-1")).isValid() &&
              CodeCheck::iswc(QStringLiteral("T-034.524.680-2")).isProblem(),
          {});
    check(QStringLiteral("UPC check digit"),
          CodeCheck::upc(QStringLiteral("036000291452")).isValid() &&
              CodeCheck::upc(QStringLiteral("036000291453")).isProblem(),
          {});
    check(QStringLiteral("Camelot 5A = C minor"),
          MusicKey::normalize(QStringLiteral("5A")) == QStringLiteral("C minor") &&
              MusicKey::camelot(QStringLiteral("F#m")) == QStringLiteral("11A"),
          {});

    // This CSV and the JSON below also feed the import checks.
    const QString csv = Exporter::songsCSV(*store);
    check(QStringLiteral("export CSV"),
          csv.contains(QStringLiteral("Self Test Song (Updated)")) && csv.contains(QStringLiteral("Writer A")), {});
    const QByteArray json = Exporter::catalogJSON(*store);
    check(QStringLiteral("export JSON"), json.size() > 200, byteCount(json));

    const ReportContext context = ReportContext::of(*store);
    // When the song is gone, a default Song is passed in. The check only looks for the "%PDF"
    // header.
    const QByteArray splitSheet = Reports::splitSheet(song.value_or(Song{}), *store, context);
    check(QStringLiteral("split sheet PDF"), splitSheet.startsWith("%PDF"), byteCount(splitSheet));
    const QByteArray report = Reports::catalogReport(*store, context);
    check(QStringLiteral("catalog report PDF"), report.startsWith("%PDF"), byteCount(report));

    // A separate catalogue in a subfolder, so the imports don't meet the first store's rows.
    const auto secondStore = openCatalogue(folder + QStringLiteral("/second"));
    const Importer::Summary imported = Importer::songsCSV(csv, *secondStore);
    const std::vector<Song> importedSongs = secondStore->songs().toVector();
    check(QStringLiteral("import CSV"),
          imported.created == 1 && !importedSongs.empty() && importedSongs.front().isrc == isrc &&
              secondStore->writersFor(importedSongs.front().id).size() == 2,
          imported.text());
    // The JSON import goes into the same second store, after the CSV import.
    const int jsonSongs = Importer::catalogJSON(json, *secondStore);
    check(QStringLiteral("import JSON"), jsonSongs == 1 && secondStore->royalties().size() == 2, {});

    const std::optional<QString> backup = store->backups().backupNow(QStringLiteral("selftest"));
    check(QStringLiteral("backup"), backup && QFileInfo::exists(*backup), {});

    // Deleting the song must also remove its credits, royalties and sync deal.
    store->deleteSongs({id});
    check(
        QStringLiteral("delete cascades"),
        store->songs().empty() && store->credits().empty() && store->royalties().empty() && store->syncDeals().empty(),
        {});
    // Undo must bring back the song, both credits and both royalties. The sync deal isn't checked.
    store->bundles().undoLastDelete();
    check(QStringLiteral("undo delete"),
          store->songs().size() == 1 && store->credits().size() == 2 && store->royalties().size() == 2, {});

    // eraseEverything runs before the sample insert. The sample check then asks for at least 10
    // songs, some royalty lines and some releases.
    store->backups().eraseEverything();
    store->bundles().insert(SampleData::build());
    check(QStringLiteral("sample data"),
          store->songs().size() >= 10 && !store->royalties().empty() && !store->releases().empty(),
          QString::number(store->songs().size()) + QStringLiteral(" songs, ") +
              QString::number(store->royalties().size()) + QStringLiteral(" royalty lines"));
    // A score above zero shows only that the health check ran.
    const int score = HealthCheck::catalogScore(*store);
    check(QStringLiteral("health check runs"), score > 0,
          QStringLiteral("catalog score ") + QString::number(score) + QLatin1Char('%'));
    check(QStringLiteral("health issues carry guide text"), everyIssueHasGuide(*store), {});

    const QString legacy = folder + QStringLiteral("/legacy");
    buildOldDatabase(legacy);
    const auto oldStore = openCatalogue(legacy);
    const std::optional<Song> old = oldStore->song(QStringLiteral("old-1"));
    // The row keeps its title, while the fields it never had must read lufs 0 and version
    // "Original Mix".
    check(QStringLiteral("old catalog opens with new fields"),
          old && old->title == QStringLiteral("Old Song") && old->lufs == 0 &&
              old->version == QStringLiteral("Original Mix"),
          {});
}

}  // namespace SelfTest
