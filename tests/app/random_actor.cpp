#include "random_actor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>
#include <array>

#include "layout_faults.h"

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// The keys a user presses most, with the window's own shortcuts.
const std::array<Key, 26> keys{{
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
    {Qt::Key_Return, Qt::NoModifier, "Return"},
    {Qt::Key_Escape, Qt::NoModifier, "Escape"},
    {Qt::Key_Delete, Qt::NoModifier, "Delete"},
    {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
    {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
    {Qt::Key_N, Qt::ControlModifier, "Ctrl+N"},
    {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+B"},
    {Qt::Key_1, Qt::ControlModifier, "Ctrl+1"},
    {Qt::Key_2, Qt::ControlModifier, "Ctrl+2"},
    {Qt::Key_3, Qt::ControlModifier, "Ctrl+3"},
    {Qt::Key_4, Qt::ControlModifier, "Ctrl+4"},
    {Qt::Key_5, Qt::ControlModifier, "Ctrl+5"},
    {Qt::Key_6, Qt::ControlModifier, "Ctrl+6"},
    {Qt::Key_7, Qt::ControlModifier, "Ctrl+7"},
    {Qt::Key_8, Qt::ControlModifier, "Ctrl+8"},
    {Qt::Key_Down, Qt::NoModifier, "Down"},
    {Qt::Key_Up, Qt::NoModifier, "Up"},
    {Qt::Key_Down, Qt::ShiftModifier, "Shift+Down"},
    {Qt::Key_Space, Qt::NoModifier, "Space"},
    {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
    {Qt::Key_Equal, Qt::ControlModifier, "Ctrl+="},
    {Qt::Key_Minus, Qt::ControlModifier, "Ctrl+-"},
    {Qt::Key_0, Qt::ControlModifier, "Ctrl+0"},
}};

const std::array<const char*, 7> words{{"night", "Ö", "42", "x", "Ardenholt", " ", "2026-13-45"}};

bool interactive(const QWidget& widget) {
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QAbstractItemView*>(&widget) ||
           qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || widget.focusPolicy() != Qt::NoFocus;
}

QString at(const QPoint& point) { return QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y()); }

}  // namespace

RandomActor::RandomActor(QWidget& window, std::mt19937_64& random) : window_(window), random_(random) {
    // Fires only inside a nested event loop while an action's events are being sent.
    watchdog_.setInterval(150);
    QObject::connect(&watchdog_, &QTimer::timeout, &watchdog_, [this] {
        if (dispatching_ && !unblocking_) unblock();
    });
    watchdog_.start();
}

QString RandomActor::act() {
    QWidget* top = target();
    const int roll = between(0, 99);
    if (roll < 42) return click(*top, false);
    if (roll < 47) return click(*top, true);
    if (roll < 67) return key(*top);
    if (roll < 74) return type(*top);
    if (roll < 83) return wheel(*top);
    if (roll < 91) return drag(*top);
    if (roll < 94) return resize();
    return pause();
}

QWidget* RandomActor::target() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (chance(0.05)) {
        QList<QWidget*> others;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window_ && top->isVisible() && !top->size().isEmpty()) others << top;
        if (!others.isEmpty()) return others[between(0, int(others.size()) - 1)];
    }
    return &window_;
}

QWidget* RandomActor::pickWidget(QWidget& top) {
    // Controls are picked four times as often as the rest.
    QList<QWidget*> pool{&top};
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisible() || widget->visibleRegion().isEmpty()) continue;
        for (int copies = interactive(*widget) ? 4 : 1; copies > 0; --copies) pool << widget;
    }
    return pool[between(0, int(pool.size()) - 1)];
}

QPoint RandomActor::pickPoint(QWidget& widget) {
    const QRect shown = &widget == widget.window() ? widget.rect() : widget.visibleRegion().boundingRect();
    if (shown.isEmpty()) return {0, 0};
    return {between(shown.left(), shown.right()), between(shown.top(), shown.bottom())};
}

