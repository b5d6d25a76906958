// The history's model, its choice of events, the checks after every step, and the program's
// own events: starts, quits, kills, songs added and edited, the judgment and the notice.
#include "catalogue_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/safe_save.h"
#include "store/catalog_backups.h"
#include "store/database_copy.h"
#include "store/catalog_identity.h"
#include "store/store_edit.h"

namespace catalogue_history {

namespace {

constexpr const char* kHeldNames[] = {"whole", "killed", "emptied", "damaged", "missing"};
static_assert(std::size(kHeldNames) == std::size_t(Held::missing) + 1);

}  // namespace

const char* nameOf(Held held) { return kHeldNames[int(held)]; }

std::string Model::state() const {
    if (running) {
        if (temporary) return "running the temporary catalogue";
        return judging ? "running the user's catalogue, still judging it" : "running the user's catalogue";
    }
    std::string name = std::string("stopped, ") + nameOf(held);
    if (place == Place::linked) name += ", behind a link";
    if (place == Place::unmounted) name += ", behind a link to an unmounted drive";
    return name;
}

History::History(const QString& root, std::uint32_t seed)
    : root_(root),
      random_(seed),
      share_(seed % kShares),
      onDrive_((seed / kShares) % 2 == 0 ? Drive::none : (seed / kShares) % 4 == 1 ? Drive::mounted : Drive::unmounted),
      ledger_(root + "/catalog/Backups", kBackupsKept) {
    QDir().mkpath(folder());
    QDir().mkpath(root_ + "/drives");
    layer_ = std::make_unique<PowerCut::Layer>(root_, seed, PowerCut::Options{.torn = true});
}

History::~History() {
    store_.reset();
    layer_.reset();
}

bool History::runningWithSongs() const { return runningJudged() && store_ && !store_->songs().empty(); }

bool History::noticeShown() const {
    return runningOwn() && !model_.damagedWhileRunning && store_ && store_->startedNew().has_value();
}

bool History::journalThere() const {
    return fileHealthy() && !model_.fileNeedsJournal && QFileInfo(file() + "-wal").size() > 0;
}

std::size_t History::phase() const {
    if (model_.running) return model_.temporary ? 3 : 2;
    const bool opens = model_.place != Place::unmounted && (model_.held == Held::whole || model_.held == Held::killed);
    return opens ? 0 : 1;
}

std::size_t History::shareOf(const std::string& state, const char* event) {
    // FNV-1a: the same in every run, unlike the library's hashes.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : state + '|' + event) hash = (hash ^ std::uint8_t(c)) * 1099511628211ULL;
    return std::size_t(hash % kShares);
}

std::pair<std::string, std::string> History::step(Coverage& coverage) {
    const std::string state = model_.state();
    std::vector<const Event*> open;
    std::vector<const Event*> untaken;
    int weights = 0;
    const std::size_t phase = this->phase();
    for (const Event& event : events())
        if ((this->*event.applies)()) {
            open.push_back(&event);
            weights += event.weights[phase];
            coverage.open.insert({state, event.name});
            if (!coverage.taken.contains({state, event.name}) && shareOf(state, event.name) == share_)
                untaken.push_back(&event);
        }
    const Event* chosen = nullptr;
    if (!untaken.empty() && (weights == 0 || random_() % 4 != 0)) {
        chosen = untaken[random_() % untaken.size()];
    } else {
        int at = int(random_() % std::uint32_t(weights));
        for (const Event* event : open)
            if ((at -= event->weights[phase]) < 0) {
                chosen = event;
                break;
            }
    }
    coverage.taken.insert({state, chosen->name});

    promises_.clear();
    reportedBackups_.clear();
    notedBackups_.clear();
    madeNewCatalogue_ = false;
    promisedFrom_.reset();
    backupsMade_ = false;
    const std::size_t callsBefore = layer_->calls();
    (this->*chosen->run)();
    if (chosen->measures != Step::count) {
        std::size_t& most = mostCalls_[std::size_t(chosen->measures)];
        most = std::max(most, layer_->calls() - callsBefore);
    }

    takeInWorkOffTheMainThread();
    if (backupsMade_) expectLastBackupNotAhead(chosen->name);
    if (runningOwn() && !model_.damagedWhileRunning) {
        const QString differ = drawn_songs::differences(model_.songs, songsNow());
        EXPECT_TRUE(differ.isEmpty()) << "the catalogue open does not hold what was saved:\n" << differ.toStdString();
    }
    if (runningOwn()) expectCountedBackupsHoldTheirSongs();
    const QStringList lost = ledger_.lost();
    EXPECT_TRUE(lost.isEmpty()) << "gone from the Backups folder: " << lost.join(", ").toStdString();
    // The system writes out what it holds by the next step: only a power cut during a step
    // loses what the step wrote and did not flush.
    ::sync();
    now_ = now_.addingSeconds(20 * kMinute);
    return {state, chosen->name};
}

// ---- What every step leaves ----

void History::takeInWorkOffTheMainThread() {
    if (!store_) return;
    // The reading of changed backups that a start or a backup began on the pool, as the event
    // loop takes it in.
    store_->backups().finishVerifying();
    if (model_.temporary || !store_->fallback()) return;
    // The store found damage on its own (a backup's check): the temporary catalogue from now on.
    // (Damage the start's judgment passed, where the journal held pages, may show only as a
    // backup copies every page, the free ones too.)
    EXPECT_TRUE(model_.damagedWhileRunning || model_.held == Held::damaged || model_.fileNeedsJournal)
        << "the store fell back with no damage done: " << reason().toStdString();
    model_.temporary = true;
    model_.judging = false;
    setHeld(Held::damaged);
    model_.damagedWhileRunning = false;
    startedFrom_ = everything();
    watchingUnchanged_ = true;
}

void History::expectLastBackupNotAhead(const char* when) {
    if (!store_ || model_.temporary) return;
    const std::optional<Date> last = store_->backups().lastBackupDate();
    if (!last) return;
    EXPECT_LE(last->secondsSince1970, now_.secondsSince1970)
        << "after " << when << ", the last backup is dated ahead of now, by " << last->secondsSince(now_) << " s";
}

void History::expectCountedBackupsHoldTheirSongs() {
    for (const CatalogBackups::Listed& backup : store_->backups().ownBackups()) {
        const QString& path = backup.path;
        if (!ledger_.knows(path)) {
            ADD_FAILURE() << "counted, but not made by the program: " << path.toStdString();
            continue;
        }
        if (ledger_.catalogueOf(path) != catalogue_) {
            ADD_FAILURE() << "counted as the catalogue's own, but a backup of another (" << ledger_.catalogueOf(path).toStdString()
                          << "): " << path.toStdString();
            continue;
        }
        // Damaged by the test with its file's version kept: the program knows only once a prune
        // reads it through.
        if (ledger_.mayStillCount(path)) continue;
        const std::optional<BackupSealFile::FileVersion> version = BackupSealFile::versionOf(path);
        const std::string seen = version ? std::to_string(version->bytes) + "/" + std::to_string(version->modifiedNs) +
                                               "/" + std::to_string(version->inode)
                                         : std::string();
        if (const auto checked = checkedBackups_.find(path); checked != checkedBackups_.end() && checked->second == seen)
            continue;
        const drawn_songs::Read read = drawn_songs::readFile(path);
        const QString differ = drawn_songs::differences(ledger_.songsIn(path), read.songs);
        EXPECT_TRUE(read.readable && read.checked && differ.isEmpty())
            << "a counted backup does not hold what it was made holding" << (read.checked ? "" : ", or fails the check")
            << ": " << path.toStdString() << " readable " << read.readable << " checked " << read.checked << " damaged "
            << ledger_.isDamaged(path) << " holds its bytes " << ledger_.holdsItsBytes(path) << "\n"
            << differ.toStdString();
        checkedBackups_[path] = seen;
    }
}

// ---- Helpers ----

Songs History::songsNow() const { return drawn_songs::songsOf(store_->songs()); }

QString History::identityNow() const { return CatalogIdentity::of(store_->db()); }

QString History::reason() const { return store_->fallback() ? store_->fallback()->reason : QString(); }

void History::setHeld(Held held) {
    model_.held = held;
    if (held == Held::damaged) return;
    model_.shortened = model_.keyFlipped = false;
    if (held == Held::missing) {
        model_.fileNeedsJournal = false;
        model_.songs.clear();
        model_.held_.clear();
        model_.uncertain = false;
        model_.newNotice = Notice::no;
    }
}

void History::stopRunning() {
    if (model_.temporary) expectUnchangedSinceStart("by the temporary catalogue's session");
    model_.running = false;
    model_.temporary = false;
    model_.judging = false;
    watchingUnchanged_ = false;
}

void History::expectFellBack(const files::Tree& before, const char* cause, bool restorable, bool foundOpen) {
    ASSERT_TRUE(store_->fallback()) << "the user's catalogue was opened";
    model_.temporary = true;
    model_.judging = false;
    EXPECT_TRUE(reason().contains(QString::fromUtf8(cause))) << reason().toStdString();
    EXPECT_EQ(store_->fallback()->restorable, restorable) << reason().toStdString();
    const files::Tree after = everything();
    QStringList changed = files::differences(before, after);
    // What an earlier run of the program left half-way (a power cut), which every start clears.
    changed.removeIf([&](const QString& path) {
        const QString name = QFileInfo(path.endsWith('/') ? path.chopped(1) : path).fileName();
        return !after.contains(path) && (path.startsWith("catalog/.cadenzo-work/") ||
                                         DatabaseCopy::isTemporaryName(name) || SafeSaveFile::isTemporaryName(name));
    });
    if (foundOpen)
        changed.removeIf([&](const QString& path) {
            const auto was = before.find(path);
            return path.endsWith("-shm") ||
                   (path.endsWith("-wal") && !after.contains(path) && was != before.end() && was->second.isEmpty());
        });
    EXPECT_TRUE(changed.isEmpty()) << "changed by a start that did not open them: "
                                   << files::describe(changed, before, after).toStdString();
    startedFrom_ = after;
    watchingUnchanged_ = true;
}

void History::expectUnchangedSinceStart(const char* when) {
    if (!watchingUnchanged_) return;
    const files::Tree after = everything();
    const QStringList changed = files::differences(startedFrom_, after);
    EXPECT_TRUE(changed.isEmpty()) << "changed " << when << ": "
                                   << files::describe(changed, startedFrom_, after).toStdString();
}

void History::expectFound(const Songs& found) {
    if (!model_.uncertain) {
        const QString differ = drawn_songs::differences(model_.songs, found);
        EXPECT_TRUE(differ.isEmpty()) << "the start did not find what was saved:\n" << differ.toStdString();
    } else {
        const auto from = model_.held_.begin() + std::ptrdiff_t(std::min(model_.mayHoldFrom, model_.held_.size()));
        EXPECT_TRUE(std::find(from, model_.held_.end(), found) != model_.held_.end())
            << "songs the catalogue never held together, or older than it was made sure of; against the last "
               "saved:\n"
            << drawn_songs::differences(model_.songs, found).toStdString();
    }
    model_.hold(found);
    model_.uncertain = false;
}

Notice History::othersBeside(const QString& catalogue) const {
    const QString identity = identityIn(catalogue);
    bool ownDamaged = false;
    for (const QString& name : ledger_.namesNow()) {
        const QString path = ledger_.folder() + QLatin1Char('/') + name;
        if (!ledger_.knows(path) || identityIn(ledger_.catalogueOf(path)) != identity) return Notice::yes;
        // Its identity may no longer read: then it is another's to the program.
        if (ledger_.isDamaged(path)) ownDamaged = true;
    }
    return ownDamaged ? Notice::unknown : Notice::no;
}

void History::expectNotice(Notice expected) {
    if (expected == Notice::unknown) return;
    EXPECT_EQ(store_->startedNew().has_value(), expected == Notice::yes)
        << (expected == Notice::yes ? "no notice of the new catalogue started beside another's backups"
                                    : "a notice of a new catalogue where none is to be said");
}

// ---- The program ----

void History::begin() {
    // The user's catalogue, some songs in it, as the program left it; every other history on a
    // drive, behind a link, and half of those with the drive not mounted yet.
    start();
    for (int i = 0; i < 4; ++i) addSong();
    quit();
    if (onDrive_ != Drive::none) moveBehindLink();
    if (onDrive_ == Drive::unmounted) unmount();
    ::sync();
}

void History::start() {
    const files::Tree before = everything();
    // Half the starts read the records and judge the file on the pool, as the window does.
    const bool onPool = random_() % 2 == 0;
    store_ = CatalogStore::openOrFallback(folder(), {},
                                          onPool ? CatalogStore::Loading::onPool : CatalogStore::Loading::now);
    store_->setClock([this] { return now_; });
    if (onPool) store_->finishLoading();
    model_.running = true;
    model_.temporary = store_->fallback().has_value();
    model_.judging = store_->judging();
    startTree_ = before;
    const Model was = model_;
    if (model_.place == Place::unmounted) {
        expectFellBack(before, "The catalog can't be reached", false);
        return;
    }
    switch (was.held) {
        case Held::missing: {
            ASSERT_FALSE(model_.temporary) << "a missing file starts a new catalogue: " << reason().toStdString();
            EXPECT_TRUE(store_->songs().empty());
            model_.held = Held::killed;  // open: ended by a quit or a kill
            model_.songs.clear();
            model_.held_.clear();
            model_.hold({});
            model_.uncertain = false;
            model_.damagedWhileRunning = false;
            madeNewCatalogue_ = true;
            ++historyResets_;
            catalogue_ = userCatalogue(identityNow());
            const Notice beside = othersBeside(catalogue_);
            expectNotice(beside);
            model_.newNotice = store_->startedNew() ? Notice::yes : Notice::no;
            return;
        }
        case Held::emptied:
            expectFellBack(before, "The catalog file is empty", true);
            return;
        case Held::whole:
        case Held::killed:
            ASSERT_FALSE(model_.temporary) << "a whole catalogue opens: " << reason().toStdString();
            break;
        case Held::damaged:
            if (model_.temporary) {
                // Found before the file was opened, or while its records were read: then the
                // journal's index may be made anew, and an empty journal closed away.
                expectFellBack(before, "", true, true);
                return;
            }
            // Still to be judged: what the records show may be the damage itself.
            if (model_.judging) return;
            EXPECT_FALSE(model_.damageCertain()) << "a file whose damage every start finds was opened";
            break;
    }
    expectFound(songsNow());
    model_.damagedWhileRunning = false;
    // Judged whole: damage the journal hides stays hidden, or a quit's copy of the journal mends it.
    if (model_.held == Held::damaged) model_.fileNeedsJournal = true;
    setHeld(Held::killed);  // open: ended by a quit or a kill
    catalogue_ = userCatalogue(identityNow());
    // Counted afresh: a backup made while the clock ran ahead is no recent one.
    expectLastBackupNotAhead("a start");
    // The notice stays at every start until it is dismissed, while other catalogues' backups are there.
    const Notice beside = othersBeside(catalogue_);
    if (model_.newNotice == Notice::unknown) {
        if (store_->startedNew()) model_.newNotice = Notice::yes;
        else if (beside == Notice::yes) model_.newNotice = Notice::no;
    } else {
        expectNotice(model_.newNotice == Notice::yes ? beside : Notice::no);
    }
}

void History::endJudgment() {
    store_->finishJudging();
    model_.judging = false;
    if (store_->fallback()) {
        EXPECT_EQ(model_.held, Held::damaged) << "the judgment found damage in a whole file: " << reason().toStdString();
        // Nothing of the user's changed since the start: no write went into the file meanwhile.
        expectFellBack(startTree_, "", true, true);
        return;
    }
    if (model_.held == Held::damaged) {
        EXPECT_FALSE(model_.damageCertain()) << "a file whose damage every judgment finds was judged whole";
        expectFound(songsNow());
        setHeld(Held::killed);
        model_.fileNeedsJournal = true;
    }
    catalogue_ = userCatalogue(identityNow());
}

void History::quit() {
    const bool checkpointed = runningOwn() && !model_.damagedWhileRunning;
    const bool wasJudging = model_.judging;
    store_.reset();
    if (!model_.temporary && model_.held != Held::damaged) model_.held = wasJudging ? Held::killed : Held::whole;
    if (!model_.temporary && model_.damagedWhileRunning) setHeld(Held::damaged);
    model_.damagedWhileRunning = false;
    // A quit copies the journal into the file and flushes it: all it saved is on the disk.
    if (checkpointed && !model_.held_.empty()) promisedFrom_ = model_.held_.size() - 1;
    if (checkpointed) model_.fileNeedsJournal = false;
    stopRunning();
}

// The files as they are at the moment the program is killed: the store closes, and what
// its close wrote is undone.
void History::kill() {
    if (model_.temporary) {
        store_.reset();
    } else {
        const std::map<QString, QByteArray> atKill = files::read(file());
        store_.reset();
        ASSERT_TRUE(files::putBack(file(), atKill));
        if (model_.damagedWhileRunning) setHeld(Held::damaged);
    }
    model_.damagedWhileRunning = false;
    stopRunning();
}

// One to three songs in one edit, as a paste or a short import adds them.
void History::addSong() {
    std::vector<Song> songs;
    for (int i = 1 + int(random_() % 3); i > 0; --i) songs.push_back(drawn_songs::drawn(++added_, random_));
    std::vector<Song> stored;
    try {
        store_->edit([&](StoreEdit& edit) {
            for (const Song& song : songs) stored.push_back(edit.save(song));
        });
    } catch (const std::exception&) {
        // Refused while the file is judged, or by a damaged one: the model follows what was saved.
        stored.clear();
    }
    if (model_.temporary) {
        expectUnchangedSinceStart("by a song added to the temporary catalogue");
        return;
    }
    if (model_.judging) {
        EXPECT_FALSE(store_->song(songs.front().id.toQString()))
            << "a song was saved into the catalogue while it was still judged";
        return;
    }
    if (stored.size() == songs.size() && store_->song(songs.front().id.toQString())) {
        Songs now = model_.songs;
        for (const Song& song : stored) now[song.id.toQString()] = song;
        model_.hold(now);
    }
}

void History::editSong() {
    const RecordList<Song>& songs = store_->songs();
    std::vector<Song> all(songs.begin(), songs.end());
    const Song changed = drawn_songs::edited(all[random_() % all.size()], random_);
    std::optional<Song> stored;
    try {
        store_->edit([&](StoreEdit& edit) { stored = edit.save(changed); });
    } catch (const std::exception&) {
        stored.reset();
    }
    if (model_.temporary) {
        expectUnchangedSinceStart("by a song edited in the temporary catalogue");
        return;
    }
    const std::optional<Song> now = store_->song(changed.id.toQString());
    if (stored && now && *now == *stored) {
        Songs held = model_.songs;
        held[stored->id.toQString()] = *stored;
        model_.hold(held);
    }
}

// Songs deleted, most often the newest, one to three (an import put right): their pages, the
// last of the file among them, freed.
void History::removeSong() {
    std::vector<Song> all(store_->songs().begin(), store_->songs().end());
    std::sort(all.begin(), all.end(), [](const Song& a, const Song& b) { return a.title < b.title; });
    std::vector<Song> gone;
    if (random_() % 4 == 0) {
        gone.push_back(all[random_() % all.size()]);
    } else {
        for (auto song = all.rbegin(); song != all.rend() && gone.size() < 1 + random_() % 3; ++song)
            gone.push_back(*song);
    }
    bool removed = true;
    try {
        store_->edit([&](StoreEdit& edit) {
            for (const Song& song : gone) edit.remove(song);
        });
    } catch (const std::exception&) {
        removed = false;
    }
    if (model_.temporary) {
        expectUnchangedSinceStart("by a song removed from the temporary catalogue");
        return;
    }
    if (removed && !store_->song(gone.front().id.toQString())) {
        Songs held = model_.songs;
        for (const Song& song : gone) held.erase(song.id.toQString());
        model_.hold(held);
    }
}

void History::dismissNotice() {
    store_->dismissStartedNew();
    model_.newNotice = Notice::no;
    EXPECT_FALSE(store_->startedNew());
}

}  // namespace catalogue_history
