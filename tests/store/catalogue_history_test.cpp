// The start's and the backups' promises over any history of the catalogue's files: seeded
// sequences of events (starts, quits, kills, songs added; the file removed, emptied, cut,
// noise over a page, an index's key flipped, noise over the journal; the catalogue moved
// behind a link to a drive that is then unmounted and mounted again; Back Up Now, the
// automatic backup, a restore; the clock a year ahead and back, the time zone changed, the
// backups touched, the user's own files and folders among them), each step checked against a
// small model of what the files should hold:
// - a start that opens the user's catalogue finds every song the model holds (after noise
//   over the journal, the songs it held at one time: SQLite reads the journal up to the frame
//   the noise broke);
// - a start that does not open it changes nothing: not the file, its journal, anything else
//   in the data folder, nor where a link leads; nor does anything done in the temporary
//   catalogue;
// - an emptied file, or a link that leads nowhere, is never opened; a missing one starts anew;
// - every backup Back Up Now reports is there; every backup the store counts restores, holding
//   what it was made holding; the three backups of each catalogue made last are never removed,
//   nor is anything of the user's in the Backups folder.
// The 32 seeds of 200 steps in the table reach every event from every state (checked), in
// about 15 s; CADENZO_HISTORY_SEEDS=<n> runs that many more seeds after them, for a longer
// search (60 more: 30 s on quiet cores, 100 s beside a build).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "backup_ledger.h"
#include "catalogue_files.h"
#include "platform/error.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_edit.h"
#include "store_fixture.h"
#include "support/temp_env.h"

// A namespace of its own: the test's unit is compiled together with the others of its target.
namespace catalogue_history {

namespace files = catalogue_files;

// What the model knows of the catalogue's file while no program has it open.
enum class Held {
    whole,    // every song in the file: the program quit
    killed,   // the program ended without closing it: the journal may hold the newest songs
    emptied,  // the file holds no byte; its journal as it was
    damaged,  // cut, or noise over a page or an index's key: maybe found, maybe hidden by the journal
    missing,  // nothing there
};

// The names of Held's values, in their order.
constexpr const char* kHeldNames[] = {"whole", "killed", "emptied", "damaged", "missing"};
static_assert(std::size(kHeldNames) == std::size_t(Held::missing) + 1);
const char* nameOf(Held held) { return kHeldNames[int(held)]; }

// Where the catalogue file is.
enum class Place {
    inFolder,   // in the data folder
    linked,     // on a drive, a link to it in the data folder
    unmounted,  // the same, the drive not mounted: the link leads nowhere
};

struct Model {
    Held held = Held::missing;
    Place place = Place::inFolder;
    bool running = false;    // a store is open
    bool temporary = false;  // it is the temporary catalogue
    QStringList titles;      // the user's songs, oldest first
    // Every list of songs the catalogue held since it was made, each change committed: noise
    // over the journal may bring any of them back, its transactions being read up to the
    // first frame the noise broke (copied into the file already or not).
    std::vector<QStringList> held_;
    bool journalNoised = false;

    void hold(const QStringList& songs) {
        titles = songs;
        held_.push_back(songs);
    }

    // The state an event is taken from, for the coverage of every event from every state.
    std::string state() const {
        if (running) return temporary ? "running the temporary catalogue" : "running the user's catalogue";
        std::string name = std::string("stopped, ") + nameOf(held);
        if (place == Place::linked) name += ", behind a link";
        if (place == Place::unmounted) name += ", behind a link to an unmounted drive";
        return name;
    }
};

class History {
public:
    History(const QString& root, std::uint32_t seed)
        : root_(root), random_(seed), ledger_(root + "/catalog/Backups", kBackupsKept) {
        QDir().mkpath(folder());
        QDir().mkpath(root_ + "/drives");
    }
    ~History() { store_.reset(); }

    QString folder() const { return root_ + "/catalog"; }
    QString database() const { return folder() + "/Cadenzo.sqlite"; }
    QString drive() const { return root_ + "/drives/music"; }
    QString unmountedDrive() const { return root_ + "/drives/.music-unmounted"; }
    QString onDrive() const { return drive() + "/Cadenzo.sqlite"; }
    // Where the catalogue file's bytes are while it can be reached.
    QString file() const { return model_.place == Place::inFolder ? database() : onDrive(); }
    const Model& model() const { return model_; }