QString RandomActor::click(QWidget& top, bool twice) {
    QWidget* picked = pickWidget(top);
    const QPoint inTop = picked->mapTo(&top, pickPoint(*picked));
    QWidget* hit = top.childAt(inTop);
    QPointer<QWidget> receiver = hit ? hit : &top;
    const QPoint point = receiver->mapFrom(&top, inTop);
    const Qt::KeyboardModifiers modifiers =
        chance(0.85) ? Qt::NoModifier : (chance(0.5) ? Qt::ControlModifier : Qt::ShiftModifier);
    const QString what = (twice ? QStringLiteral("double-click ") : QStringLiteral("click ")) +
                         LayoutFaults::describe(*receiver) + QStringLiteral(" at ") + at(point);
    dispatch([&] {
        QTest::mousePress(receiver, Qt::LeftButton, modifiers, point);
        if (receiver) QTest::mouseRelease(receiver, Qt::LeftButton, modifiers, point);
        if (!twice || !receiver) return;
        QMouseEvent press(QEvent::MouseButtonDblClick, point, receiver->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(receiver, &press);
        if (receiver) QTest::mouseRelease(receiver, Qt::LeftButton, modifiers, point);
    });
    return what;
}

QString RandomActor::key(QWidget& top) {
    const Key& pressed = keys[size_t(between(0, int(keys.size()) - 1))];
    QWidget* focus = QApplication::focusWidget();
    QPointer<QWidget> receiver = focus && focus->window() == &top ? focus : &top;
    const QString what = QStringLiteral("key ") + QString::fromLatin1(pressed.name) + QStringLiteral(" to ") +
                         LayoutFaults::describe(*receiver);
    dispatch([&] { QTest::keyClick(receiver, pressed.key, pressed.modifiers); });
    return what;
}

QString RandomActor::type(QWidget& top) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != &top) return click(top, false);
    const QString word = QString::fromUtf8(words[size_t(between(0, int(words.size()) - 1))]);
    QPointer<QWidget> receiver = focus;
    dispatch([&] {
        for (const QChar letter : word) {
            if (!receiver) return;
            QTest::keyClicks(receiver, QString(letter));
        }
    });
    return QStringLiteral("type “") + word + QStringLiteral("” into ") +
           (receiver ? LayoutFaults::describe(*receiver) : QStringLiteral("a widget now gone"));
}

QString RandomActor::wheel(QWidget& top) {
    QWidget* picked = pickWidget(top);
    const QPoint inTop = picked->mapTo(&top, pickPoint(*picked));
    QWidget* hit = top.childAt(inTop);
    QPointer<QWidget> receiver = hit ? hit : &top;
    const QPoint turn = chance(0.8) ? QPoint(0, between(-3, 3) * 120) : QPoint(between(-3, 3) * 120, 0);
    const QString what =
        QStringLiteral("wheel ") + at(turn) + QStringLiteral(" over ") + LayoutFaults::describe(*receiver);
    dispatch([&] {
        // Handed up to the parents until one takes it, as the window system's wheel is.
        for (QWidget* over = receiver; over; over = over->parentWidget()) {
            const QPointF point = over->mapFrom(&top, inTop);
            QWheelEvent event(point, over->mapToGlobal(point), QPoint(), turn, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QPointer<QWidget> guard = over;
            QApplication::sendEvent(over, &event);
            if (event.isAccepted() || !guard || over->isWindow()) break;
        }
    });
    return what;
}

QString RandomActor::drag(QWidget& top) {
    QWidget* picked = pickWidget(top);
    const QPoint from = picked->mapTo(&top, pickPoint(*picked));
    const QPoint to(between(0, top.width() - 1), between(0, top.height() - 1));
    QWidget* hit = top.childAt(from);
    QPointer<QWidget> receiver = hit ? hit : &top;
    const QString what = QStringLiteral("drag ") + LayoutFaults::describe(*receiver) + QStringLiteral(" from ") +
                         at(from) + QStringLiteral(" to ") + at(to);
    dispatch([&] {
        QTest::mousePress(receiver, Qt::LeftButton, Qt::NoModifier, receiver->mapFrom(&top, from));
        // The pressed widget has the mouse until the button is let go, wherever it goes.
        for (int step = 1; step <= 4 && receiver; ++step)
            QTest::mouseMove(receiver, receiver->mapFrom(&top, from + (to - from) * step / 4));
        if (receiver) QTest::mouseRelease(receiver, Qt::LeftButton, Qt::NoModifier, receiver->mapFrom(&top, to));
    });
    return what;
}

QString RandomActor::resize() {
    const QSize size(between(1280, 1920), between(680, 1080));
    dispatch([&] { window_.resize(size); });
    return QStringLiteral("resize the window to ") + QString::number(size.width()) + QChar(0x00D7) +
           QString::number(size.height());
}

QString RandomActor::pause() {
    const int ms = between(50, 600);
    QTest::qWait(ms);
    return QStringLiteral("wait ") + QString::number(ms) + QStringLiteral(" ms");
}

void RandomActor::dispatch(const std::function<void()>& send) {
    modalBefore_ = QApplication::activeModalWidget();
    dispatching_ = true;
    send();
    dispatching_ = false;
    // What a user's event loop does between two inputs: posted events, layouts, deletes.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RandomActor::unblock() {
    unblocking_ = true;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        // A menu shown with exec(): the user picks an item, or closes it.
        QList<QAction*> items;
        if (auto* menu = qobject_cast<QMenu*>(popup))
            for (QAction* action : menu->actions())
                if (action->isVisible() && action->isEnabled() && !action->isSeparator() && !action->menu())
                    items << action;
        if (!items.isEmpty() && chance(0.7)) {
            auto* menu = static_cast<QMenu*>(popup);
            QAction* chosen = items[between(0, int(items.size()) - 1)];
            const QPoint point = menu->actionGeometry(chosen).center();
            QTest::mouseMove(menu, point);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, point);
        } else {
            popup->close();
        }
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
