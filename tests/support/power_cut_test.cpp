// The power cut layer: what it leaves on the disk after a cut, for plain files, for a file
// saved through SafeSave and for SQLite in write-ahead mode.
#include "support/power_cut.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/safe_save.h"
#include "support/temp_env.h"

namespace {

// Returns none when the file cannot be opened, so the cases can tell a missing file (nullopt) from
// an empty one ("").
std::optional<QByteArray> contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// ASSERT_* inside a void helper returns only from this helper. The test is marked failed, but the
// caller goes on.
void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The calls of the cases, as a program makes them.
int openAt(const QString& path, int flags) { return ::open(QFile::encodeName(path).constData(), flags, 0644); }

// A short write fails the test and is not retried. This matters because each case's expected bytes
// assume the whole buffer went out in one call.
void writeAll(int fd, const QByteArray& bytes) {
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
}

// A new file of these bytes, flushed, its folder not.
void makeFlushed(const QString& path, const QByteArray& bytes) {
    // O_EXCL makes this fail if the name exists, so the file is new. It is fsynced but its folder
    // is not, which is what the "Gone" cases depend on.
    const int fd = openAt(path, O_WRONLY | O_CREAT | O_EXCL);
    writeAll(fd, bytes);
    ::fsync(fd);
    ::close(fd);
}

// rename replaces `to` if it exists, so the cases use it to put a new file over "kept".
void renameFile(const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// The folder itself is opened with O_DIRECTORY and fsynced. This is the step that makes names
// created, renamed or linked in it durable in these cases.
void flushFolder(const QString& folder) {
    const int fd = openAt(folder, O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ::fsync(fd);
    ::close(fd);
}

// What `steps` do to a folder that holds "kept" ("old"), then the disk after a cut (or, for
// `.cut = false`, after a kill).
struct DiskCase {
    // The name generator below uses this as the test's name, so it must hold only letters, digits
    // and underscores.
    const char* name;
    // Runs while the layer is active on the folder. Assertions inside it return only from the
    // lambda.
    std::function<void(const QString& folder)> steps;
    // Only the names listed are checked. Files the steps leave behind that are not listed are
    // never looked at.
    std::map<QString, std::optional<QByteArray>> after;  // file name → its bytes, or none: gone
    // When false, restoreDurable is never called and the layer is simply destroyed. The expected
    // state is then whatever the steps left, as after a process kill.
    bool cut = true;
};

class PowerCutDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(PowerCutDisk, LeavesWhatTheDiskHolds) {
    const DiskCase& c = GetParam();
    const QString folder = testsupport::makeTempDir(QStringLiteral("power-cut"));
    // "kept" is written before the layer exists, so every case starts with "kept" holding "old" as
    // already on the disk.
    put(folder + QStringLiteral("/kept"), "old");
    {
        // The layer lives only in this block, so its destructor has run before the checks below.
        PowerCut::Layer layer(folder, 1);
        c.steps(folder);
        // restoreDurable rolls the folder back to what the steps made durable. Skipping it is how
        // a case models a kill rather than a cut.
        if (c.cut) layer.restoreDurable();
    }
    for (const auto& [name, bytes] : c.after)
        EXPECT_EQ(contentOf(folder + QLatin1Char('/') + name), bytes) << name.toStdString();
}

const DiskCase kDiskCases[] = {
    {"UnflushedWriteLost",
     [](const QString& folder) {
         // "+new" is appended but never flushed, so the case expects "kept" back at "old".
         const int fd = openAt(folder + QStringLiteral("/kept"), O_WRONLY | O_APPEND);
         writeAll(fd, "+new");
         ::close(fd);
     },
     {{"kept", "old"}}},
    {"FlushedWriteKept",
     [](const QString& folder) {
         // fdatasync makes "+new" durable. "+later" comes after it and is never flushed, so the
         // expected bytes stop at "old+new".
         const int fd = openAt(folder + QStringLiteral("/kept"), O_WRONLY | O_APPEND);
         writeAll(fd, "+new");
         ::fdatasync(fd);
         writeAll(fd, "+later");
         ::close(fd);
     },
     {{"kept", "old+new"}}},
    {"TruncateNotFlushedUndone",
     [](const QString& folder) { ::close(openAt(folder + QStringLiteral("/kept"), O_WRONLY | O_TRUNC)); },
     {{"kept", "old"}}},
    {"FileMadeAndFlushedButNotItsFolderGone",
     [](const QString& folder) { makeFlushed(folder + QStringLiteral("/made"), "made"); },
     {{"made", std::nullopt}}},
    {"FileMadeAndFlushedWithItsFolderKept",
     [](const QString& folder) {
         makeFlushed(folder + QStringLiteral("/made"), "made");
         flushFolder(folder);
     },
     {{"made", "made"}}},
    {"FolderFlushedBeforeTheFileKeepsItEmpty",
     [](const QString& folder) {
         // The folder flush makes the name durable while the file's bytes never were, so after the
         // cut "made" exists but is empty.
         const int fd = openAt(folder + QStringLiteral("/made"), O_WRONLY | O_CREAT | O_EXCL);
         writeAll(fd, "made");
         flushFolder(folder);
         ::close(fd);
     },
     {{"made", ""}}},
    {"RenameWithoutFolderFlushUndone",
     [](const QString& folder) {
         // The new file's bytes are flushed, but neither its name nor the rename is, so the cut
         // brings back the old "kept" and drops "new".
         makeFlushed(folder + QStringLiteral("/new"), "new");
         renameFile(folder + QStringLiteral("/new"), folder + QStringLiteral("/kept"));
     },
     {{"kept", "old"}, {"new", std::nullopt}}},
    {"RenameWithFolderFlushKept",
     [](const QString& folder) {
         makeFlushed(folder + QStringLiteral("/new"), "new");
         renameFile(folder + QStringLiteral("/new"), folder + QStringLiteral("/kept"));
         flushFolder(folder);
     },
     {{"kept", "new"}, {"new", std::nullopt}}},
    {"RemovedFileComesBackWithItsFlushedBytes",
     [](const QString& folder) {
         // "+flushed" is durable and "+not" is not. The unlink is undone by the cut, so the file
         // returns holding "old+flushed".
         const int fd = openAt(folder + QStringLiteral("/kept"), O_WRONLY | O_APPEND);
         writeAll(fd, "+flushed");
         ::fsync(fd);
         writeAll(fd, "+not");
         ::close(fd);
         ::unlink(QFile::encodeName(folder + QStringLiteral("/kept")).constData());
     },
     {{"kept", "old+flushed"}}},
    {"HardLinkWithoutFolderFlushGone",
     [](const QString& folder) {
         ::link(QFile::encodeName(folder + QStringLiteral("/kept")).constData(),
                QFile::encodeName(folder + QStringLiteral("/second")).constData());
     },
     {{"kept", "old"}, {"second", std::nullopt}}},
    {"FileSystemFlushKeepsEverything",
     [](const QString& folder) {
         // syncfs on any descriptor flushes the whole file system, including the unflushed folder
         // "inner" and the name "made" in it.
         QDir(folder).mkdir(QStringLiteral("inner"));
         const int fd = openAt(folder + QStringLiteral("/inner/made"), O_WRONLY | O_CREAT | O_EXCL);
         writeAll(fd, "made");
         ::syncfs(fd);
         ::close(fd);
     },
     {{"inner/made", "made"}}},
    {"FolderMadeButNotFlushedInItsParentGone",
     [](const QString& folder) {
         // "inner" is flushed, but its own entry in the parent folder never is. So the case
         // expects the folder, and "made" with it, to be gone.
         QDir(folder).mkdir(QStringLiteral("inner"));
         makeFlushed(folder + QStringLiteral("/inner/made"), "made");
         flushFolder(folder + QStringLiteral("/inner"));
     },
     {{"inner/made", std::nullopt}}},
    {"AKillIsNoCut",
     [](const QString& folder) {
         const int fd = openAt(folder + QStringLiteral("/kept"), O_WRONLY | O_APPEND);
         writeAll(fd, "+new");
         ::close(fd);
         // With `.cut = false`, both the unflushed append and the rename stay as the steps left
         // them.
         renameFile(folder + QStringLiteral("/kept"), folder + QStringLiteral("/moved"));
     },
     {{"kept", std::nullopt}, {"moved", "old+new"}},
     false},
};

// Each case is named after its `name` field, for example PowerCutDisk/Cases.UnflushedWriteLost.
INSTANTIATE_TEST_SUITE_P(Cases, PowerCutDisk, ::testing::ValuesIn(kDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PowerCutTorn, KeepsAPrefixOfTheUnflushedBytesCutAtASector) {
    // The old content is 100 bytes, so the 512-byte boundaries fall inside the added bytes.
    const QByteArray old(100, 'o');
    QByteArray added;
    // A repeating a–z pattern, so the prefix check below can see bytes that are out of place.
    for (int i = 0; i < 3000; ++i) added.append(char('a' + i % 26));
    std::set<qsizetype> lengths;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        const QString folder = testsupport::makeTempDir(QStringLiteral("power-cut-torn"));
        const QString path = folder + QStringLiteral("/file");
        put(path, old);
        // With torn set, the layer may keep part of the unflushed bytes, and the seed chooses how
        // much.
        PowerCut::Layer layer(folder, seed, {.torn = true});
        const int fd = openAt(path, O_WRONLY | O_APPEND);
        // Two writes, of 1000 and 2000 bytes, leave the file at 1100 and then 3100 bytes, and both
        // lengths are accepted below.
        writeAll(fd, added.left(1000));
        writeAll(fd, added.mid(1000));
        ::close(fd);
        layer.restoreDurable();
        const QByteArray now = contentOf(path).value_or(QByteArray());
        // Whatever is kept must start with the old 100 bytes whole and be a prefix of everything
        // written.
        EXPECT_TRUE((old + added).startsWith(now) && now.startsWith(old)) << "seed " << seed;
        // Accepted lengths are nothing added (100), a whole write (1100 or 3100), or a cut on a
        // 512-byte boundary. For example, 1536 falls inside the second write.
        EXPECT_TRUE(now.size() == old.size() || now.size() == 1100 || now.size() == 3100 || now.size() % 512 == 0)
            << "seed " << seed << ": " << now.size() << " bytes";
        lengths.insert(now.size());
    }
    // At least three different lengths across the 24 seeds, so the seed must change where the tear
    // falls.
    EXPECT_GE(lengths.size(), 3u) << "the seeds tear at different places";
}

// A file as the system knows it: its inode, and when it was made where the file system says
// (the number alone may go to a new file made in its place).
std::pair<std::uint64_t, std::int64_t> inodeOf(const QString& path) {
    struct statx status {};
    // A failed statx returns {0, 0}, so two missing files compare equal.
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &status) != 0) return {};
    // Birth time in nanoseconds. It is 0 when the file system leaves STATX_BTIME out of the mask,
    // and then only the inode number tells files apart.
    const std::int64_t born = (status.stx_mask & STATX_BTIME)
                                  ? std::int64_t(status.stx_btime.tv_sec) * 1'000'000'000 + status.stx_btime.tv_nsec
                                  : 0;
    return {status.stx_ino, born};
}

// A file there at the cut is the same file after it (its inode and the time it was made),
// whether its bytes went back or not, and so is one the cut renames back: as on a real disk,
// where a program may know a file by it.
TEST(PowerCutInodes, AFileThereAtTheCutKeepsItsInode) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("power-cut-inodes"));
    const QString kept = folder + QStringLiteral("/kept");
    const QString moved = folder + QStringLiteral("/moved");
    const QString other = folder + QStringLiteral("/other");
    put(kept, "old");
    put(moved, "moved");
    put(other, "other");
    // Taken before the layer exists, these are the identities the test expects to find again after
    // the cut.
    const auto keptInode = inodeOf(kept);
    const auto movedInode = inodeOf(moved);
    {
        PowerCut::Layer layer(folder, 1);
        // Three changes, none followed by a flush, each of which the cut must undo: an append, a
        // rename and an unlink.
        const int fd = openAt(kept, O_WRONLY | O_APPEND);
        writeAll(fd, "+lost");
        ::close(fd);
        renameFile(moved, folder + QStringLiteral("/renamed"));
        ::unlink(QFile::encodeName(other).constData());
        layer.restoreDurable();
    }
    EXPECT_EQ(contentOf(kept), "old");
    EXPECT_EQ(inodeOf(kept), keptInode) << "written since, its bytes put back";
    EXPECT_EQ(contentOf(moved), "moved");
    EXPECT_EQ(inodeOf(moved), movedInode) << "renamed since, the rename undone";
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/renamed")));
    EXPECT_EQ(contentOf(other), "other") << "removed since, brought back";
    // The test expects no entry matching ".power-cut-held-*" in the folder's parent once the layer
    // is gone.
    EXPECT_EQ(QDir(QFileInfo(folder).absolutePath()).entryList({QStringLiteral(".power-cut-held-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList()) << "nothing of the layer's left beside the folder";
}

TEST(PowerCutCalls, CutsAfterTheNthCallAndListsThemInOrder) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("power-cut-calls"));
    const QString path = folder + QStringLiteral("/file");
    PowerCut::Layer layer(folder, 1);
    // The create counts as the make call, writeAll as the write and fsync as the flush, so the cut
    // falls right after the fsync.
    layer.cutAfter(3);
    const int fd = openAt(path, O_WRONLY | O_CREAT | O_EXCL);
    writeAll(fd, "first");
    ::fsync(fd);
    EXPECT_TRUE(layer.isCut());
    // These calls come after the cut and are expected not to be listed, so the folder flush must
    // not make the file's name durable.
    flushFolder(folder);
    writeAll(fd, "+second");
    ::fsync(fd);
    ::close(fd);

    const std::vector<PowerCut::Event> events = layer.events();
    ASSERT_EQ(events.size(), 3u);
    const PowerCut::Event::Kind kinds[] = {PowerCut::Event::Kind::make, PowerCut::Event::Kind::write,
                                           PowerCut::Event::Kind::flush};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].kind, kinds[i]) << PowerCut::kindName(events[i].kind);
        EXPECT_EQ(events[i].path, path);
    }
    layer.restoreDurable();
    EXPECT_FALSE(QFileInfo::exists(path)) << "its folder was flushed after the cut only";
    // The test expects the call count to be back at zero after restoreDurable.
    EXPECT_EQ(layer.calls(), 0u);
}

