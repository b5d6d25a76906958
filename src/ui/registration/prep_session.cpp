#include "ui/registration/prep_session.h"

#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "model/fmt.h"
#include "platform/parallel.h"
#include "registration/reg_kind.h"
#include "registration/registration_planner.h"
#include "store/catalog_snapshot.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_change.h"

namespace {

// The records the planner reads: songs, their writers, releases and track lists, their
// master files and samples.
constexpr RecordKinds kPlannedKinds = RecordKind::songs | RecordKind::credits | RecordKind::releases |
                                      RecordKind::tracks | RecordKind::files | RecordKind::samples;

// The day is checked once a minute, so a new date or fee rule reaches the plan within about a
// minute.
constexpr int kDayCheckMs = 60'000;

// Only these three owner-detail settings feed the planner; any other preference change leaves the
// plan alone.
bool isOwnerKey(const QString& key) {
    return key == QLatin1String(Prefs::regClaimantKey) || key == QLatin1String(Prefs::regRecordingAuthorKey) ||
           key == QLatin1String(Prefs::regNationKey);
}

}  // namespace

// plan_ starts as an empty plan, so plan() can dereference it before the first job ends.
PrepSession::PrepSession(CatalogStore& store, AppState& state, JobRunner& jobs, std::function<Date()> now,
                         QObject* parent)
    : QObject(parent),
      store_(store),
      state_(state),
      jobs_(jobs),
      now_(std::move(now)),
      plan_(std::make_shared<const RegPlan>()),
      jobKey_(QStringLiteral("registration-plan-%1").arg(quintptr(this), 0, 16)),
      replan_([this] { startPlan(); }) {
    // The first day key is recorded now, so checkDay() reacts only to a later change.
    day_ = dayKey();
    connect(&store_, &CatalogStore::changed, this, &PrepSession::followStore);
    connect(&Prefs::shared(), &Prefs::changed, this, [this](const QString& key) {
        if (isOwnerKey(key)) requestPlan();
    });
    dayTimer_.setInterval(kDayCheckMs);
    connect(&dayTimer_, &QTimer::timeout, this, &PrepSession::checkDay);
    dayTimer_.start();
}

PrepSession::~PrepSession() {
    // Cancels the plan job and the pick job by their keys; the end handlers of both jobs use this
    // session.
    jobs_.cancel(jobKey_);
    jobs_.cancel(jobKey_ + QStringLiteral("-pick"));
    // The plan and memo can be slow to free when large, so their release is handed to
    // Parallel::detachOrRunHere rather than done inline.
    Parallel::detachOrRunHere([plan = std::move(plan_), memo = std::move(memo_)]() mutable {
        plan.reset();
        memo.reset();
    });
}

void PrepSession::chooseMode(RegMode mode) {
    const bool changed = mode != mode_;
    mode_ = mode;
    // Cards close even when the same mode is chosen again.
    if (!expanded_.isEmpty()) {
        expanded_.clear();
        emit expandedChanged();
    }
    if (!changed) return;
    requestPlan();
    emit choicesChanged();
}

void PrepSession::setScope(RegScope scope) {
    if (scope == scope_) return;
    scope_ = scope;
    requestPlan();
    emit choicesChanged();
}

void PrepSession::setIncludeRegistered(bool on) {
    if (on == includeRegistered_) return;
    includeRegistered_ = on;
    requestPlan();
    emit choicesChanged();
}

void PrepSession::setClaimant(const QString& text) { Prefs::setRegClaimant(text); }
void PrepSession::setRecordingAuthor(const QString& text) { Prefs::setRegRecordingAuthor(text); }
void PrepSession::setNation(const QString& text) { Prefs::setRegNation(text); }

RegSettings PrepSession::settings() const {
    return RegSettings{Prefs::regClaimant(), Prefs::regRecordingAuthor(), Prefs::regNation(), scope_,
                       includeRegistered_};
}

void PrepSession::setPicked(const QSet<QString>& ids) {
    ++pickGeneration_;  // a choice made now wins over one still being made
    applyPicked(ids);
}