    struct Event {
        const char* name;
        bool (History::*applies)() const;
        void (History::*run)();
    };
    static const std::vector<Event>& events();

    // Which events were taken from which state, and which could have been.
    struct Coverage {
        std::set<std::pair<std::string, std::string>> taken;
        std::set<std::pair<std::string, std::string>> open;
    };

    // One event, chosen at random among those that apply, every other time among those never
    // taken from this state yet; its state and name.
    std::pair<std::string, std::string> step(Coverage& coverage) {
        const std::string state = model_.state();
        std::vector<const Event*> open;
        std::vector<const Event*> untaken;
        for (const Event& event : events())
            if ((this->*event.applies)()) {
                open.push_back(&event);
                coverage.open.insert({state, event.name});
                if (!coverage.taken.contains({state, event.name})) untaken.push_back(&event);
            }
        const bool first = !untaken.empty() && random_() % 2 == 0;
        const std::vector<const Event*>& from = first ? untaken : open;
        const Event& event = *from[random_() % from.size()];
        coverage.taken.insert({state, event.name});
        (this->*event.run)();
        now_ = now_.addingSeconds(kHour);
        // What is kept of the backups holds whatever happened.
        const QStringList lost = ledger_.lost();
        EXPECT_TRUE(lost.isEmpty()) << "gone from the Backups folder: " << lost.join(", ").toStdString();
        return {state, event.name};
    }

    // ---- When each event applies ----
    bool stopped() const { return !model_.running; }
    bool runningAny() const { return model_.running; }
    bool reachable() const { return stopped() && model_.place != Place::unmounted; }
    bool fileThere() const { return reachable() && model_.held != Held::missing && model_.held != Held::emptied; }
    bool journalThere() const { return reachable() && QFileInfo(file() + "-wal").size() > 0; }
    bool inFolderThere() const { return fileThere() && model_.place == Place::inFolder; }
    bool behindLink() const { return stopped() && model_.place == Place::linked; }
    bool unmounted() const { return stopped() && model_.place == Place::unmounted; }
    bool always() const { return true; }
    bool runningOwn() const { return model_.running && !model_.temporary; }
    // Once in a history: a clock that runs ahead again, to the same time, makes the backups
    // dated then newer than one made at the right time in between, which is then pruned first.
    bool clockRight() const { return !clockAhead_ && !clockWasAhead_; }
    bool clockWrong() const { return clockAhead_; }

    // ---- The events ----
    void start() {
        const files::Tree before = everything();
        store_ = CatalogStore::openOrFallback(folder());
        store_->setClock([this] { return now_; });
        model_.running = true;
        model_.temporary = store_->fallback().has_value();
        const Model was = model_;
        if (model_.place == Place::unmounted) {
            expectFellBack(before, "The catalog can't be reached", false);
            return;
        }
        switch (was.held) {
            case Held::missing:
                ASSERT_FALSE(model_.temporary) << "a missing file starts a new catalogue";
                EXPECT_TRUE(titles().isEmpty());
                model_.held = Held::killed;  // open: ended by a quit or a kill
                catalogue_ = ++catalogues_;  // a new catalogue, with backups of its own
                model_.titles.clear();
                model_.held_.clear();
                model_.hold({});
                model_.journalNoised = false;
                return;
            case Held::emptied:
                expectFellBack(before, "The catalog file is empty", true);
                return;
            case Held::whole:
            case Held::killed:
                ASSERT_FALSE(model_.temporary) << "a whole catalogue opens: " << reason().toStdString();
                break;
            case Held::damaged:
                if (model_.temporary) {
                    // Found before the file was opened, or while its records were read: then
                    // the journal's index may be made anew, and an empty journal closed away.
                    expectFellBack(before, "", true, true);
                    return;
                }
                break;
        }
        // Every song the model holds; after noise over the journal, what it held at one time.
        const QStringList found = titles();
        if (!was.journalNoised)
            EXPECT_EQ(found, model_.titles);
        else
            EXPECT_TRUE(std::find(model_.held_.begin(), model_.held_.end(), found) != model_.held_.end())
                << "songs the catalogue never held together: " << found.join(", ").toStdString();
        model_.hold(found);
        model_.journalNoised = false;
        if (model_.held != Held::damaged) model_.held = Held::killed;  // open: ended by a quit or a kill
    }

