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
#include "random_job_gate.h"

class AppContext;
class JobRunner;
class MainWindow;
class QAction;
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
// section gets about as many actions as the others. Now and then, when nothing it started
// runs, it takes up an errand at hand (a batch edit applied and undone, Copyright Prep's
// folder exported, a sheet imported, a folder scanned, a backup made) and, while on it,
// mostly presses that errand's next control when one is at hand.
//
// Mouse input goes through the window, as the window system's does: the widget under the
// point gets it, with the grabs, double clicks and context menus that follow. Each action
// is written to the action log before its events are sent. The actor waits as the program
// does, its event loop running: an action ends with the jobs it started waited for and their
// results shown, or left running while the next actions go in. The work of the jobs that read
// or write much (see JobGate), however fast it is, waits on the pool at a gate for as long as
// the user goes on without it: most often for a few actions more, each of them picking among
// the controls at hand as any action does, its first input now and then what a user does
// while a job runs: Stop, another section, the sheet closed, a zoom step or a resize. A Stop,
// or the user ceasing to go on, lets the work go; then the next action either waits for it or
// goes in while it runs. Work that hands steps to the main thread and waits for them (a
// batch apply, an undo) goes on meanwhile, since nothing ever blocks the main thread on the
// pool. Copyright Prep's plans are let go after the first input of the action that follows
// the last one they were held over, and a zoom step out is handled in the turn that applies
// the first, just before it: the plan's lists are laid out anew as it arrives, with more of
// their rows in view than were shown. A seed repeats a run as far as the program's own
// timing allows. A menu run in a nested event loop gets a click on one of its
// items or is closed, and a drag under way is dropped; a dialog that blocks the window in its
// own loop is a fault (dialogs open as sheets or through the services) and is rejected.
class RandomActor {
public:
    struct Options {
        int sectionEvery = 10;  // actions between two visits of the section least acted in
        // Of the actions begun with no errand under way and no held job running, those that
        // take one up (each given up after sectionEvery actions).
        double errandWhenIdle = 0.25;
        int jobLimitMs = 120000;  // the longest an action's jobs may take
        double restless = 0.5;    // of the actions that start jobs, those the next does not wait for
        // Of the actions that end with work at the gate, those after which it stays there
        // while the next action goes in; never more than `holdMost` actions in a row.
        double keepHolding = 0.9;
        int holdMost = 12;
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
    // From the window or menu `top` in front: Escape to a menu or modal sheet, else the main
    // window brought to the front; `why` ends the log line.
    void backToMainWindow(QWidget& top, const QString& why);
    // Through the sidebar, or its shortcut when the sidebar row is out of view.
    void switchTo(AppSection section);
    AppSection leastVisited();
    // Whether the section least acted in has fallen behind three quarters of an even share
    // of the actions so far.
    bool sectionFallsBehind(int number) const;
    void switchWindows(QWidget& top);
    // "#12 in Library: ", or with the window acted in when it is not the main window.
    void setPrefix(int number, const QWidget& top);
    // Writes what is about to be done to the action log.
    void announce(const QString& what);

    // ---- Jobs (random_jobs.cpp) ----
    // Sets up the gate the held jobs' work waits at, and counts the jobs started.
    void watchJobs();
    // The running jobs' titles; with `whereEach`, how long each has run and whether its work
    // or its result is what is still under way.
    static QString jobTitles(const JobRunner& jobs, bool whereEach);
    // The kinds of the held jobs whose work has not returned (waiting at the gate or running),
    // each once: "batch", "plan".
    QStringList heldJobsUnderWay() const;
    // Whether work waits at the gate.
    bool holdsWork() const;
    // At an action's end: whether the work at the gate stays there while the next action goes
    // in (always after an errand's step that leaves it running, never after a Stop).
    bool keepHolding(bool errandLeaves);
    // After an action whose jobs run on: the next goes in without waiting for them.
    void leaveJobsRunning();
    // The first input of the action after one whose jobs ran on: Stop, another section, the
    // sheet closed (each then the whole action), a zoom step or a resize (then the action
    // follows), or, most often, nothing. True when it was the whole action.
    bool actWhileJobsRun(QWidget& top);
    // A visible, enabled button of `top` that stops what runs ("Stop", "Cancel").
    QWidget* stopButton(QWidget& top) const;
    static bool stops(const QWidget& control);
    // A click in the middle of `button`, a Stop counted as one.
    void pressButton(QWidget& button);
    // The held jobs' work waits at the gate while an action's events run, so what the action
    // starts never ends within the action's own turns, however fast it is: a plan (after a
    // pick, a type) is let go after the first input of an action that follows (landPlans()),
    // the other work at an action's end (or at a Stop).
    void holdJobs();
    void letJobsGo(bool plans);
    // Lets the held plans go and waits, the event loop running, until they have arrived,
    // a zoom step out handled in the turn that applies the first, just before it.
    void landPlans(QWidget& top);
    // Songs being picked (as Copyright Prep opens) lead to a plan: they are waited for while
    // plans are held, so that plan too arrives behind the next action, whatever the timing.
    void waitForPicks();
    bool planPending() const;

    // ---- Errands (random_errands.cpp) ----
    // Takes up the errand taken least so far among those at hand: those of the section the
    // user is in, else those of the menus.
    void takeUpErrand();
    // A step of the errand under way when its control is at hand in `top`, or the way to the
    // errand's section; true when that was the action.
    bool runErrand(QWidget& top);
    // A reachable control of `top` for step `step` of the errand under way, scrolled into view
    // when it lies beyond its scroll area's view.
    QWidget* errandControl(QWidget& top, size_t step);
    // Whether the errand under way is in Copyright Prep, whose steps need its plans.
    bool errandWaitsForPlans() const;
    // Wheel turns over the bar of the scroll area that holds `widget` until it shows.
    void bringIntoView(QWidget& top, QWidget& widget);

    // ---- Gestures (random_gestures.cpp) ----
    void useControl(const RandomControl& control, Press press);
    void clickRow(QAbstractItemView& view, Press press);
    void clickTab(QTabBar& tabs, Press press);
    void chooseItem(QComboBox& combo);
    // A menu of the bar and one of its items: those of `path` (the menu's title, submenus
    // and the item, as shown) when given, else any.
    void openMenu(QMenuBar& bar, const QStringList& path = {});
    void pickInMenu(QMenu& menu, const QStringList& path = {});
    // The item of `path` among `items` and their submenus, by the texts shown; none if missing.
    static QAction* menuItemAt(const QList<QAction*>& items, const QStringList& path);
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
    bool goalDue_ = false;  // a visit to the section least acted in, put off while on an errand
    int goalTries_ = 0;
    int number_ = 0;                 // the action under way
    int goalPausedUntil_ = 0;        // after a goal given up, the action from which a lag sets one again
    std::optional<size_t> errand_;   // the errand under way
    size_t errandStep_ = 0;          // its first step not done yet
    size_t errandFloor_ = 0;         // the first step it may go back to
    bool leaveWorkRunning_ = false;  // the action's work runs on while the next goes in
    bool stopPressed_ = false;       // a Stop or Cancel was pressed in the action
    int heldActions_ = 0;            // the actions in a row the gate's work was held over
    int errandActions_ = 0;
    std::vector<int> errandsTaken_;
    bool restless_ = false;  // the last action's jobs run on
    bool planLeft_ = false;  // a plan among them, to be let go after the next action's first input
    std::mt19937_64 restlessRandom_;
    std::shared_ptr<JobGate> gate_;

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
