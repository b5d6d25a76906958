// The start's and the backups' promises over any history of the catalogue's files: seeded
// sequences of events (starts, quits, kills, songs added and edited with every field a song has;
// the file removed, emptied, cut in half or at its last page, noise over a page, an index's key
// flipped, also while the program has it open, noise over the journal; the catalogue moved
// behind a link to a drive that is then unmounted and mounted again; Back Up Now, the automatic
// backup, a restore, a restore into the user's catalogue from the temporary one; a sealed backup
// damaged, with its file's time kept or not; a copy of the catalogue sharing the Backups folder
// through a link; the clock a year ahead and back, or back an hour, the time zone changed, the
// backups touched, the user's own files and folders among them; the power going during a start,
// a save, a backup, a restore or a quit), each step checked against a small model of what the
// files should hold:
// - a start that opens the user's catalogue finds every song the model holds, field by field
//   (after noise over the journal, the songs it held at one time; after a power cut, the songs
//   it held at one time since the program last made sure they were on the disk);
// - a start that does not open it changes nothing: not the file, its journal, anything else
//   in the data folder, nor where a link leads; nor does anything done in the temporary
//   catalogue; damage every start finds (a file shorter than its header says, an index's key
//   changed) is never opened, and nothing is written into a file before its judgment ends;
// - an emptied file, or a link that leads nowhere, is never opened; a missing one starts anew,
//   and says so while other catalogues' backups are there, at every start until dismissed;
// - every backup Back Up Now reports is there, and holds its bytes even when the power went
//   just after; every backup the store counts holds what it was made holding, field by field,
//   and passes SQLite's full check (one damaged since its seal only until a prune reads it
//   through); a counted one restores; the three backups of each catalogue made last are never
//   removed (those the test damaged aside, which a prune sets aside), nor is anything of the
//   user's in the Backups folder; the last backup's time is never ahead of now;
// - a restore into a damaged catalogue keeps the damaged file and journal as they were.
// Each seed is a test of its own (ctest runs them side by side); the 32 seeds of 200 steps reach
// every event from every state (CatalogueHistoryCoverage, from what each seed noted).
// CADENZO_HISTORY_SEEDS=<n> adds that many more seeds, for a longer search.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <map>

#include "catalogue_history.h"
#include "store/prefs.h"
#include "store_fixture.h"
#include "support/temp_env.h"