    void quit() {
        store_.reset();
        if (!model_.temporary && model_.held != Held::damaged) model_.held = Held::whole;
        stopRunning();
    }

    // The files as they are at the moment the program is killed: the store closes, and what
    // its close wrote is undone.
    void kill() {
        if (model_.temporary) {
            store_.reset();
        } else {
            const std::map<QString, QByteArray> atKill = files::read(file());
            store_.reset();
            ASSERT_TRUE(files::putBack(file(), atKill));
        }
        stopRunning();
    }

    void addSong() {
        // Numbered so that their order by name is the order they were added in.
        const QString title = QStringLiteral("Song %1").arg(++added_, 5, 10, QLatin1Char('0'));
        try {
            store_->edit([&](StoreEdit& edit) {
                Song song;
                song.title = title;
                edit.save(song);
            });
        } catch (const std::exception&) {
            // A damaged catalogue may refuse it: the model follows what was saved.
        }
        if (model_.temporary) {
            expectUnchangedSinceStart("by a song added to the temporary catalogue");
            return;
        }
        if (titles().contains(title)) model_.hold(model_.titles + QStringList{title});
        EXPECT_EQ(titles(), model_.titles);
    }

    // Back Up Now: the backup it reports is there.
    void backUpNow() {
        const auto made = noteBackups([this] { return store_->backups().backupNow(); });
        if (made) {
            EXPECT_TRUE(QFileInfo(*made).isFile()) << "reported, but not there: " << made->toStdString();
        }
    }

    void automaticBackup() {
        noteBackups([this] {
            store_->backups().autoBackupIfDue();
            return std::optional<QString>();
        });
    }

    // One of the backups the store counts, restored: it holds what it was made holding.
    void restore() {
        const std::vector<CatalogBackups::Listed> counted = store_->backups().ownBackups();
        if (counted.empty()) return;
        const QString path = counted[random_() % counted.size()].path;
        ASSERT_TRUE(ledger_.knows(path)) << "counted, but not made by the program: " << path.toStdString();
        noteBackups([&] {
            try {
                store_->backups().restore(path);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "a counted backup did not restore: " << errorText(error).toStdString();
            }
            return std::optional<QString>();
        });
        EXPECT_EQ(titles(), ledger_.songsIn(path));
        model_.hold(titles());
        catalogue_ = ledger_.catalogueOf(path);
    }

    void setClockAhead() {
        now_ = now_.addingSeconds(kYear);
        clockAhead_ = clockWasAhead_ = true;
    }

    void setClockBack() {
        now_ = now_.addingSeconds(-kYear);
        clockAhead_ = false;
    }

    void changeTimeZone() { TimeZone::set(kZones[random_() % std::size(kZones)]); }

