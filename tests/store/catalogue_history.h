#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backup_ledger.h"
#include "catalogue_files.h"
#include "support/drawn_songs.h"
#include "platform/date.h"
#include "store/catalog_store.h"
#include "support/power_cut.h"

// The seeded history of the catalogue's files (see catalogue_history_test.cpp): a small model
// of what the files hold, and the events, each checked as it is taken.
namespace catalogue_history {

namespace files = catalogue_files;
using drawn_songs::Songs;

// What the model knows of the catalogue's file while no program has it open.
enum class Held {
    whole,    // every song in the file: the program quit
    killed,   // the program ended without closing it: the journal may hold the newest songs
    emptied,  // the file holds no byte; its journal as it was
    damaged,  // cut, or noise over a page or an index's key: maybe found, maybe hidden by the journal
    missing,  // nothing there
};
const char* nameOf(Held held);

// Where the catalogue file is.
enum class Place {
    inFolder,   // in the data folder
    linked,     // on a drive, a link to it in the data folder
    unmounted,  // the same, the drive not mounted: the link leads nowhere
};

// Whether the store says a new catalogue was started beside another catalogue's backups.
enum class Notice { no, yes, unknown };

struct Model {
    Held held = Held::missing;
    Place place = Place::inFolder;
    bool running = false;    // a store is open
    bool temporary = false;  // it is the temporary catalogue
    bool judging = false;    // the user's catalogue, its judgment still to come
    Songs songs;             // the user's songs, as saved
    // Every set of songs the catalogue held since it was made, each change committed; while
    // `uncertain`, the file holds one of them from `mayHoldFrom` on: noise over the journal may
    // bring back any (its transactions are read up to the first frame the noise broke), a power
    // cut any since the last the program made sure of.
    std::vector<Songs> held_;
    bool uncertain = false;
    std::size_t mayHoldFrom = 0;
    // Damage every start finds, with no journal beside it that could hide it: a file shorter
    // than its header says, or one index's key changed (a second change may put it back).
    bool shortened = false;
    bool keyFlipped = false;
    bool damageCertain() const { return shortened || keyFlipped; }
    // An index's key changed while the program had the file open: it may notice, or not.
    bool damagedWhileRunning = false;
    // The file alone may be damaged where the journal holds the only whole copy of its pages:
    // the power went while the program had it open (a copy of the journal into it cut short),
    // or damage was hidden by the journal at a start; until a quit copies the journal in.
    bool fileNeedsJournal = false;
    Notice newNotice = Notice::no;

    void hold(const Songs& now) {
        songs = now;
        held_.push_back(now);
    }
    // The state an event is taken from, for the coverage of every event from every state.
    std::string state() const;
};

// The kinds of step a power cut can come in, for what each is seen to call.
enum class Step { start, add, edit, backUpNow, automaticBackup, restore, restoreIntoOwn, quit, count };

class History {
public:
    History(const QString& root, std::uint32_t seed);
    ~History();

    QString folder() const { return root_ + "/catalog"; }
    QString database() const { return folder() + "/Cadenzo.sqlite"; }
    QString drive() const { return root_ + "/drives/music"; }
    QString unmountedDrive() const { return root_ + "/drives/.music-unmounted"; }
    QString onDrive() const { return drive() + "/Cadenzo.sqlite"; }
    QString copyFolder() const { return root_ + "/copy"; }
    // Where the catalogue file's bytes are while it can be reached.
    QString file() const { return model_.place == Place::inFolder ? database() : onDrive(); }
    const Model& model() const { return model_; }

    struct Event {
        const char* name;
        bool (History::*applies)() const;
        void (History::*run)();
        // How often it is drawn among those that apply, against the others, in each phase:
        // stopped with a catalogue that opens, stopped with none (missing, damaged, emptied, out
        // of reach), running the user's catalogue, running the temporary one. 0: taken only
        // where no seed took it yet.
        std::array<int, 4> weights;
        Step measures = Step::count;  // the kind of step whose calls it counts, for the power cuts
    };
    static const std::vector<Event>& events();

