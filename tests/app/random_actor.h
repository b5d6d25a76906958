#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "model/app_section.h"
#include "random_controls.h"
#include "random_coverage.h"

class AppContext;
class JobRunner;
class MainWindow;
class QAbstractItemView;
class QComboBox;
class QMenu;
class QMenuBar;
class QTabBar;
class QWindow;

// Plays a user who does random things to the program's windows with the mouse and the
// keyboard. Each action picks its target among the controls a user can reach in the
// current window (an open menu, else the modal sheet, else the program window in front):
// buttons, check boxes, painted cards, rows of lists and tables, tabs, combo box items,
// menu items, fields typed into; or it presses a key (the window's shortcuts among them),
// turns the wheel, drags, resizes the window, waits, or switches or closes windows. Every
// few actions it goes to the section it has acted in least, through the sidebar, so each
// section gets about as many actions as the others. Every forty actions or so it takes up an
// errand a user comes for (a batch edit applied and undone, Copyright Prep's folder exported)
// and, while on it, mostly presses that errand's next control when one is at hand.
//
// Mouse input goes through the window, as the window system's does: the widget under the
// point gets it, with the grabs, double clicks and context menus that follow. Each action
// is written to the action log before its events are sent. The actor waits as the program
// does, its event loop running: most actions end only when the jobs they started have
// ended and their results are shown. After some, a user does not wait: the next action goes
// in while the jobs run (their work, or their results still to come), and is often what a
// user does then: Stop, another section, the sheet closed, a zoom step or a resize, before
// anything else. Work that hands steps to the main thread and waits for them (a batch
// apply, an undo) goes on meanwhile, since nothing ever blocks the main thread on the pool.
// Copyright Prep's plans, however fast they are made, are held on the pool while an action's
// events run; the next action's first input goes in while they wait to be made, then they
// are let go, and a zoom step out is handled in the turn that applies the first, just before
// it: the plan's lists are laid out anew as it arrives, with more of their rows in view than
// were shown. A seed repeats a run as far as the
// program's own timing allows. A menu run in a nested event loop gets a click on one of its
// items or is closed, and a drag under way is dropped; a dialog that blocks the window in its
// own loop is a fault (dialogs open as sheets or through the services) and is rejected.
class RandomActor {
public:
    struct Options {
        int sectionEvery = 10;    // actions between two visits of the section least acted in
        int errandEvery = 40;     // actions between two errands taken up (each given up after sectionEvery)
        int jobLimitMs = 120000;  // the longest an action's jobs may take
        double restless = 0.5;    // of the actions that start jobs, those the next does not wait for
        // Seeds the draws of when not to wait and what to do then, a stream apart from the
        // other draws: a run takes the course its seed gives it until one of these acts.
        std::uint64_t restlessSeed = 0;
    };

    RandomActor(MainWindow& window, AppContext& app, std::mt19937_64& random, Options options);
    ~RandomActor();

    // Does action number `number` and, but for a few, waits for what it started.
    void act(int number);
    // Whether the last action waited for what it started.
    bool settled() const { return !restless_; }
    // Waits for what the actions started: jobs and their results, the catalogue's health.
    void settle();
    // Faults met while acting, as sentences.
    const QStringList& faults() const { return faults_; }
    // What the run reached so far.
    const RandomCoverage& coverage() const { return coverage_; }
    // The actions done in each section, in sidebar order: "Library 31, Releases 30, …".
    QString visits() const;
    int visitsTo(AppSection section) const { return visits_[size_t(section)]; }

private:
    enum class Press { once, twice, menu };

    // ---- Choosing (random_actor.cpp) ----
    QWidget* currentTop() const;
    QList<QWidget*> otherWindows() const;
    void actOn(QWidget& top);
    const RandomControl& pickControl(const std::vector<RandomControl>& controls);
    bool goToSection();
    // Through the sidebar, or its shortcut when the sidebar row is out of view.
    void switchTo(AppSection section);
    AppSection leastVisited();
    void switchWindows(QWidget& top);
    // "#12 in Library: ", or with the window acted in when it is not the main window.
    void setPrefix(int number, const QWidget& top);
    // Writes what is about to be done to the action log.
    void announce(const QString& what);