void PrepSession::applyPicked(const QSet<QString>& ids, std::optional<QSet<QString>> gone) {
    // An equal set changes nothing: there is no replan, no signal, and pickedGone_ keeps its
    // contents.
    if (ids == picked_) return;
    picked_ = ids;
    // A gone set computed by the job is taken as given. Otherwise each picked id is looked up in
    // the store's index on this thread.
    if (gone) {
        pickedGone_ = std::move(*gone);
    } else {
        pickedGone_.clear();
        for (const QString& id : picked_) notePickedSong(id);
    }
    requestPlan();
    emit pickedChanged();
}

void PrepSession::notePickedSong(const QString& songId) {
    // A picked id is added to pickedGone_ only when the index lacks it, and removed in every other
    // case, so pickedGone_ stays a subset of picked_.
    if (picked_.contains(songId) && !store_.index().songPosition(songId))
        pickedGone_.insert(songId);
    else
        pickedGone_.remove(songId);
}

void PrepSession::toggle(const QString& songId) {
    ++pickGeneration_;
    // QSet::remove returns false when the id was absent, so one call both unpicks the song and
    // detects that it must be picked instead.
    if (!picked_.remove(songId)) picked_.insert(songId);
    notePickedSong(songId);
    requestPlan();
    emit pickedChanged(songId);
}

void PrepSession::quickPick(PrepPicks::QuickPick pick) {
    // The library selection is read here, on the main thread, and copied into the job.
    pickFromCatalogue([pick, selected = state_.selectedSongIDs()](const RecordList<Song>& songs) {
        return PrepPicks::quickPick(pick, songs, selected);
    });
}

void PrepSession::preselect() {
    // pickedReady_ is set before the job ends, so a second call made while the job runs also
    // returns at once.
    if (pickedReady_) return;
    pickedReady_ = true;
    pickFromCatalogue([selected = state_.selectedSongIDs()](const RecordList<Song>& songs) {
        return PrepPicks::preselection(songs, selected);
    });
}

void PrepSession::pickFromCatalogue(std::function<QSet<QString>(const RecordList<Song>&)> choose) {
    // Taking a new generation makes any earlier pick job's result stale; a later setPicked or
    // toggle makes this one stale in turn.
    const quint64 generation = ++pickGeneration_;
    picking_ = true;
    // picking_ makes awaitingPlan() true, and this call announces it before the job starts.
    followAwaiting();
    const CatalogSnapshotPtr snapshot = store_.snapshot();
    jobs_.run(
        JobRunner::Spec{QStringLiteral("Picking songs…"), jobKey_ + QStringLiteral("-pick"), this},
        [snapshot, choose = std::move(choose)](const JobContext&) {
            // Which picked songs the catalogue lacks is looked up here too: for every song
            // picked, that is a lookup each, too many for one turn of the main thread.
            Picks picks{choose(snapshot->songs()), {}};
            for (const QString& id : picks.ids)
                if (!snapshot->index().songPosition(id)) picks.gone.insert(id);
            return picks;
        },
        [this, generation, revision = snapshot->revision()](Picks picks) {
            picking_ = false;
            // Example: a quick pick starts at generation 4, then a toggle raises the counter to 5.
            // When the job ends, 4 differs from 5, so its result is dropped and the hand pick
            // stays.
            if (generation == pickGeneration_) {
                // The lookups hold for the catalogue as it still is; after a change, they are made again.
                if (revision == store_.revision())
                    applyPicked(picks.ids, std::move(picks.gone));
                else
                    applyPicked(picks.ids);
            }
            // This runs whether or not the result was applied, because picking_ has just turned
            // false.
            followAwaiting();
        },
        [this](const QString& error) {
            picking_ = false;
            followAwaiting();
            emit workFailed(error);
        });
}

void PrepSession::toggleExpanded(const QString& batchId) {
    if (!expanded_.remove(batchId)) expanded_.insert(batchId);
    emit expandedChanged();
}

void PrepSession::followStore(const StoreChange& change) {
    // A wholesale change rechecks every picked id. Otherwise only the songs the change names are
    // rechecked, and a change without songs skips this step.
    if (change.all) {
        pickedGone_.clear();
        for (const QString& id : picked_) notePickedSong(id);
    } else if (change.kinds & RecordKind::songs) {
        for (const QString& id : change.idsOf<Song>()) notePickedSong(id);
    }
    // Only changes to the record kinds the planner reads ask for a new plan.
    if (change.all || (change.kinds & kPlannedKinds)) requestPlan();
}