    // Which events were taken from which state, and which could have been.
    struct Coverage {
        std::set<std::pair<std::string, std::string>> taken;
        std::set<std::pair<std::string, std::string>> open;
    };
    // One event, chosen at random among those that apply (by their weights), every other time
    // among those never taken from this state yet that are this seed's to seek out (a share of
    // every pair of state and event: the seeds together seek them all, and each spends most of
    // its steps on the weighted choice), and checked; its state and name.
    std::pair<std::string, std::string> step(Coverage& coverage);
    static constexpr std::size_t kShares = 4;
    // The phase of the history, for the events' weights.
    std::size_t phase() const;
    static std::size_t shareOf(const std::string& state, const char* event);

    // ---- When each event applies ----
    bool stopped() const { return !model_.running; }
    bool runningAny() const { return model_.running; }
    bool runningJudged() const { return model_.running && !model_.judging; }
    bool runningWithSongs() const;
    bool judging() const { return model_.running && model_.judging; }
    bool runningOwn() const { return runningJudged() && !model_.temporary; }
    bool runningTemporary() const { return model_.running && model_.temporary; }
    bool noticeShown() const;
    bool wholeWhileRunning() const { return runningOwn() && !model_.damagedWhileRunning; }
    bool reachable() const { return stopped() && model_.place != Place::unmounted; }
    bool catalogueThere() const { return reachable() && model_.held != Held::missing; }
    bool fileThere() const { return reachable() && model_.held != Held::missing && model_.held != Held::emptied; }
    bool fileHealthy() const { return fileThere() && (model_.held == Held::whole || model_.held == Held::killed); }
    bool songsThere() const { return fileHealthy() && !model_.songs.empty(); }
    bool quitWhole() const { return fileThere() && model_.held == Held::whole && !model_.uncertain; }
    bool journalThere() const;
    // Where a start opens the user's catalogue, or makes a new one.
    bool startOpens() const { return stopped() && (fileHealthy() || model_.held == Held::missing); }
    // Noise over a journal that holds the only whole copy of pages of the file (a copy of it cut
    // short by the power) leaves a mix of the two that no check can tell from a catalogue: a
    // second fault on the first, not taken.
    bool inFolderThere() const { return fileThere() && model_.place == Place::inFolder; }
    bool behindLink() const { return stopped() && model_.place == Place::linked; }
    bool unmounted() const { return stopped() && model_.place == Place::unmounted; }
    bool backupToDamage() const;
    // The clock, the time zone and the user's doings in the Backups folder: of the machine, not of
    // the catalogue, so taken while the program runs or its catalogue opens (what they do to a
    // catalogue that does not open is what they do to one that does, next time it opens).
    bool machine() const { return runningAny() || fileHealthy(); }
    bool clockRight() const { return machine() && !clockAhead_; }
    bool clockWrong() const { return machine() && clockAhead_; }

    // The history's first state, before its steps: a catalogue with some songs, quit.
    void begin();

    // ---- The program (catalogue_history.cpp) ----
    void start();
    void quit();
    void kill();
    void addSong();
    void editSong();
    void removeSong();
    void endJudgment();
    void dismissNotice();

    // ---- The backups (catalogue_history_backups.cpp) ----
    void backUpNow();
    void automaticBackup();
    void restore();
    void restoreIntoOwn();
    void damageBackup();
    void copyBacksUp();
    void touchBackups();
    void addUsersOwn();

    // ---- The files, the drive and the clock (catalogue_history_damage.cpp) ----
    void remove();
    void empty();
    void cut();
    void cutLastPage();
    void noiseOverPage();
    void flipIndexKey();
    void flipIndexKeyWhileRunning();
    void noiseOverJournal();
    void moveBehindLink();
    void unmount();
    void mount();
    void setClockAhead();
    void setClockBack();
    void setClockBackAnHour();
    void changeTimeZone();