TEST(PowerCutCalls, CutsAfterTheNthCallOfAKind) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("power-cut-kind"));
    const QString path = folder + QStringLiteral("/file");
    put(path, "old");
    PowerCut::Layer layer(folder, 1);
    // Only flush calls are counted toward the cut, so it falls after the second fdatasync.
    layer.cutAfter(2, PowerCut::Event::Kind::flush);
    const int fd = openAt(path, O_WRONLY | O_APPEND);
    for (const char* bytes : {"+first", "+second", "+third"}) {
        writeAll(fd, bytes);
        ::fdatasync(fd);
    }
    ::close(fd);
    EXPECT_EQ(layer.calls(), 4u) << "two writes, each flushed";
    layer.restoreDurable();
    // The third append and its flush came after the cut, so "+third" is lost.
    EXPECT_EQ(contentOf(path), "old+first+second");
}

// Saving over an earlier file with the power going after each of the save's calls in turn, and
// once after the save: the earlier bytes or the new ones, the new ones once the save returned.
TEST(PowerCutSafeSave, KeepsTheOldFileOrTheNew) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("power-cut-save"));
    const QString path = folder + QStringLiteral("/Catalog.json");
    // The two sizes differ, so a torn or mixed result can equal neither.
    const QByteArray earlier(3000, 'e');
    const QByteArray later(5000, 'l');
    put(path, earlier);
    // The first run saves with no cut, only to count the save's calls and to check that a
    // completed save is kept.
    size_t calls = 0;
    {
        PowerCut::Layer layer(folder, 1);
        SafeSave::write(path, later);
        calls = layer.calls();
        layer.restoreDurable();
        ASSERT_EQ(contentOf(path), later);
    }
    ASSERT_GE(calls, 4u) << "made, written, flushed, renamed and its folder flushed";
    // Goes from 1 to calls + 1. The last pass sets no cut, so the save completes. With 5 calls
    // this makes 6 passes.
    for (size_t cutAfter = 1; cutAfter <= calls + 1; ++cutAfter) {
        put(path, earlier);
        // Each pass also gives the layer a different second argument, cutAfter itself, so torn
        // writes vary from pass to pass.
        PowerCut::Layer layer(folder, cutAfter, {.torn = true});
        if (cutAfter <= calls) layer.cutAfter(cutAfter);
        SafeSave::write(path, later);
        layer.restoreDurable();
        const std::optional<QByteArray> now = contentOf(path);
        EXPECT_TRUE(now == earlier || now == later) << "cut after call " << cutAfter;
        if (cutAfter > calls) {
            EXPECT_EQ(now, later) << "saved";
        }
        // Exactly one file in the folder: no temporary file from the save may survive, wherever
        // the cut came.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "cut after call " << cutAfter;
    }
}

