// The start's promises over any history of the catalogue's files: seeded sequences of
// events (starts, quits, kills, songs added; the file removed, emptied, cut, noise over a
// page, an index's key flipped, noise over the journal; the catalogue moved behind a link to
// a drive that is then unmounted and mounted again), each step checked against a small model
// of what the files should hold:
// - a start that opens the user's catalogue finds every song the model holds (after noise
//   over the journal, the songs up to the last whole transaction it still holds);
// - a start that does not open it changes nothing: not the file, its journal, anything else
//   in the data folder, nor where a link leads; nor does anything done in the temporary
//   catalogue;
// - an emptied file, or a link that leads nowhere, is never opened; a missing one starts anew.
// The seeds in the table reach every event from every state (checked at the end);
// CADENZO_HISTORY_SEEDS=<n> runs that many more seeds, for a longer search.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue_files.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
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

const char* nameOf(Held held) {
    switch (held) {
        case Held::whole:
            return "whole";
        case Held::killed:
            return "killed";
        case Held::emptied:
            return "emptied";
        case Held::damaged:
            return "damaged";
        case Held::missing:
            return "missing";
    }
    return "?";
}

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
    int inFile = 0;          // how many of them are in the file itself, whatever befalls the journal
    bool journalNoised = false;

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
    History(const QString& root, std::uint32_t seed) : root_(root), random_(seed) {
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

    // One event, chosen at random among those that apply, those never taken from this state
    // first; its state and name.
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
        const std::vector<const Event*>& from = untaken.empty() ? open : untaken;
        const Event& event = *from[random_() % from.size()];
        coverage.taken.insert({state, event.name});
        (this->*event.run)();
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

    // ---- The events ----
    void start() {
        const files::Tree before = everything();
        store_ = CatalogStore::openOrFallback(folder());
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
                model_.titles.clear();
                model_.inFile = 0;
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
        // Every song the model holds, up to what noise over the journal may have cost.
        const QStringList found = titles();
        const QStringList expected = model_.titles;
        if (!was.journalNoised) {
            EXPECT_EQ(found, expected);
        } else {
            EXPECT_EQ(found, expected.mid(0, found.size())) << "the songs found are the oldest ones";
            EXPECT_GE(found.size(), was.inFile) << "the songs in the file itself are all found";
        }
        model_.titles = found;
        model_.journalNoised = false;
        if (model_.held != Held::damaged) model_.held = Held::killed;  // open: ended by a quit or a kill
    }

    void quit() {
        store_.reset();
        if (!model_.temporary) {
            model_.inFile = int(model_.titles.size());
            if (model_.held != Held::damaged) model_.held = Held::whole;
        }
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
        if (titles().contains(title)) model_.titles << title;
        EXPECT_EQ(titles(), model_.titles);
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
        for (const QString& path : files::withCompanions(database()))
            if (QFileInfo::exists(path)) ASSERT_TRUE(QFile::rename(path, drive() + "/" + QFileInfo(path).fileName()));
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
            model_.inFile = 0;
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
    };
    return table;
}

// The seeds run in CI, and the steps of each.
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int kSteps = 80;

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

TEST(CatalogueHistoryTest, EveryStepKeepsTheStartsPromises) {
    std::vector<std::uint32_t> seeds(std::begin(kSeeds), std::end(kSeeds));
    const int more = qEnvironmentVariableIntValue("CADENZO_HISTORY_SEEDS");
    for (int i = 0; i < more; ++i) seeds.push_back(1000 + std::uint32_t(i));
    History::Coverage coverage;
    for (const std::uint32_t seed : seeds) {
        runHistory(seed, coverage);
        if (HasFailure()) return;
    }
    // Every state was reached, and every event taken from every state it could be taken from.
    std::set<std::string> reached;
    for (const auto& [state, event] : coverage.open) reached.insert(state);
    EXPECT_EQ(reached, everyState());
    for (const auto& pair : coverage.open)
        EXPECT_TRUE(coverage.taken.contains(pair)) << "never taken: " << pair.second << " from " << pair.first;
}
