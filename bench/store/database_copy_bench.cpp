// A backup of the benchmark catalogue of 100,000 songs (5 credits, 2 royalty lines and 1
// file link each; about 220 MB), made the ways a copy can be made, side by side in one
// run: each repetition makes one copy of each kind, in a rotating order, so a loaded
// machine weighs on all alike. Each copy reads through a connection of its own, as a
// backup job does, and goes to a file that did not exist.
// - vacuum_into_unsynced: VACUUM INTO as backups were written before, left unsynced;
// - compacted_synced: the same, with the file and its folder flushed to disk (the way
//   a file that is mostly free space is copied now);
// - pages_synced: the pages through SQLite's backup interface, flushed to disk (the way
//   every other backup is written now).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "catalog_bench_data.h"
#include "store/backup_seal_file.h"
#include "store/backup_stamp.h"
#include "store/catalog_backups.h"
#include "store/database_copy.h"
#include "store/db_error.h"
#include "store/sqlite_db.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class CopyKind { vacuumIntoUnsynced, compactedSynced, pagesSynced };

const char* counterName(CopyKind kind) {
    switch (kind) {
        case CopyKind::vacuumIntoUnsynced:
            return "vacuum_into_unsynced_ms";
        case CopyKind::compactedSynced:
            return "compacted_synced_ms";
        case CopyKind::pagesSynced:
            return "pages_synced_ms";
    }
    return "";
}