void PrepSession::requestPlan() {
    // requested_ is set at once, so planning() reports true before the coalesced call runs.
    requested_ = true;
    replan_.request();
    followAwaiting();
}

void PrepSession::followAwaiting() {
    // The value is -1 when nothing is awaited, -2 while picking, and otherwise the number of
    // picked songs in the catalogue. Comparing it with the last value emits awaitingChanged() once
    // per real change; for example, picking a fourth song while planning moves 3 to 4.
    const qsizetype songs = !awaitingPlan() ? -1 : picking_ ? -2 : pickedInCatalogue();
    if (songs == awaitedSongs_) return;
    awaitedSongs_ = songs;
    emit awaitingChanged();
}

void PrepSession::startPlan() {
    if (jobRunning_ || !requested_) return;  // the running plan's end starts the next
    // Clearing requested_ before the job starts lets changes made meanwhile set it again, and the
    // job's end checks for that.
    requested_ = false;
    jobRunning_ = true;
    const CatalogSnapshotPtr snapshot = store_.snapshot();
    // The job gets copies of the picks, mode, settings and memo, so it plans the inputs as they
    // were at this moment.
    jobs_.run(
        JobRunner::Spec{QStringLiteral("Planning the registrations…"), jobKey_, this},
        [snapshot, picked = picked_, mode = mode_, settings = settings(), memo = memo_,
         before = beforePlanning_](const JobContext&) {
            if (before) before();
            // Each run fills a fresh memo for the next run, while only reading the previous one
            // through a const pointer.
            auto next = std::make_shared<RegistrationPlanner::PlanMemo>();
            auto plan = std::make_shared<const RegPlan>(
                RegistrationPlanner::plan(picked, mode, *snapshot, settings, memo.get(), *next));
            return std::make_pair(std::move(plan), std::shared_ptr<const RegistrationPlanner::PlanMemo>(next));
        },
        [this](std::pair<std::shared_ptr<const RegPlan>, std::shared_ptr<const RegistrationPlanner::PlanMemo>> made) {
            // Ended before it is announced: the screen that shows it asks whether another is on its way.
            jobRunning_ = false;
            // A plan of 100,000 applications takes a while to free: not on this thread.
            std::shared_ptr<const void> done = std::exchange(memo_, std::move(made.second));
            // A plan of inputs changed meanwhile is not shown; the next one follows at once.
            if (!requested_) {
                // The new plan is in place before planChanged(), so listeners that read plan() get
                // it. The old plan is released afterwards, away from this thread where possible.
                std::shared_ptr<const RegPlan> shown = std::exchange(plan_, std::move(made.first));
                emit planChanged();
                Parallel::detachOrRunHere([shown = std::move(shown), done = std::move(done)]() mutable {
                    shown.reset();
                    done.reset();
                });
            } else {
                // The stale plan is never shown; it is freed the same way a replaced plan is.
                Parallel::detachOrRunHere([made = std::move(made.first), done = std::move(done)]() mutable {
                    made.reset();
                    done.reset();
                });
            }
            // This comes last, so a pending request starts the next plan only once jobRunning_ is
            // false.
            planEnded();
        },
        [this](const QString& error) {
            // The flag is also cleared on failure; otherwise startPlan() would refuse every later
            // plan.
            jobRunning_ = false;
            planEnded();
            emit workFailed(error);
        });
}

void PrepSession::planEnded() {
    // The request is honoured here because startPlan() declined it while the job ran.
    if (requested_) startPlan();  // the running plan's end starts the next
    followAwaiting();
}

QString PrepSession::dayKey() const {
    const Date now = now_();
    // The key changes when the day changes or when newFeesApply() turns, so checkDay() notices
    // both.
    return Fmt::day(now) + (RegKinds::newFeesApply(now) ? QStringLiteral("+new") : QString());
}

void PrepSession::checkDay() {
    const QString day = dayKey();
    if (day == day_) return;
    day_ = day;
    emit dayChanged();
    requestPlan();
}