    // ---- Jobs (random_jobs.cpp) ----
    // Makes the plans' gate and counts the jobs started.
    void watchJobs();
    // The running jobs' titles; with `whereEach`, how long each has run and whether its work
    // or its result is what is still under way.
    static QString jobTitles(const JobRunner& jobs, bool whereEach);
    // Whether a job's work (not a plan held at the gate) still runs on the pool.
    bool workRuns() const;
    // Whether a plan waits at the gate to be made.
    bool planWaits() const;
    // After an action whose jobs run on: the next goes in without waiting for them.
    void leaveJobsRunning();
    // The first input of the action after one whose jobs ran on: Stop, another section, the
    // sheet closed (each then the whole action), a zoom step or a resize (then the action
    // follows), or nothing. True when it was the whole action.
    bool actWhileJobsRun(QWidget& top);
    // A visible, enabled button of `top` that stops what runs ("Stop", "Cancel").
    QWidget* stopButton(QWidget& top) const;
    // Copyright Prep's plans wait on the pool while an action's events run, so a plan the
    // action starts (a pick, a type) never arrives within the action's own turns, however
    // fast it is made: it is let go after the next action's first input (landPlans()).
    void holdPlans();
    void letPlansGo();
    // Lets the held plans go and waits, the event loop running, until they have arrived,
    // a zoom step out handled in the turn that applies the first, just before it.
    void landPlans(QWidget& top);
    // Songs being picked (as Copyright Prep opens) lead to a plan: they are waited for while
    // plans are held, so that plan too arrives behind the next action, whatever the timing.
    void waitForPicks();
    bool planPending() const;

    // ---- Errands (random_errands.cpp) ----
    // Takes up the errand taken least so far.
    void takeUpErrand();
    // A step of the errand under way when its control is at hand in `top`, or the way to the
    // errand's section; true when that was the action.
    bool runErrand(QWidget& top);
    // A reachable control of `top` for step `step` of the errand under way, scrolled into view
    // when it lies beyond its scroll area's view.
    QWidget* errandControl(QWidget& top, size_t step);
    // Wheel turns over the bar of the scroll area that holds `widget` until it shows.
    void bringIntoView(QWidget& top, QWidget& widget);

    // ---- Gestures (random_gestures.cpp) ----
    void useControl(const RandomControl& control, Press press);
    void clickRow(QAbstractItemView& view, Press press);
    void clickTab(QTabBar& tabs, Press press);
    void chooseItem(QComboBox& combo);
    void openMenu(QMenuBar& bar);
    void pickInMenu(QMenu& menu);
    void typeInto(QWidget& field);
    void pressKey(QWidget& top);
    void turnWheel(QWidget& top);
    // A wheel `turn` at `inTop` in the window `top`'s pixels; `why` ends the log line.
    void wheelAt(QWidget& top, QPoint inTop, QPoint turn, const QString& why = {});
    void drag(QWidget& top);
    void resize() { resize(random_); }
    void resize(std::mt19937_64& random);
    // Ctrl+= or Ctrl+- (or Ctrl+0) to the main window: every screen lays itself out again.
    // `out`: Ctrl+- unless the zoom is at its least.
    void stepZoom(std::mt19937_64& random, bool out = false);
    void wait();

    // ---- Input through the window (random_gestures.cpp) ----
    void click(QWidget& widget, QPoint point, Press press, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void moveTo(QWidget& widget, QPoint point);
    // Press at `start`, moves, release at `end`, in the window `top`'s pixels.
    void dragIn(QWidget& top, QPoint start, QPoint end);
    void key(QWidget& receiver, Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QPoint pickPoint(const QWidget& widget);
    // Sends the events of one gesture, watching for event loops that would block it, and runs
    // the turn that follows them (unless sent inside a turn under way: landPlans()).
    void dispatch(const std::function<void()>& send);
    void unblock();

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <class List>
    auto& oneOf(List& list) {
        return list[size_t(between(0, int(list.size()) - 1))];
    }
    // One of the places of `counts` that hold the fewest, drawn at random.
    template <class Counts>
    size_t fewestOf(const Counts& counts) {
        const auto fewest = *std::min_element(counts.begin(), counts.end());
        std::vector<size_t> least;
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] == fewest) least.push_back(i);
        return oneOf(least);
    }

    MainWindow& window_;
    AppContext& app_;
    std::mt19937_64& random_;
    Options options_;
    QString prefix_;  // "#12 in Library: "
    std::array<int, kAllAppSections.size()> visits_{};
    std::optional<AppSection> goal_;
    int goalTries_ = 0;
    std::optional<size_t> errand_;   // the errand under way
    size_t errandStep_ = 0;          // its first step not done yet
    size_t errandFloor_ = 0;         // the first step it may go back to
    bool leaveWorkRunning_ = false;  // the action's work runs on while the next goes in
    int errandActions_ = 0;
    std::vector<int> errandsTaken_;
    bool restless_ = false;  // the last action's jobs run on
    bool planLeft_ = false;  // a plan among them
    std::mt19937_64 restlessRandom_;
    struct PlanGate;
    std::shared_ptr<PlanGate> planGate_;

    QTimer watchdog_;
    bool dispatching_ = false;
    bool unblocking_ = false;
    int loopLevel_ = 0;  // of the event loop the gesture's events were sent from
    QPointer<QWidget> modalBefore_;
    // Where a drag under way is dropped, if the program runs one in a loop of its own.
    QPointer<QWindow> dropWindow_;
    QPoint dropPoint_;
    QStringList faults_;
    RandomCoverage coverage_;
    QString gestureKind_;       // what the gesture under way is, while jobs run
    bool insideATurn_ = false;  // its events handled within a turn of the loop under way
};