// VACUUM INTO as backups were written before.
void vacuumInto(sqlite3* source, const QString& destination) {
    sqlite3_stmt* st = nullptr;
    const QByteArray path = destination.toUtf8();
    sqlite3_prepare_v2(source, "VACUUM INTO ?;", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DBError::sql(QString::fromUtf8(sqlite3_errmsg(source)), QStringLiteral("VACUUM INTO"));
}

// Milliseconds for one copy of `database` to `destination`, through a connection of its own.
double timedCopy(CopyKind kind, const QString& database, const QString& destination) {
    const Clock::time_point start = Clock::now();
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(source);
        throw DBError::open(database);
    }
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{source};
    switch (kind) {
        case CopyKind::vacuumIntoUnsynced:
            vacuumInto(source, destination);
            break;
        case CopyKind::compactedSynced:
            DatabaseCopy::write(source, destination, DatabaseCopy::Method::compacted);
            break;
        case CopyKind::pagesSynced:
            DatabaseCopy::write(source, destination, DatabaseCopy::Method::pages);
            break;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

static void BM_BackupCopy_100kCatalogue(benchmark::State& state) {
    benchdata::StoredCatalogue& catalogue = benchdata::storedCatalogue(100'000);
    const QString database = catalogue.store->dbPath();
    const QString destination = catalogue.dir.filePath(QStringLiteral("copy.sqlite"));
    const CopyKind kinds[] = {CopyKind::vacuumIntoUnsynced, CopyKind::compactedSynced, CopyKind::pagesSynced};
    std::map<CopyKind, std::vector<double>> times;
    std::map<CopyKind, qint64> sizes;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const CopyKind kind = kinds[(round + k) % 3];
            QFile::remove(destination);
            try {
                times[kind].push_back(timedCopy(kind, database, destination));
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
                return;
            }
            sizes[kind] = QFileInfo(destination).size();
        }
        ++round;
    }
    QFile::remove(destination);
    for (auto& [kind, values] : times) {
        std::sort(values.begin(), values.end());
        state.counters[counterName(kind)] = values[values.size() / 2];
    }
    state.counters["source_mb"] = double(QFileInfo(database).size()) / 1e6;
    state.counters["compacted_mb"] = double(sizes[CopyKind::compactedSynced]) / 1e6;
    state.counters["pages_mb"] = double(sizes[CopyKind::pagesSynced]) / 1e6;
}

BENCHMARK(BM_BackupCopy_100kCatalogue)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// The checks a restore runs on the backup before it reads it, on a backup of the same
// catalogue: all of them as the restore runs them (check_before_restore_ms: the schema,
// the catalogue version and SQLite's full integrity check), and beside them SQLite's
// full integrity check alone (integrity_check_ms) and the quick check that reads the
// pages without comparing records and indexes (quick_check_ms), in a rotating order.
static void BM_CheckBeforeRestore_100kCatalogue(benchmark::State& state) {
    benchdata::StoredCatalogue& catalogue = benchdata::storedCatalogue(100'000);
    const QString backup = catalogue.dir.filePath(QStringLiteral("backup.sqlite"));
    QFile::remove(backup);
    catalogue.store->db().backup(backup);
    const auto timed = [&](int kind) {
        const Clock::time_point start = Clock::now();
        SQLiteDB db(backup, SQLiteDB::Use::oneThread);
        if (kind == 0)
            CatalogBackups::guardUntrusted(db, QStringLiteral("backup.sqlite"));
        else
            benchmark::DoNotOptimize(db.scalarInt(kind == 1 ? "PRAGMA integrity_check;" : "PRAGMA quick_check;"));
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> times[3];
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int kind = (round + k) % 3;
            try {
                times[kind].push_back(timed(kind));
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
                return;
            }
        }
        ++round;
    }
    QFile::remove(backup);
    const char* names[] = {"check_before_restore_ms", "integrity_check_ms", "quick_check_ms"};
    for (int k = 0; k < 3; ++k) {
        std::sort(times[k].begin(), times[k].end());
        state.counters[names[k]] = times[k][times[k].size() / 2];
    }
    state.counters["backup_mb"] = double(QFileInfo(catalogue.store->dbPath()).size()) / 1e6;
}

BENCHMARK(BM_CheckBeforeRestore_100kCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A backup as the backup job writes it (CatalogBackups::writeBackup(): the room checked, the
// pages copied, the copy given SQLite's full check and sealed before it is named;
// backup_job_ms) beside the copy of the pages alone (pages_synced_ms), in alternating order:
// what checking every backup as a restore would check it costs. Then what a prune pays for each
// backup it keeps: BackupStamp::stillWhole() on the backup just made, its bytes hashed and
// matched with its seal file (still_whole_per_kept_ms).
static void BM_BackupJob_100kCatalogue(benchmark::State& state) {
    benchdata::StoredCatalogue& catalogue = benchdata::storedCatalogue(100'000);
    const QString database = catalogue.store->dbPath();
    const QString destination = catalogue.dir.filePath(QStringLiteral("copy.sqlite"));
    std::vector<double> job, pages, stillWhole;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            try {
                if ((round + k) % 2 == 0) {
                    QFile::remove(destination);
                    pages.push_back(timedCopy(CopyKind::pagesSynced, database, destination));
                } else {
                    const std::optional<CatalogBackups::BackupTicket> ticket =
                        catalogue.store->backups().prepareBackup(QStringLiteral("bench"));
                    if (!ticket) throw std::runtime_error("no backup could be prepared");
                    const Clock::time_point start = Clock::now();
                    CatalogBackups::writeBackup(*ticket);
                    job.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    const Clock::time_point checked = Clock::now();
                    if (!BackupStamp::stillWhole(ticket->path)) throw std::runtime_error("a backup just made is damaged");
                    stillWhole.push_back(std::chrono::duration<double, std::milli>(Clock::now() - checked).count());
                    QFile::remove(ticket->path);
                    QFile::remove(BackupSealFile::pathFor(ticket->path));
                }
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
                return;
            }
        }
        ++round;
    }
    QFile::remove(destination);
    std::sort(job.begin(), job.end());
    std::sort(pages.begin(), pages.end());
    std::sort(stillWhole.begin(), stillWhole.end());
    state.counters["backup_job_ms"] = job[job.size() / 2];
    state.counters["still_whole_per_kept_ms"] = stillWhole[stillWhole.size() / 2];
    state.counters["pages_synced_ms"] = pages[pages.size() / 2];
    state.counters["source_mb"] = double(QFileInfo(database).size()) / 1e6;
}

BENCHMARK(BM_BackupJob_100kCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