    // ---- The power going during a step (catalogue_history_power_cut.cpp) ----
    void cutDuringStart() { cutDuring(Step::start, &History::start); }
    void cutDuringAdd() { cutDuring(Step::add, &History::addSong); }
    void cutDuringEdit() { cutDuring(Step::edit, &History::editSong); }
    void cutDuringBackUpNow() { cutDuring(Step::backUpNow, &History::backUpNow); }
    void cutDuringAutomaticBackup() { cutDuring(Step::automaticBackup, &History::automaticBackup); }
    void cutDuringRestore() { cutDuring(Step::restore, &History::restore); }
    void cutDuringRestoreIntoOwn() { cutDuring(Step::restoreIntoOwn, &History::restoreIntoOwn); }
    void cutDuringQuit() { cutDuring(Step::quit, &History::quit); }

private:
    static constexpr int kBackupsKept = 3;
    static constexpr double kMinute = 60;
    static constexpr double kHour = 3600;
    static constexpr double kYear = 365 * 24 * kHour;

    // The ledger's names of catalogues: "<identity>@<file>", the user's catalogue file or a copy
    // of it; the program tells their backups apart by both.
    static QString userCatalogue(const QString& identity) { return identity + QStringLiteral("@user"); }
    static QString identityIn(const QString& catalogue) { return catalogue.section(QLatin1Char('@'), 0, 0); }

    // What a step promised to keep through a power cut: the bytes it reported written.
    struct Promise {
        QString path;
        QByteArray bytes;
        const char* what;
    };

    // Runs `work` of the running store and notes the backups it made in the user's Backups
    // folder (none of the temporary catalogue's, which go with it): of the catalogue `of`,
    // holding `holding`. Returns what `work` returns.
    template <class Work>
    std::optional<QString> noteBackups(const QString& of, const Songs& holding, Work work);
    Songs songsNow() const;
    QString identityNow() const;
    QString reason() const;
    files::Tree everything() const { return files::treeOf(root_); }

    void setHeld(Held held);
    void stopRunning();
    void expectFellBack(const files::Tree& before, const char* cause, bool restorable, bool foundOpen = false);
    void expectUnchangedSinceStart(const char* when);
    // The songs found at a start, against what the model says the file holds.
    void expectFound(const Songs& found);
    // Whether the Backups folder holds backups of catalogues other than `catalogue`: yes, no, or
    // unknown when the only others may be its own damaged ones.
    Notice othersBeside(const QString& catalogue) const;
    void expectNotice(Notice expected);

    // After every step.
    void takeInWorkOffTheMainThread();
    void expectCountedBackupsHoldTheirSongs();
    void expectLastBackupNotAhead(const char* when);

    void cutDuring(Step kind, void (History::*run)());
    // What is on the disk after the power went during a step of `kind` (promises kept).
    void afterPowerCut(Step kind, bool reported, Held heldBefore, bool ownDuring);

    QString root_;
    std::mt19937 random_;
    std::size_t share_;  // of the pairs of state and event, the share this seed seeks out
    // Where the catalogue is at the start: on a drive in half the seeds of every share.
    enum class Drive { none, mounted, unmounted } onDrive_;
    Model model_;
    std::unique_ptr<CatalogStore> store_;
    files::Tree startedFrom_;  // the user's files when the temporary catalogue started
    bool watchingUnchanged_ = false;
    files::Tree startTree_;  // everything before the last start, for a judgment that fails
    int added_ = 0;
    Date now_{1'780'000'000};  // the store's clock
    bool clockAhead_ = false;
    BackupLedger ledger_;
    QString catalogue_;  // the user's catalogue, by the name the ledger gives it
    int historyResets_ = 0;  // a new catalogue was started
    bool backupsMade_ = false;
    // The power cut layer over the whole root, and what each kind of step was seen to call.
    std::unique_ptr<PowerCut::Layer> layer_;
    std::size_t mostCalls_[std::size_t(Step::count)] = {};
    std::vector<Promise> promises_;  // of the step under way
    QStringList reportedBackups_;    // of the step under way
    QStringList notedBackups_;       // of the step under way
    bool madeNewCatalogue_ = false;  // by the step under way
    std::optional<std::size_t> promisedFrom_;  // of the step under way: the songs it made sure of
    std::map<QString, std::string> checkedBackups_;  // counted backups found holding their songs, by version
};

}  // namespace catalogue_history