    // The backups copied away and back without their times (cp), or touched: their files'
    // times are now's.
    void touchBackups() {
        const QDateTime at = QDateTime::currentDateTimeUtc();
        for (const QFileInfo& entry : QDir(folder() + "/Backups").entryInfoList(QDir::Files)) {
            QFile file(entry.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
        }
    }

    void addUsersOwn() {
        ledger_.addUsersOwn();
        if (startedFrom_) startedFrom_ = everything();  // the user's doing, not the program's
    }

    void remove() {
        for (const QString& path : files::withCompanions(file())) QFile::remove(path);
        if (model_.place == Place::linked) QFile::remove(database());
        model_.place = Place::inFolder;
        setHeld(Held::missing);
    }

    void empty() {
        QFile emptied(file());
        ASSERT_TRUE(emptied.resize(0));
        setHeld(Held::emptied);
    }

    void cut() {
        ASSERT_TRUE(QFile::resize(file(), QFileInfo(file()).size() / 2));
        setHeld(Held::damaged);
    }

    void noiseOverPage() {
        const std::int64_t pages = QFileInfo(file()).size() / std::max<std::int64_t>(files::pageSize(file()), 1);
        ASSERT_TRUE(
            files::noiseOverPage(file(), 1 + std::int64_t(random_() % std::max<std::int64_t>(pages, 1)), random_));
        setHeld(Held::damaged);
    }

    void flipIndexKey() {
        if (files::flipIndexCell(file(), random_)) setHeld(Held::damaged);
    }

    void noiseOverJournal() {
        ASSERT_TRUE(files::noiseOverJournal(file(), random_));
        model_.journalNoised = true;
    }

    // The catalogue moved to a drive, a link to it left in its place.
    void moveBehindLink() {
        QDir().mkpath(drive());
        for (const QString& path : files::withCompanions(database())) {
            if (QFileInfo::exists(path)) {
                ASSERT_TRUE(QFile::rename(path, drive() + "/" + QFileInfo(path).fileName()));
            }
        }
        ASSERT_TRUE(QFile::link(onDrive(), database()));
        model_.place = Place::linked;
    }

    void unmount() {
        ASSERT_TRUE(QDir().rename(drive(), unmountedDrive()));
        model_.place = Place::unmounted;
    }

    void mount() {
        ASSERT_TRUE(QDir().rename(unmountedDrive(), drive()));
        model_.place = Place::linked;
    }

private:
    static constexpr int kBackupsKept = 3;
    static constexpr double kHour = 3600;
    static constexpr double kYear = 365 * 24 * kHour;
    static constexpr const char* kZones[] = {"UTC", "America/New_York", "Asia/Tokyo", "Pacific/Chatham"};

    // Runs `work` of the running store and notes the backups it made in the user's Backups
    // folder (none of the temporary catalogue's, which go with it): of the catalogue open
    // before, holding what it held. Returns what `work` returns.
    std::optional<QString> noteBackups(const std::function<std::optional<QString>()>& work) {
        const std::set<QString> before = ledger_.namesNow();
        const QStringList holding = titles();
        const int of = catalogue_;
        const std::optional<QString> result = work();
        if (!model_.temporary) ledger_.made(before, of, holding);
        return result;
    }

    QStringList titles() const {
        QStringList found;
        for (const Song& song : store_->songs()) found << song.title.toQString();
        found.sort();
        return found;
    }

    QString reason() const { return store_->fallback() ? store_->fallback()->reason : QString(); }

    files::Tree everything() const { return files::treeOf(root_); }

    void setHeld(Held held) {
        model_.held = held;
        if (held == Held::missing) {
            model_.titles.clear();
            model_.held_.clear();
            model_.journalNoised = false;
        }
    }

    void stopRunning() {
        if (model_.temporary) expectUnchangedSinceStart("by the temporary catalogue's session");
        model_.running = false;
        model_.temporary = false;
        startedFrom_.reset();
    }

    // The start used the temporary catalogue, for `cause`, and changed nothing of the user's:
    // not even the journal's index; where the damage was found only once the file was open
    // (`foundOpen`), nothing but the index and a journal that held no byte.
    void expectFellBack(const files::Tree& before, const char* cause, bool restorable, bool foundOpen = false) {
        ASSERT_TRUE(model_.temporary) << "the user's catalogue was opened";
        EXPECT_TRUE(reason().contains(QString::fromUtf8(cause))) << reason().toStdString();
        EXPECT_EQ(store_->fallback()->restorable, restorable) << reason().toStdString();
        const files::Tree after = everything();
        QStringList changed = files::differences(before, after);
        if (foundOpen)
            changed.removeIf([&](const QString& path) {
                const auto was = before.find(path);
                return path.endsWith("-shm") ||
                       (path.endsWith("-wal") && !after.contains(path) && was != before.end() && was->second.isEmpty());
            });
        EXPECT_TRUE(changed.isEmpty()) << "changed by a start that did not open them: "
                                       << files::describe(changed, before, after).toStdString();
        startedFrom_ = everything();
    }

    void expectUnchangedSinceStart(const char* when) {
        if (!startedFrom_) return;
        const files::Tree after = everything();
        const QStringList changed = files::differences(*startedFrom_, after);
        EXPECT_TRUE(changed.isEmpty()) << "changed " << when << ": "
                                       << files::describe(changed, *startedFrom_, after).toStdString();
    }

    QString root_;
    std::mt19937 random_;
    Model model_;
    std::unique_ptr<CatalogStore> store_;
    std::optional<files::Tree> startedFrom_;  // the user's files when the temporary catalogue started
    int added_ = 0;
    Date now_{1'780'000'000};  // the store's clock
    bool clockAhead_ = false;
    bool clockWasAhead_ = false;
    BackupLedger ledger_;
    int catalogue_ = 0;  // which catalogue the user's file is, by the order they were made in
    int catalogues_ = 0;
};

const std::vector<History::Event>& History::events() {
    static const std::vector<Event> table{
        {"start", &History::stopped, &History::start},
        {"quit", &History::runningAny, &History::quit},
        {"kill", &History::runningAny, &History::kill},
        {"add a song", &History::runningAny, &History::addSong},
        {"remove the catalogue", &History::reachable, &History::remove},
        {"empty the file", &History::fileThere, &History::empty},
        {"cut the file", &History::fileThere, &History::cut},
        {"noise over a page", &History::fileThere, &History::noiseOverPage},
        {"flip an index's key", &History::fileThere, &History::flipIndexKey},
        {"noise over the journal", &History::journalThere, &History::noiseOverJournal},
        {"move behind a link", &History::inFolderThere, &History::moveBehindLink},
        {"unmount the drive", &History::behindLink, &History::unmount},
        {"mount the drive", &History::unmounted, &History::mount},
        {"Back Up Now", &History::runningAny, &History::backUpNow},
        {"automatic backup", &History::runningAny, &History::automaticBackup},
        {"restore a counted backup", &History::runningOwn, &History::restore},
        {"clock a year ahead", &History::clockRight, &History::setClockAhead},
        {"clock back", &History::clockWrong, &History::setClockBack},
        {"change the time zone", &History::always, &History::changeTimeZone},
        {"touch the backups", &History::always, &History::touchBackups},
        {"the user's own files in Backups", &History::always, &History::addUsersOwn},
    };
    return table;
}

// The seeds run in CI, and the steps of each.
constexpr std::uint32_t kSeeds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr int kSteps = 200;

// Every state a stopped catalogue can be in, and the two of a running program.
std::set<std::string> everyState() {
    std::set<std::string> states{"running the user's catalogue", "running the temporary catalogue"};
    Model model;
    states.insert(model.state());  // missing, in the folder
    for (const Held held : {Held::whole, Held::killed, Held::emptied, Held::damaged})
        for (const Place place : {Place::inFolder, Place::linked, Place::unmounted}) {
            model.held = held;
            model.place = place;
            states.insert(model.state());
        }
    return states;
}

// Runs one seed's history, noting its steps in `coverage`.
void runHistory(std::uint32_t seed, History::Coverage& coverage) {
    const QString root = testsupport::makeTempDir(QStringLiteral("history"));
    {
        History history(root, seed);
        std::string steps;
        for (int i = 0; i < kSteps; ++i) {
            const auto [from, event] = history.step(coverage);
            steps += "\n  " + event + " (from " + from + ")";
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "seed " << seed << ", the steps up to the failure:" << steps;
                return;
            }
        }
    }
    QDir(root).removeRecursively();
}

}  // namespace catalogue_history

using namespace catalogue_history;

TEST(CatalogueHistoryTest, EveryStepKeepsTheStartsAndTheBackupsPromises) {
    QSettings().clear();
    Prefs::setBackupsToKeep(3);
    const TimeZone zone("UTC");  // and back to this process's when done
    History::Coverage coverage;
    for (const std::uint32_t seed : kSeeds) {
        runHistory(seed, coverage);
        if (HasFailure()) return;
    }
    // Every state was reached, and every event taken from every state it could be taken from.
    std::set<std::string> reached;
    for (const auto& [state, event] : coverage.open) reached.insert(state);
    EXPECT_EQ(reached, everyState());
    for (const auto& pair : coverage.open)
        EXPECT_TRUE(coverage.taken.contains(pair)) << "never taken: " << pair.second << " from " << pair.first;
    // The longer search, when asked for: the promises only.
    const int more = qEnvironmentVariableIntValue("CADENZO_HISTORY_SEEDS");
    for (int i = 0; i < more && !HasFailure(); ++i) runHistory(1000 + std::uint32_t(i), coverage);
}
