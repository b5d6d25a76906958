#include "random_actor.h"

#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <map>

#include "action_log.h"
#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "app/sidebar.h"
#include "app/sidebar_model.h"
#include "layout_faults.h"
#include "ui/registration/registration_screen.h"
#include "ui/registration/type_chooser.h"

RandomActor::RandomActor(MainWindow& window, AppContext& app, std::mt19937_64& random, Options options)
    : window_(window), app_(app), random_(random), options_(options), restlessRandom_(options.restlessSeed) {
    watchJobs();
    // Fires only inside a nested event loop while a gesture's events are being sent.
    watchdog_.setInterval(150);
    QObject::connect(&watchdog_, &QTimer::timeout, &watchdog_, [this] {
        if (dispatching_ && !unblocking_ && QThread::currentThread()->loopLevel() > loopLevel_) unblock();
    });
    watchdog_.start();
}

// The program may be gone by now: the gate is left open behind, and goes with the last job
// runner or work that holds it.
RandomActor::~RandomActor() { letJobsGo(true); }

void RandomActor::act(int number) {
    // An action, its jobs included, that takes several times their limit has hung.
    ActionLog::allow(unsigned(options_.jobLimitMs / 1000 * 3 + 60));
    const AppSection section = app_.state().section();
    ++visits_[size_t(section)];
    QWidget* top = currentTop();
    setPrefix(number, *top);
    // With nothing of their own running, a user now and then takes up an errand, after the
    // visit to the section least acted in that is under way.
    if (!errand_ && heldJobsUnderWay().isEmpty() && chance(options_.errandWhenIdle)) takeUpErrand();
    // A user on an errand goes where it takes them, and to the section least acted in once
    // the errand is done or given up. Besides the regular visits, a section that falls behind
    // is visited at once: how long jobs take decides how often the window is dimmed and a
    // way there is barred, and the shares must not hang on that.
    number_ = number;
    if ((number - 1) % options_.sectionEvery == 0 ||
        (!goal_ && number >= goalPausedUntil_ && sectionFallsBehind(number)))
        goalDue_ = true;
    if (goalDue_ && !errand_) {
        goalDue_ = false;
        goal_ = leastVisited();
        goalTries_ = 0;
    }
    // The window a user acts in is the active one: a window left without focus (another
    // one closed over it) is brought to the front by the first click, as a window manager does.
    if (top == &window_ || otherWindows().contains(top)) {
        if (QApplication::activeWindow() != top) {
            announce(QStringLiteral("(the window manager brings ") + LayoutFaults::describe(*top) +
                     QStringLiteral(" to the front)"));
            top->activateWindow();
            if (!QTest::qWaitForWindowActive(top, 5000))
                faults_ << LayoutFaults::describe(*top) + QStringLiteral(" did not come to the front");
        }
    }
    // From here to the action's end, the work of a held job started (by the action, or by
    // results that arrive meanwhile) waits at the gate.
    holdJobs();
    coverage_.actedIn(QString::fromLatin1(top->metaObject()->className()));
    bool done = false;
    if (std::exchange(restless_, false)) {
        QPointer<QWidget> before = top;
        // First while the jobs run, the work at the gate still waiting.
        done = actWhileJobsRun(*top);
        if (planLeft_) {
            landPlans(*currentTop());
            // What the rest of the action starts waits at the gate again.
            holdJobs();
        }
        // What arrived meanwhile may have closed the window or put another in front.
        if (!done && (!before || currentTop() != top)) {
            top = currentTop();
            setPrefix(number, *top);
        }
    }
    if (!done && (!goal_ || !goToSection()) && !runErrand(*top)) actOn(*top);
    // Drawn after every action, so that whether the jobs run on decides no other draw.
    const bool restless = std::bernoulli_distribution(options_.restless)(restlessRandom_);
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    waitForPicks();
    const bool errandLeaves = std::exchange(leaveWorkRunning_, false);
    planLeft_ = false;
    // Most often the user goes on while the work at the gate waits there.
    if (keepHolding(errandLeaves)) return leaveJobsRunning();
    // Else the rest goes now, and a plan lands as the next action begins.
    planLeft_ = planPending();
    letJobsGo(!planLeft_);
    if (((restless || errandLeaves) && app_.jobs().busy()) || planLeft_)
        leaveJobsRunning();
    else
        settle();
}

void RandomActor::setPrefix(int number, const QWidget& top) {
    prefix_ =
        QLatin1Char('#') + QString::number(number) + QStringLiteral(" in ") + appSectionTitle(app_.state().section()) +
        (&top == &window_ ? QString() : QStringLiteral(", ") + LayoutFaults::describe(top)) + QStringLiteral(": ");
}

