#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "model/app_section.h"
#include "random_controls.h"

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
// section gets about as many actions as the others.
//
// Mouse input goes through the window, as the window system's does: the widget under the
// point gets it, with the grabs, double clicks and context menus that follow. Each action
// is written to the action log before its events are sent. Most actions end only when the
// jobs they started have ended and their results are shown; after some, a user does not
// wait: the next action goes in while the jobs' results are still to come (a click, or
// often a window resize or a zoom step, which lay the screen out again), just before they
// are applied: the actor lets the jobs' work end without running any event, so the input
// always comes first. Copyright Prep's plans, however fast they are made, are held on the
// pool while an action's events run, and always arrive behind the next action's input,
// mostly a zoom step out. A seed repeats a run as far as the program's own timing allows.
// A menu run in a nested event loop gets a click on one of its items or is closed, and a
// drag under way is dropped; a dialog that blocks the window in its own loop is a fault
// (dialogs open as sheets or through the services) and is rejected.
class RandomActor {
public:
    struct Options {
        int sectionEvery = 10;    // actions between two visits of the section least acted in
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
    AppSection leastVisited();
    void switchWindows(QWidget& top);
    // The running jobs' titles; with `whereEach`, how long each has run and whether its work
    // or its result is what is still under way.
    static QString jobTitles(const JobRunner& jobs, bool whereEach);
    // Writes what is about to be done to the action log.
    void announce(const QString& what);
    // After an action whose jobs run on: lets their work end, their results still to come.
    void leaveJobsRunning();
    // Copyright Prep's plans wait on the pool while an action's events run, so a plan the
    // action starts (a pick, a type) never arrives within the action's own turns, however
    // fast it is made: once the action is done it is let go, and then waited for or left to
    // arrive behind the next action's input.
    void holdPlans();
    void letPlansGo();
    // Songs being picked (as Copyright Prep opens) lead to a plan: they are waited for while
    // plans are held, so that plan too arrives behind the next action, whatever the timing.
    void waitForPicks();
    bool planPending() const;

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
    // Sends the events of one gesture, watching for event loops that would block it.
    void dispatch(const std::function<void()>& send);
    void unblock();

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <class List>
    auto& oneOf(List& list) {
        return list[size_t(between(0, int(list.size()) - 1))];
    }

    MainWindow& window_;
    AppContext& app_;
    std::mt19937_64& random_;
    Options options_;
    QString prefix_;  // "#12 in Library: "
    std::array<int, kAllAppSections.size()> visits_{};
    std::optional<AppSection> goal_;
    int goalTries_ = 0;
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
};