namespace catalogue_history {

const std::vector<History::Event>& History::events() {
    // The weights make each promise's fault show in several of the 32 seeds: the steps that
    // bring a fault to light (a cut last page, a power cut just after a backup, a copy's backups)
    // come often enough, the plain ones (a song added) most often.
    static const std::vector<Event> table{
        // Weights: stopped, a catalogue that opens | stopped, none that opens | running the
        // user's catalogue | running the temporary one.
        {"start", &History::stopped, &History::start, {20, 10, 0, 0}, Step::start},
        {"quit", &History::runningAny, &History::quit, {0, 0, 8, 8}, Step::quit},
        {"kill", &History::runningAny, &History::kill, {0, 0, 3, 1}},
        {"add a song", &History::runningAny, &History::addSong, {0, 0, 16, 1}, Step::add},
        {"edit a song", &History::runningWithSongs, &History::editSong, {0, 0, 8, 1}, Step::edit},
        {"remove a song", &History::runningWithSongs, &History::removeSong, {0, 0, 6, 1}, Step::edit},
        {"the judgment ends", &History::judging, &History::endJudgment, {0, 0, 8, 0}},
        {"dismiss the new catalogue's notice", &History::noticeShown, &History::dismissNotice, {0, 0, 1, 0}},
        {"remove the catalogue", &History::catalogueThere, &History::remove, {1, 1, 0, 0}},
        {"empty the file", &History::fileThere, &History::empty, {1, 0, 0, 0}},
        {"cut the file", &History::fileHealthy, &History::cut, {1, 0, 0, 0}},
        {"cut the last page", &History::songsThere, &History::cutLastPage, {4, 0, 0, 0}},
        {"noise over a page", &History::fileHealthy, &History::noiseOverPage, {1, 0, 0, 0}},
        {"flip an index's key", &History::fileHealthy, &History::flipIndexKey, {1, 0, 0, 0}},
        {"flip an index's key under the program", &History::wholeWhileRunning, &History::flipIndexKeyWhileRunning,
         {0, 0, 2, 0}},
        {"noise over the journal", &History::journalThere, &History::noiseOverJournal, {2, 2, 0, 0}},
        {"move behind a link", &History::inFolderThere, &History::moveBehindLink, {2, 1, 0, 0}},
        {"unmount the drive", &History::behindLink, &History::unmount, {3, 1, 0, 0}},
        {"mount the drive", &History::unmounted, &History::mount, {0, 2, 0, 0}},
        {"Back Up Now", &History::runningJudged, &History::backUpNow, {0, 0, 6, 1}, Step::backUpNow},
        {"automatic backup", &History::runningJudged, &History::automaticBackup, {0, 0, 4, 1}, Step::automaticBackup},
        {"restore a counted backup", &History::runningOwn, &History::restore, {0, 0, 4, 0}, Step::restore},
        {"restore into the user's catalogue", &History::runningTemporary, &History::restoreIntoOwn, {0, 0, 0, 15},
         Step::restoreIntoOwn},
        {"damage a sealed backup", &History::backupToDamage, &History::damageBackup, {1, 1, 2, 0}},
        {"a copy backs up beside it", &History::quitWhole, &History::copyBacksUp, {2, 0, 0, 0}},
        {"clock a year ahead", &History::clockRight, &History::setClockAhead, {1, 1, 1, 1}},
        {"clock back", &History::clockWrong, &History::setClockBack, {2, 2, 2, 2}},
        {"clock back an hour", &History::machine, &History::setClockBackAnHour, {1, 1, 1, 1}},
        {"change the time zone", &History::machine, &History::changeTimeZone, {1, 1, 1, 1}},
        {"touch the backups", &History::machine, &History::touchBackups, {1, 1, 1, 1}},
        {"the user's own files in Backups", &History::machine, &History::addUsersOwn, {1, 1, 1, 1}},
        {"power cut during a start", &History::startOpens, &History::cutDuringStart, {1, 1, 0, 0}},
        {"power cut during a song's save", &History::runningAny, &History::cutDuringAdd, {0, 0, 1, 1}},
        {"power cut during an edit", &History::runningWithSongs, &History::cutDuringEdit, {0, 0, 1, 1}},
        {"power cut during Back Up Now", &History::runningJudged, &History::cutDuringBackUpNow, {0, 0, 3, 1}},
        {"power cut during the automatic backup", &History::runningJudged, &History::cutDuringAutomaticBackup,
         {0, 0, 1, 1}},
        {"power cut during a restore", &History::runningOwn, &History::cutDuringRestore, {0, 0, 1, 0}},
        {"power cut during a restore into the user's catalogue", &History::runningTemporary,
         &History::cutDuringRestoreIntoOwn, {0, 0, 0, 4}},
        {"power cut during a quit", &History::runningAny, &History::cutDuringQuit, {0, 0, 2, 1}},
    };
    return table;
}

namespace {

// The seeds run in CI, and the steps of each.
constexpr std::uint32_t kSeedsInCI = 32;
constexpr int kSteps = 240;

std::vector<std::uint32_t> seeds() {
    std::vector<std::uint32_t> all;
    for (std::uint32_t seed = 1; seed <= kSeedsInCI; ++seed) all.push_back(seed);
    const int more = qEnvironmentVariableIntValue("CADENZO_HISTORY_SEEDS");
    for (int i = 0; i < more; ++i) all.push_back(1000 + std::uint32_t(i));
    return all;
}

// Every state a stopped catalogue can be in, and the three of a running program.
std::set<std::string> everyState() {
    Model model;
    std::set<std::string> states{model.state()};  // missing, in the folder
    model.running = true;
    for (const bool judging : {false, true}) {
        model.judging = judging;
        states.insert(model.state());
    }
    model.temporary = true;
    states.insert(model.state());
    model = Model{};
    for (const Held held : {Held::whole, Held::killed, Held::emptied, Held::damaged})
        for (const Place place : {Place::inFolder, Place::linked, Place::unmounted}) {
            model.held = held;
            model.place = place;
            states.insert(model.state());
        }
    return states;
}

// Where each seed notes what it took from which state, for the check of them all.
QString coverageFile(std::uint32_t seed) {
    return QStringLiteral("history-coverage/seed-%1.txt").arg(seed);
}

void writeCoverage(std::uint32_t seed, const History::Coverage& coverage) {
    QDir().mkpath(QStringLiteral("history-coverage"));
    QFile file(coverageFile(seed));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream out(&file);
    for (const auto& [state, event] : coverage.open)
        out << (coverage.taken.contains({state, event}) ? "taken\t" : "open\t") << state.c_str() << '\t'
            << event.c_str() << '\n';
}

// What the seed noted, when this build of the test noted it.
std::optional<History::Coverage> readCoverage(std::uint32_t seed) {
    const QFileInfo noted(coverageFile(seed));
    if (!noted.exists() || noted.lastModified() < QFileInfo(QCoreApplication::applicationFilePath()).lastModified())
        return std::nullopt;
    QFile file(noted.filePath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    History::Coverage coverage;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3) continue;
        const std::pair<std::string, std::string> pair{parts[1].toStdString(), parts[2].toStdString()};
        coverage.open.insert(pair);
        if (parts[0] == "taken") coverage.taken.insert(pair);
    }
    return coverage;
}

// Runs one seed's history, noting its steps in `coverage`; the steps up to a failure.
void runHistory(std::uint32_t seed, History::Coverage& coverage) {
    QSettings().clear();
    Prefs::setBackupsToKeep(3);
    Prefs::setBackupIntervalHours(2);
    const TimeZone zone("UTC");  // and back to this process's when done
    const QString root = testsupport::makeTempDir(QStringLiteral("history"));
    {
        History history(root, seed);
        history.begin();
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

// The seeds' coverage, when they ran in this process.
std::map<std::uint32_t, History::Coverage>& coverageHere() {
    static std::map<std::uint32_t, History::Coverage> noted;
    return noted;
}

class CatalogueHistoryTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CatalogueHistoryTest, EveryStepKeepsTheStartsAndTheBackupsPromises) {
    History::Coverage coverage;
    runHistory(GetParam(), coverage);
    if (HasFailure()) return;
    coverageHere()[GetParam()] = coverage;
    writeCoverage(GetParam(), coverage);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CatalogueHistoryTest, ::testing::ValuesIn(seeds()),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

// After the seeds (ctest runs it once they all passed): from what each noted, every state was
// reached and every event taken from every state it could be taken from. A seed that did not
// note it in this build runs here.
class CatalogueHistoryCoverage : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CatalogueHistoryCoverage, EveryEventIsTakenFromEveryState) {
    History::Coverage all;
    for (std::uint32_t seed = 1; seed <= GetParam(); ++seed) {
        std::optional<History::Coverage> noted;
        if (const auto here = coverageHere().find(seed); here != coverageHere().end()) noted = here->second;
        if (!noted) noted = readCoverage(seed);
        if (!noted) {
            noted.emplace();
            runHistory(seed, *noted);
            ASSERT_FALSE(HasFailure());
            writeCoverage(seed, *noted);
        }
        all.taken.insert(noted->taken.begin(), noted->taken.end());
        all.open.insert(noted->open.begin(), noted->open.end());
    }
    std::set<std::string> reached;
    for (const auto& [state, event] : all.open) reached.insert(state);
    EXPECT_EQ(reached, everyState());
    for (const auto& pair : all.open)
        EXPECT_TRUE(all.taken.contains(pair)) << "never taken: " << pair.second << " from " << pair.first;
}

INSTANTIATE_TEST_SUITE_P(Of, CatalogueHistoryCoverage, ::testing::Values(kSeedsInCI),
                         [](const auto& info) { return "the" + std::to_string(info.param) + "Seeds"; });

}  // namespace

}  // namespace catalogue_history