// A long run replaces a file thousands of times: the layer forgets what no cut can need, and the
// file is still what its last save flushed.
TEST(PowerCutSafeSave, KeepsTheLastSaveOfManyOnes) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("power-cut-saves"));
    const QString path = folder + QStringLiteral("/Catalog.json");
    put(path, "first");
    PowerCut::Layer layer(folder, 1);
    for (int i = 0; i < 5000; ++i) SafeSave::write(path, QByteArray::number(i));
    layer.cutAfter(2);  // the next save made and written, not renamed
    SafeSave::write(path, "lost");
    layer.restoreDurable();
    // The save of "lost" never reached its rename before the cut, so the last completed save,
    // "4999", is what remains.
    EXPECT_EQ(contentOf(path), "4999");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A database in write-ahead mode, one row per transaction, with the power going at a random
// call; the rows committed before the cut, read back after it.
struct SqliteRun {
    int committed = 0;  // transactions that returned before the cut
    // Counts every insert attempted, including those after the cut, and serves as the upper bound
    // on rows kept.
    int tried = 0;
    std::optional<int> rows;  // none: the database could not be read
    // True only when integrity_check's first row is exactly "ok".
    bool intact = false;
};

SqliteRun insertUntilCut(const QString& folder, const char* synchronous, std::uint64_t seed) {
    const QString path = folder + QStringLiteral("/catalog.sqlite");
    const QByteArray native = QFile::encodeName(path);
    SqliteRun run;
    sqlite3* db = nullptr;
    // The database, its WAL mode and the table are made before any layer exists, so they are
    // already on the disk when the cut comes.
    sqlite3_open(native.constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE songs(n INTEGER);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        PowerCut::Layer layer(folder, seed, {.torn = true});
        // The cut falls between call 10 and call 99. For example, seed 1 gives 10 + 7 = 17, and
        // seed 12 gives 10 + 84 = 94.
        layer.cutAfter(size_t(10 + seed * 7 % 90));
        sqlite3_open(native.constData(), &db);
        // synchronous is a setting of each connection, so it is set again on the reopened handle.
        sqlite3_exec(db, (std::string("PRAGMA synchronous=") + synchronous + ";").c_str(), nullptr, nullptr, nullptr);
        for (int n = 1; n <= 60; ++n) {
            ++run.tried;
            const std::string insert = "INSERT INTO songs VALUES(" + std::to_string(n) + ");";
            const bool done = sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            // An insert counts as committed only if it succeeded and the cut had not yet come when
            // it returned.
            if (done && !layer.isCut()) run.committed = n;
        }
        sqlite3_close(db);
        layer.restoreDurable();
    }
    sqlite3_open(native.constData(), &db);
    sqlite3_stmt* statement = nullptr;
    // Rows go in as 1, 2, 3…, so count(*) equals max(n) when the kept rows run from 1 with none
    // missing. Kept rows 1, 2, 4 give count 3 and max 4, which leaves rows empty.
    if (sqlite3_prepare_v2(db, "SELECT count(*), coalesce(max(n), 0) FROM songs;", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        // The rows kept are the first ones, each once.
        if (sqlite3_column_int(statement, 0) == sqlite3_column_int(statement, 1))
            run.rows = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        run.intact = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "ok";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return run;
}

TEST(PowerCutSqlite, FullSynchronousKeepsEveryCommit) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const SqliteRun run = insertUntilCut(testsupport::makeTempDir(QStringLiteral("power-cut-full")), "FULL", seed);
        EXPECT_TRUE(run.intact) << "seed " << seed;
        ASSERT_TRUE(run.rows) << "seed " << seed;
        // With FULL, every commit that returned before the cut must be there after it.
        EXPECT_GE(*run.rows, run.committed) << "seed " << seed;
        EXPECT_LE(*run.rows, run.tried) << "seed " << seed;
    }
}

TEST(PowerCutSqlite, NormalSynchronousMayLoseTheLastCommitsButStaysReadable) {
    int lost = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const SqliteRun run =
            insertUntilCut(testsupport::makeTempDir(QStringLiteral("power-cut-normal")), "NORMAL", seed);
        EXPECT_TRUE(run.intact) << "seed " << seed;
        ASSERT_TRUE(run.rows) << "seed " << seed;
        EXPECT_LE(*run.rows, run.tried) << "seed " << seed;
        if (*run.rows < run.committed) ++lost;
    }
    // Across the 12 seeds, at least one must lose a commit that returned before the cut. This
    // shows NORMAL does not flush at every commit.
    EXPECT_GT(lost, 0) << "commits never flushed are lost at a cut";
}

}  // namespace
