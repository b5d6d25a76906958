// The history's events of the files and the machine: the catalogue removed, emptied, cut, noise
// over it or its journal, an index's key changed (also while the program has it open); the
// catalogue moved behind a link to a drive that is unmounted and mounted again; the clock and
// the time zone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iterator>

#include "catalogue_history.h"
#include "support/broken_catalogue.h"
#include "store_fixture.h"

namespace catalogue_history {

namespace {

const char* const kZones[] = {"UTC", "America/New_York", "Asia/Tokyo", "Pacific/Chatham"};

// Whether the journal beside `database` holds no page that could stand in for the file's.
bool noJournalPages(const QString& database) { return QFileInfo(database + QStringLiteral("-wal")).size() == 0; }

}  // namespace

void History::remove() {
    for (const QString& path : files::withCompanions(file())) QFile::remove(path);
    if (model_.place == Place::linked) QFile::remove(database());
    model_.place = Place::inFolder;
    setHeld(Held::missing);
}

void History::empty() {
    QFile emptied(file());
    ASSERT_TRUE(emptied.resize(0));
    setHeld(Held::emptied);
}

void History::cut() {
    ASSERT_TRUE(QFile::resize(file(), QFileInfo(file()).size() / 2));
    setHeld(Held::damaged);
    model_.shortened = model_.shortened || noJournalPages(file());
}

// The file's end cut off: within its last page, by a few bytes as often as by many, or a few
// pages more. Where the pages lost are free ones (songs removed last), no read of the file
// reaches them: only its length against its header says it is damaged.
void History::cutLastPage() {
    const std::int64_t page = std::max<std::int64_t>(testsupport::pageSizeInHeader(file()), 512);
    const std::int64_t within = std::int64_t(1) << (random_() % 13);
    const std::int64_t bytes = random_() % 4 != 0 ? 1 + std::int64_t(random_() % std::min(within, page))
                                                    : page + 1 + std::int64_t(random_() % (2 * page));
    if (!files::cutEnd(file(), bytes)) return;
    setHeld(Held::damaged);
    model_.shortened = model_.shortened || noJournalPages(file());
}

void History::noiseOverPage() {
    const std::int64_t pages = QFileInfo(file()).size() / std::max<std::int64_t>(testsupport::pageSizeInHeader(file()), 1);
    ASSERT_TRUE(
        files::noiseOverPage(file(), 1 + std::int64_t(random_() % std::max<std::int64_t>(pages, 1)), random_));
    setHeld(Held::damaged);
}

void History::flipIndexKey() {
    const bool whole = model_.held != Held::damaged;
    if (!files::flipIndexCell(file(), random_)) return;
    setHeld(Held::damaged);
    model_.keyFlipped = whole && noJournalPages(file());
}

// A bad sector under the open catalogue: what the program does not hold in memory reads
// changed. Its next backup's check may find it, or a save put the page right again.
void History::flipIndexKeyWhileRunning() {
    if (files::flipIndexCell(file(), random_)) model_.damagedWhileRunning = true;
}

void History::noiseOverJournal() {
    ASSERT_TRUE(files::noiseOverJournal(file(), random_));
    model_.uncertain = true;
    model_.mayHoldFrom = 0;
    // The note of a new catalogue, or of its notice dismissed, may be among what is lost.
    model_.newNotice = Notice::unknown;
}

// The catalogue moved to a drive, a link to it left in its place.
void History::moveBehindLink() {
    QDir().mkpath(drive());
    for (const QString& path : files::withCompanions(database())) {
        if (QFileInfo::exists(path)) {
            ASSERT_TRUE(QFile::rename(path, drive() + "/" + QFileInfo(path).fileName()));
        }
    }
    ASSERT_TRUE(QFile::link(onDrive(), database()));
    model_.place = Place::linked;
}

void History::unmount() {
    ASSERT_TRUE(QDir().rename(drive(), unmountedDrive()));
    model_.place = Place::unmounted;
}

void History::mount() {
    ASSERT_TRUE(QDir().rename(unmountedDrive(), drive()));
    model_.place = Place::linked;
}

void History::setClockAhead() {
    now_ = now_.addingSeconds(kYear);
    clockAhead_ = true;
}

void History::setClockBack() {
    now_ = now_.addingSeconds(-kYear);
    clockAhead_ = false;
}

// As a clock set right after running fast, or the hour a change of summer time repeats: the
// backups of the last hour are dated ahead of now, and those made next before them.
void History::setClockBackAnHour() { now_ = now_.addingSeconds(-kHour); }

void History::changeTimeZone() { TimeZone::set(kZones[random_() % std::size(kZones)]); }

}  // namespace catalogue_history