QString RandomActor::visits() const {
    QStringList counts;
    for (const AppSection section : kAllAppSections)
        counts << appSectionTitle(section) + QLatin1Char(' ') + QString::number(visitsTo(section));
    return counts.join(QStringLiteral(", "));
}

QWidget* RandomActor::currentTop() const {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active != &window_ && otherWindows().contains(active)) return active;
    return &window_;
}

QList<QWidget*> RandomActor::otherWindows() const {
    // The program's other windows and dialogs, not its toasts, tool tips or pop-ups.
    QList<QWidget*> others;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top != &window_ && top->isVisible() && !top->size().isEmpty() &&
            (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet))
            others << top;
    }
    // The application lists its windows in an order of their addresses: put in one that
    // repeats from run to run.
    const auto name = [](const QWidget* top) {
        return QString::fromLatin1(top->metaObject()->className()) + u'|' + top->objectName() + u'|' +
               top->windowTitle();
    };
    std::stable_sort(others.begin(), others.end(),
                     [&](const QWidget* a, const QWidget* b) { return name(a) < name(b); });
    return others;
}

void RandomActor::actOn(QWidget& top) {
    // An open menu or list is answered first: an item picked, or closed.
    if (auto* menu = qobject_cast<QMenu*>(&top)) return pickInMenu(*menu);
    const std::vector<RandomControl> controls = RandomControls::of(top);
    const int roll = between(0, 99);
    if (controls.empty() || roll >= 96) {
        if (roll >= 96 && (&top != &window_ || !otherWindows().isEmpty())) return switchWindows(top);
        if (roll % 3 == 0) return pressKey(top);
        return drag(top);
    }
    const RandomControl& control = pickControl(controls);
    if (roll < 52) return useControl(control, Press::once);
    if (roll < 56) return useControl(control, Press::twice);
    if (roll < 60) return useControl(control, Press::menu);
    if (roll < 64) {
        // Typing goes to a field of the window, the one with the focus most often.
        std::vector<QWidget*> fields;
        for (const RandomControl& each : controls)
            if (each.kind == RandomControl::Kind::field) fields.push_back(each.widget);
        QWidget* focus = QApplication::focusWidget();
        if (focus && std::find(fields.begin(), fields.end(), focus) != fields.end() && chance(0.6))
            return typeInto(*focus);
        return fields.empty() ? useControl(control, Press::once) : typeInto(*oneOf(fields));
    }
    if (roll < 79) return pressKey(top);
    if (roll < 86) return turnWheel(top);
    if (roll < 92) return drag(top);
    if (roll < 94) return resize();
    return wait();
}

const RandomControl& RandomActor::pickControl(const std::vector<RandomControl>& controls) {
    // In the main window a user works in the section's screen most of the time, now and then
    // in the toolbar, the sidebar or the status bar around it.
    std::vector<size_t> pool;
    if (QWidget* screen = window_.detail()->screen(); screen && chance(0.75))
        for (size_t i = 0; i < controls.size(); ++i)
            if (screen->isAncestorOf(controls[i].widget)) pool.push_back(i);
    if (pool.empty())
        for (size_t i = 0; i < controls.size(); ++i) pool.push_back(i);
    // In Copyright Prep a user keeps changing what is planned (the type, the scope): each
    // change starts a plan, which arrives behind the next action.
    if (auto* prep = qobject_cast<RegistrationScreen*>(window_.detail()->screen()); prep && chance(0.5)) {
        std::vector<size_t> chooser;
        for (const size_t i : pool)
            if (prep->typeChooser()->isAncestorOf(controls[i].widget)) chooser.push_back(i);
        if (!chooser.empty()) pool = chooser;
    }
    // A kind first, then one of its controls: a screen's forty buttons do not drown its one
    // list, nor its scroll bars the rest.
    using Kind = RandomControl::Kind;
    static const std::map<Kind, int> weights = {{Kind::button, 3}, {Kind::toggle, 2}, {Kind::card, 3},
                                                {Kind::rows, 3},   {Kind::tabs, 2},   {Kind::choice, 2},
                                                {Kind::field, 2},  {Kind::slider, 1}, {Kind::menus, 1}};
    std::map<Kind, std::vector<size_t>> byKind;
    for (const size_t i : pool) byKind[controls[i].kind].push_back(i);
    int total = 0;
    for (const auto& [kind, members] : byKind) total += weights.at(kind);
    int roll = between(0, total - 1);
    for (const auto& [kind, members] : byKind) {
        roll -= weights.at(kind);
        if (roll < 0) return controls[members[size_t(between(0, int(members.size()) - 1))]];
    }
    return controls[pool.front()];
}

