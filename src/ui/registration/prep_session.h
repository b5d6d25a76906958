#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/coalescer.h"
#include "platform/date.h"
#include "registration/reg_batch.h"
#include "registration/reg_mode.h"
#include "registration/reg_settings.h"
#include "registration/registration_planner.h"
#include "ui/registration/prep_picks.h"

class AppState;
class CatalogStore;
class JobRunner;
struct StoreChange;

// The Copyright Prep screen's own state and its registration plan. The state lives as
// long as the screen (the owner details are settings and outlast it): the registration
// type, the scope, whether registered songs take part, the picked songs, the opened
// application cards.
//
// The plan follows its inputs: the picked songs, the type, the scope, the switch, the
// owner details, the catalogue and the day. A change asks for a new plan once per turn
// of the event loop; the planner then runs as a job on a snapshot of the catalogue (it
// looks at the master files), never on the main thread, and at most one runs at a time:
// changes made meanwhile are planned together once it ends. planChanged() announces
// each new plan. Main thread only.
class PrepSession : public QObject {
    Q_OBJECT

public:
    PrepSession(CatalogStore& store, AppState& state, JobRunner& jobs, std::function<Date()> now,
                QObject* parent = nullptr);
    ~PrepSession() override;

    CatalogStore& store() const { return store_; }
    AppState& state() const { return state_; }
    JobRunner& jobs() const { return jobs_; }
    Date now() const { return now_(); }

    // ---- Type of registration (choosing one also closes every application card) ----
    RegMode mode() const { return mode_; }
    void chooseMode(RegMode mode);
    RegScope scope() const { return scope_; }
    void setScope(RegScope scope);
    bool includeRegistered() const { return includeRegistered_; }
    void setIncludeRegistered(bool on);

    // ---- Owner details, stored as settings and shared with the settings window ----
    static void setClaimant(const QString& text);
    static void setRecordingAuthor(const QString& text);
    static void setNation(const QString& text);
    // The details, type scope and switch as the planner and the export take them.
    RegSettings settings() const;

    // ---- Picked songs ----
    const QSet<QString>& picked() const { return picked_; }
    bool isPicked(const QString& songId) const { return picked_.contains(songId); }
    // The picked songs the catalogue holds: a deleted song's id stays picked (an undo
    // brings it back picked) but is not counted.
    qsizetype pickedInCatalogue() const { return picked_.size() - pickedGone_.size(); }
    void setPicked(const QSet<QString>& ids);
    void toggle(const QString& songId);
    // A quick pick and the first choice look at every song of the catalogue, so they
    // run as jobs; a pick made by hand before one of them ends wins over it.
    void quickPick(PrepPicks::QuickPick pick);
    // The choice made once, when the screen is first shown; later calls do nothing.
    void preselect();
    bool pickedReady() const { return pickedReady_; }

    // ---- Opened application cards, by application id ----
    bool isExpanded(const QString& batchId) const { return expanded_.contains(batchId); }
    void toggleExpanded(const QString& batchId);

    // ---- The plan ----
    const RegPlan& plan() const { return *plan_; }
    // The same plan, to hand to work that outlives this turn (an export) without a copy.
    std::shared_ptr<const RegPlan> sharedPlan() const { return plan_; }
    // Whether a newer plan (or a pick that leads to one) is on its way.
    bool planning() const { return picking_ || requested_ || jobRunning_; }
    bool picking() const { return picking_; }
    // Whether the plan shown is not yet the plan of the picked songs: songs are being picked,
    // or the picked songs are being planned. Nothing picked plans to nothing, at once.
    bool awaitingPlan() const { return picking_ || (planning() && pickedInCatalogue() > 0); }
    // Runs on the pool before each plan is made (tests hold a plan back with it).
    void setBeforePlanning(std::function<void()> hook) { beforePlanning_ = std::move(hook); }
    // Starts a plan of the current inputs now instead of at the next turn (tests).
    void flushPlan() { replan_.flush(); }
    // Compares the day (and the fee rule) with the last look and announces a change.
    void checkDay();

signals:
    // The picked songs changed: the one song picked or unpicked by hand, or any number of
    // them (an empty id).
    void pickedChanged(const QString& songId = QString());
    // The type, the scope or the switch changed.
    void choicesChanged();
    void expandedChanged();
    void planChanged();
    // awaitingPlan() turned, or the songs it waits for changed in number.
    void awaitingChanged();
    // The local day or the fee schedule in effect changed.
    void dayChanged();
    // Picking the songs or planning them failed (or could not start): why, in words.
    void workFailed(const QString& text);

private:
    // Songs picked by a job, and those of them the catalogue lacks.
    struct Picks {
        QSet<QString> ids;
        QSet<QString> gone;
    };
    // Takes `ids` as the picked songs; `gone` (which of them the catalogue lacks) when
    // already known, else looked up.
    void applyPicked(const QSet<QString>& ids, std::optional<QSet<QString>> gone = std::nullopt);
    void pickFromCatalogue(std::function<QSet<QString>(const RecordList<Song>&)> choose);
    void requestPlan();
    void startPlan();
    void planEnded();
    // Announces a change of awaitingPlan() or of the songs being planned.
    void followAwaiting();
    void followStore(const StoreChange& change);
    // Whether the picked song `songId` is in the catalogue, kept in pickedGone_.
    void notePickedSong(const QString& songId);
    QString dayKey() const;

    CatalogStore& store_;
    AppState& state_;
    JobRunner& jobs_;
    std::function<Date()> now_;

    RegMode mode_ = RegMode::automatic;
    RegScope scope_ = RegScope::both;
    bool includeRegistered_ = false;
    QSet<QString> picked_;
    QSet<QString> pickedGone_;  // the picked ids of songs the catalogue no longer holds
    bool pickedReady_ = false;
    quint64 pickGeneration_ = 0;
    bool picking_ = false;
    QSet<QString> expanded_;

    std::shared_ptr<const RegPlan> plan_;
    // What the last plan leaves for the next: a tick among many songs then plans one anew.
    std::shared_ptr<const RegistrationPlanner::PlanMemo> memo_;
    bool requested_ = false;   // inputs changed since the last plan was started
    bool jobRunning_ = false;  // a plan is being made
    QString jobKey_;
    Coalescer replan_;
    std::function<void()> beforePlanning_;
    // What followAwaiting() last announced: the songs being planned, or -1 when none are.
    qsizetype awaitedSongs_ = -1;
    QString day_;
    QTimer dayTimer_;
};