AppSection RandomActor::leastVisited() { return kAllAppSections[fewestOf(visits_)]; }

bool RandomActor::sectionFallsBehind(int number) const {
    const int fewest = *std::min_element(visits_.begin(), visits_.end());
    return fewest * 4 * int(visits_.size()) < number * 3;
}

bool RandomActor::goToSection() {
    QWidget* top = currentTop();
    const QString goal = QStringLiteral(", on the way to ") + appSectionTitle(*goal_);
    if (top == &window_ && app_.state().section() == *goal_) {
        goal_.reset();
        return false;
    }
    // A sheet that stays open after a few tries is acted in instead, for a few actions.
    if (++goalTries_ > 4) {
        goal_.reset();
        goalPausedUntil_ = number_ + 3;
        return false;
    }
    if (top != &window_) {
        backToMainWindow(*top, goal);
        return true;
    }
    switchTo(*goal_);
    return true;
}

void RandomActor::backToMainWindow(QWidget& top, const QString& why) {
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) {
        QWidget* focus = QApplication::focusWidget();
        QWidget& receiver = focus && focus->window() == &top ? *focus : top;
        announce(QStringLiteral("key Escape to ") + LayoutFaults::describe(receiver) + why);
        key(receiver, Qt::Key_Escape);
        return;
    }
    announce(QStringLiteral("bring the main window to the front") + why);
    window_.activateWindow();
    if (!QTest::qWaitForWindowActive(&window_, 5000))
        faults_ << QStringLiteral("the main window did not come to the front");
}

void RandomActor::switchTo(AppSection section) {
    QListView* list = window_.sidebar()->list();
    const int row = SidebarModel::row(section);
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    if (list->isVisible() && list->viewport()->rect().contains(rect.center())) {
        const QPoint point(between(rect.left() + 2, rect.right() - 2), rect.center().y());
        announce(QStringLiteral("click “") + appSectionTitle(section) + QStringLiteral("” in the sidebar"));
        click(*list->viewport(), point, Press::once);
    } else {
        announce(QStringLiteral("key Ctrl+") + QString::number(row + 1) + QStringLiteral(" for ") +
                 appSectionTitle(section));
        key(window_, Qt::Key(Qt::Key_1 + row), Qt::ControlModifier);
    }
}

void RandomActor::switchWindows(QWidget& top) {
    if (&top != &window_ && chance(0.5)) {
        // The close button of the window's title bar.
        announce(QStringLiteral("close ") + LayoutFaults::describe(top));
        dispatch([&] { top.close(); });
        return;
    }
    QList<QWidget*> others = otherWindows();
    others.removeAll(&top);
    if (&top != &window_) others << &window_;
    if (others.isEmpty()) return wait();
    QWidget* next = oneOf(others);
    announce(QStringLiteral("bring ") + LayoutFaults::describe(*next) + QStringLiteral(" to the front"));
    next->activateWindow();
    if (!QTest::qWaitForWindowActive(next, 5000))
        faults_ << LayoutFaults::describe(*next) + QStringLiteral(" did not come to the front");
}

void RandomActor::announce(const QString& what) {
    coverage_.gesture(heldJobsUnderWay(), holdsWork(), gestureKind_);
    ActionLog::note(prefix_ + what);
}

void RandomActor::dispatch(const std::function<void()>& send) {
    // Gestures made while unblocking are part of the gesture under way.
    if (dispatching_) return send();
    modalBefore_ = QApplication::activeModalWidget();
    loopLevel_ = QThread::currentThread()->loopLevel();
    dispatching_ = true;
    send();
    dispatching_ = false;
    dropWindow_ = nullptr;
    if (insideATurn_) return;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RandomActor::unblock() {
    unblocking_ = true;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // A menu shown with exec(): the user picks an item, or closes it.
        pickInMenu(*menu);
    } else if (QWidget* popup = QApplication::activePopupWidget()) {
        announce(QStringLiteral("key Escape to ") + LayoutFaults::describe(*popup));
        key(*popup, Qt::Key_Escape);
    } else if (dropWindow_) {
        // A drag run in a loop of its own ends where the mouse is let go.
        QPointer<QWindow> window = dropWindow_;
        dropWindow_ = nullptr;
        QTest::mouseMove(window, dropPoint_);
        if (window) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, dropPoint_);
    } else if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != modalBefore_) {
        faults_ << QStringLiteral("a dialog blocked the window in a loop of its own: ") +
                       LayoutFaults::describe(*modal) + QStringLiteral(" “") + modal->windowTitle() +
                       QStringLiteral("”");
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    unblocking_ = false;
}
