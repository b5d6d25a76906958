// The gestures of RandomActor: what a hand on the mouse and the keyboard does to a control.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>

#include "action_log.h"
#include "app/busy_overlay.h"
#include "app/core/app_context.h"
#include "app/main_window.h"
#include "layout_faults.h"
#include "random_actor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/ui_state.h"

namespace {

// One key of the hand: the key, the modifiers held with it, and the name that goes into the
// announcement and the coverage tally.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// The keys a user presses most, with the window's own shortcuts.
const std::array<Key, 40> keys{{
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
    {Qt::Key_Return, Qt::NoModifier, "Return"},
    {Qt::Key_Return, Qt::NoModifier, "Return"},
    {Qt::Key_Escape, Qt::NoModifier, "Escape"},
    {Qt::Key_Space, Qt::NoModifier, "Space"},
    {Qt::Key_Delete, Qt::NoModifier, "Delete"},
    {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
    {Qt::Key_Down, Qt::NoModifier, "Down"},
    {Qt::Key_Down, Qt::NoModifier, "Down"},
    {Qt::Key_Up, Qt::NoModifier, "Up"},
    {Qt::Key_Right, Qt::NoModifier, "Right"},
    {Qt::Key_Left, Qt::NoModifier, "Left"},
    {Qt::Key_Down, Qt::ShiftModifier, "Shift+Down"},
    {Qt::Key_PageDown, Qt::NoModifier, "Page Down"},
    {Qt::Key_End, Qt::NoModifier, "End"},
    {Qt::Key_Home, Qt::NoModifier, "Home"},
    {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
    {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
    {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
    {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
    {Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+Z"},
    {Qt::Key_N, Qt::ControlModifier, "Ctrl+N"},
    {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+N"},
    {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+B"},
    {Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+B"},
    {Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+I"},
    {Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+E"},
    {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+P"},
    {Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+H"},
    {Qt::Key_L, Qt::ControlModifier, "Ctrl+L"},
    {Qt::Key_Comma, Qt::ControlModifier, "Ctrl+,"},
    {Qt::Key_F1, Qt::NoModifier, "F1"},
    {Qt::Key_1, Qt::ControlModifier, "Ctrl+1"},
    {Qt::Key_5, Qt::ControlModifier, "Ctrl+5"},
    {Qt::Key_7, Qt::ControlModifier, "Ctrl+7"},
    {Qt::Key_Equal, Qt::ControlModifier, "Ctrl+="},
    {Qt::Key_Minus, Qt::ControlModifier, "Ctrl+-"},
    {Qt::Key_0, Qt::ControlModifier, "Ctrl+0"},
}};

// What a user types: words, names with marks, numbers in and out of range, dates real and
// not, a batch pattern, codes, and a title longer than any field.
const std::array<const char*, 18> words{{
    "night",
    "Ö Ünal",
    "42",
    "x",
    "Ardenholt",
    " ",
    "2026-13-45",
    "2025-06-30",
    "{title} - {artist}",
    "USZK82500001",
    "TITLE",
    "0",
    "-1",
    "99999999999",
    "12.5%",
    "Café Noir ♫",
    "Ana Ruiz feat. Ö Ünal",
    "a title far too long for any field of this window, that goes on and on and on without an end",
}};

QString at(const QPoint& point) { return QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y()); }

// A menu's text as shown: the mnemonic marks gone, a doubled one kept as the one it shows.
QString shownText(const QAction& action) {
    // Example: "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit" once the lone
    // marks go, then "Save & Quit". The placeholder keeps a doubled mark from being removed with
    // the single ones.
    QString text = action.text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// Gives one line of at most 40 characters between the quotes: line breaks become spaces, and a
// longer text keeps its first 39 characters followed by an ellipsis.
QString quoted(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("“") + (line.size() > 40 ? line.left(39) + QChar(0x2026) : line) + QStringLiteral("”");
}

// A roll of 0 to 19 gives no modifier for 0–16 (85 %), Ctrl for 17 and 18 (10 %) and Shift for 19
// (5 %).
Qt::KeyboardModifiers now(std::mt19937_64& random) {
    const int roll = std::uniform_int_distribution<int>(0, 19)(random);
    return roll < 17 ? Qt::NoModifier : roll < 19 ? Qt::ControlModifier : Qt::ShiftModifier;
}

// "click ", "double-click " or "right-click ", for a press of RandomActor's.
QString verb(int press) {
    // The press's integer value indexes the array directly, so it has to lie in 0..2.
    static const std::array<const char*, 3> verbs{{"click ", "double-click ", "right-click "}};
    return QString::fromLatin1(verbs[size_t(press)]);
}

// Anything but none or Ctrl reads as Shift, which holds as long as the modifiers come from now().
QString held(Qt::KeyboardModifiers modifiers) {
    return modifiers == Qt::NoModifier        ? QString()
           : modifiers == Qt::ControlModifier ? QStringLiteral(" with Ctrl")
                                              : QStringLiteral(" with Shift");
}

}  // namespace

// ---- Controls --------------------------------------------------------------------------

void RandomActor::useControl(const RandomControl& control, Press press) {
    // Cases that return do their own announcing and pressing. A kind or press they leave to break
    // falls through to the plain click at the end, so a right-click on a field or a double-click
    // on a slider is a click like any other.
    QWidget& widget = *control.widget;
    using Kind = RandomControl::Kind;
    switch (control.kind) {
        case Kind::rows:
            return clickRow(static_cast<QAbstractItemView&>(widget), press);
        case Kind::tabs:
            return clickTab(static_cast<QTabBar&>(widget), press);
        case Kind::choice:
            if (press == Press::once) return chooseItem(static_cast<QComboBox&>(widget));
            break;
        case Kind::menus:
            return openMenu(static_cast<QMenuBar&>(widget));
        case Kind::field:
            if (press != Press::menu) return typeInto(widget);
            break;
        case Kind::slider:
            if (press == Press::once) {
                // Both ends are picked on the slider's shown part and then mapped into its window,
                // whose coordinates dragIn works in.
                const QPoint from = pickPoint(widget), to = pickPoint(widget);
                announce(QStringLiteral("drag along ") + LayoutFaults::describe(widget) + QStringLiteral(" from ") +
                         at(from) + QStringLiteral(" to ") + at(to));
                return dragIn(*widget.window(), widget.mapTo(widget.window(), from), widget.mapTo(widget.window(), to));
            }
            break;
        case Kind::button:
            // While a job runs, its Stop is counted as one.
            if (press == Press::once && stops(widget) && !heldJobsUnderWay().isEmpty()) return pressButton(widget);
            break;
        case Kind::toggle:
        case Kind::card:
            break;
    }
    const QPoint point = pickPoint(widget);
    const Qt::KeyboardModifiers modifiers = now(random_);
    announce(verb(int(press)) + RandomControls::kindName(control.kind) + QLatin1Char(' ') +
             LayoutFaults::describe(widget) + QStringLiteral(" at ") + at(point) + held(modifiers));
    // Right-clicks are announced and sent but not tallied as presses.
    if (press != Press::menu) coverage_.pressed(RandomControls::name(widget));
    click(widget, point, press, modifiers);
}

// Clicks go to the viewport, because indexAt takes viewport coordinates.
void RandomActor::clickRow(QAbstractItemView& view, Press press) {
    // A point on a row most often; the space beside the rows now and then.
    QWidget& port = *view.viewport();
    QPoint point = pickPoint(port);
    QModelIndex index = view.indexAt(point);
    // After a miss on empty space, the point is picked again up to eight times, and each retry
    // goes ahead with chance 0.9. A click beside the rows therefore comes when a miss meets the
    // 0.1 roll, or when all nine picks miss.
    for (int tries = 0; tries < 8 && !index.isValid() && chance(0.9); ++tries) {
        point = pickPoint(port);
        index = view.indexAt(point);
    }
    const Qt::KeyboardModifiers modifiers = now(random_);
    const QString row = index.isValid() ? QStringLiteral("row ") + QString::number(index.row()) + QLatin1Char(' ') +
                                              quoted(index.data().toString()) + QStringLiteral(" of ")
                                        : QStringLiteral("beside the rows of ");
    announce(verb(int(press)) + row + LayoutFaults::describe(view) + QStringLiteral(" at ") + at(point) +
             held(modifiers));
    click(port, point, press, modifiers);
}

void RandomActor::clickTab(QTabBar& tabs, Press press) {
    std::vector<int> shown;
    // Only tabs a user can hit are kept: visible, enabled and at least partly inside the bar, so
    // tabs scrolled off its ends are left out.
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.isTabVisible(i) && tabs.isTabEnabled(i) && tabs.rect().intersects(tabs.tabRect(i))) shown.push_back(i);
    // With no such tab, the turn becomes a pause.
    if (shown.empty()) return wait();
    const int tab = oneOf(shown);
    // The rect is cut to the bar, so the centre of a partly hidden tab still lands on its shown
    // part.
    const QRect rect = tabs.tabRect(tab) & tabs.rect();
    announce(QStringLiteral("click tab ") + quoted(tabs.tabText(tab)) + QStringLiteral(" of ") +
             LayoutFaults::describe(tabs));
    // Tallied by the tab's text, so tabs with the same text in different bars count together.
    coverage_.pressed(QStringLiteral("tab “") + tabs.tabText(tab) + QStringLiteral("”"));
    click(tabs, rect.center(), press);
}

void RandomActor::chooseItem(QComboBox& combo) {
    // The click may delete the combo box, so after it the box is reached only through the guard.
    QPointer<QComboBox> guard = &combo;
    announce(QStringLiteral("open the list of ") + LayoutFaults::describe(combo));
    click(combo, pickPoint(combo), Press::once);
    QAbstractItemView* view = guard ? guard->view() : nullptr;
    // Goes on only when the click opened the list and the list is the popup in front; otherwise
    // the click alone was the gesture.
    if (!view || !view->isVisible() || QApplication::activePopupWidget() != view->window()) return;
    std::vector<int> rows;
    const QAbstractItemModel& model = *guard->model();
    const auto indexOf = [&](int row) { return model.index(row, guard->modelColumn(), guard->rootModelIndex()); };
    for (int row = 0; row < model.rowCount(guard->rootModelIndex()); ++row)
        if (model.flags(indexOf(row)) & Qt::ItemIsEnabled) rows.push_back(row);
    // When no row can be chosen, or one time in ten, the list is closed with Escape instead.
    if (rows.empty() || chance(0.1)) {
        announce(QStringLiteral("key Escape to close the list"));
        return key(*view, Qt::Key_Escape);
    }
    const int row = oneOf(rows);
    // A persistent index, so the target follows its row if the model changes while the keys go in.
    const QPersistentModelIndex index = indexOf(row);
    announce(QStringLiteral("choose ") + quoted(index.data().toString()) + QStringLiteral(" in the list"));
    // The pointer over the item, or the arrow keys to it when it is scrolled away; then Return.
    const QRect rect = view->visualRect(index);
    QPointer<QAbstractItemView> list = view;
    // The pointer hovers the item only when its centre is inside the viewport; either way, the
    // keys then set the current row.
    if (view->viewport()->rect().contains(rect.center())) moveTo(*view->viewport(), rect.center());
    // Allows at most one step more than there are enabled rows, so the loop ends even if the keys
    // stop moving the current row, the list closes or the index goes.
    for (int steps = int(rows.size()) + 1; list && index.isValid() && index != list->currentIndex() && steps > 0;
         --steps)
        key(*list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    // Return takes whatever row is current, which is the wanted one unless the steps ran out.
    if (list) key(*list, Qt::Key_Return);
}

// Walks one level per path part, and the first non-separator whose shown text equals the part
// decides, so a later item with the same text is never reached. For example, "File/Import/Scan
// Audio Folder…" finds File, then Import in its menu, then the item.
QAction* RandomActor::menuItemAt(const QList<QAction*>& items, const QStringList& path) {
    if (path.isEmpty()) return nullptr;
    for (QAction* action : items) {
        if (action->isSeparator() || shownText(*action) != path.front()) continue;
        if (path.size() == 1) return action;
        return action->menu() ? menuItemAt(action->menu()->actions(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

void RandomActor::openMenu(QMenuBar& bar, const QStringList& path) {
    // Only menus a user can open are kept: visible, enabled, having a menu, and given room in the
    // bar.
    std::vector<QAction*> menus;
    for (QAction* action : bar.actions())
        if (action->isVisible() && action->isEnabled() && action->menu() && !bar.actionGeometry(action).isEmpty())
            menus.push_back(action);
    // Without a path, any of these menus is chosen. With a path, only its first part is, and that
    // part must also be among them or the turn becomes a pause.
    QAction* chosen =
        path.isEmpty() ? (menus.empty() ? nullptr : oneOf(menus)) : menuItemAt(bar.actions(), path.mid(0, 1));
    if (!chosen || std::find(menus.begin(), menus.end(), chosen) == menus.end()) return wait();
    announce(QStringLiteral("open the menu ") + quoted(shownText(*chosen)));
    click(bar, bar.actionGeometry(chosen).center(), Press::once);
    // The rest of the path goes to the menu the click opened, if it opened one and that menu is
    // the popup in front.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) pickInMenu(*menu, path.mid(1));
}

void RandomActor::pickInMenu(QMenu& menu, const QStringList& path) {
    std::vector<QAction*> items;
    for (QAction* action : menu.actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator() &&
            menu.rect().intersects(menu.actionGeometry(action)))
            items.push_back(action);
    QAction* wanted = path.isEmpty() ? nullptr : menuItemAt(menu.actions(), path.mid(0, 1));
    // Escape is pressed when nothing can be picked, when a wanted item is not pickable, or on one
    // free pick in ten.
    if (items.empty() ||
        (path.isEmpty() ? chance(0.1) : std::find(items.begin(), items.end(), wanted) == items.end())) {
        announce(QStringLiteral("key Escape to close the menu"));
        return key(menu, Qt::Key_Escape);
    }
    QAction* item = wanted ? wanted : oneOf(items);
    const QPoint point = menu.actionGeometry(item).center();
    const QString name = quoted(shownText(*item));
    // A submenu is not clicked; the rest of the path goes on in it only if the Right key made it
    // the popup in front.
    if (QMenu* submenu = item->menu()) {
        // Over the item, the arrow key opens its menu at once.
        announce(QStringLiteral("open the menu ") + name);
        moveTo(menu, point);
        key(menu, Qt::Key_Right);
        if (QApplication::activePopupWidget() == submenu) pickInMenu(*submenu, path.mid(1));
        return;
    }
    announce(QStringLiteral("pick ") + name + QStringLiteral(" in the menu"));
    // Tallied by shown text. The pointer moves first so that the item is hovered when the click
    // arrives.
    coverage_.pressed(QStringLiteral("menu item “") + shownText(*item) + QStringLiteral("”"));
    moveTo(menu, point);
    click(menu, point, Press::once);
}

void RandomActor::typeInto(QWidget& field) {
    QPointer<QWidget> guard = &field;
    announce(QStringLiteral("click into field ") + LayoutFaults::describe(field));
    click(field, pickPoint(field), Press::once);
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Typing goes on only if the focus ended in the field or in one of its children. A click that
    // moved the focus elsewhere, or left no focus at all, ends the gesture.
    if (!guard || !focus || (focus != guard && !guard->isAncestorOf(focus))) return;
    const QString word = QString::fromUtf8(words[size_t(between(0, int(words.size()) - 1))]);
    // Four times in ten, Ctrl+A selects the text first, so the typed word replaces it.
    const bool over = chance(0.4);
    // A roll of 0 adds Return, 1 adds Tab, and 2 to 9 add nothing, so each key comes one time in
    // ten.
    const int end = between(0, 9);
    announce(QStringLiteral("type ") + quoted(word) + (over ? QStringLiteral(" over the text") : QString()) +
             (end == 0   ? QStringLiteral(", then Return")
              : end == 1 ? QStringLiteral(", then Tab")
                         : QString()));
    // Focus is checked before each letter and before the last key, because a typed key may delete
    // the focused widget.
    dispatch([&] {
        if (over) QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        for (const QChar letter : word) {
            if (!focus) return;
            // A letter without a key of its own comes as an input method sends it: text alone.
            if (letter.unicode() < 0x80)
                QTest::keyClicks(focus, QString(letter));
            else
                QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        }
        if (focus && end < 2) QTest::keyClick(focus, end == 0 ? Qt::Key_Return : Qt::Key_Tab);
    });
}

// ---- The rest of the hand --------------------------------------------------------------

void RandomActor::pressKey(QWidget& top) {
    // Picks uniformly over the 40 entries. Tab, Return and Down each appear twice, so each of them
    // comes 2 times in 40.
    const Key& pressed = keys[size_t(between(0, int(keys.size()) - 1))];
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the focused widget when it lies in this window, and to the window itself
    // otherwise.
    QWidget& receiver = focus && focus->window() == &top ? *focus : top;
    announce(QStringLiteral("key ") + QString::fromLatin1(pressed.name) + QStringLiteral(" to ") +
             LayoutFaults::describe(receiver));
    coverage_.pressed(QStringLiteral("key ") + QString::fromLatin1(pressed.name));
    key(receiver, pressed.key, pressed.modifiers);
}

void RandomActor::turnWheel(QWidget& top) {
    const std::vector<RandomControl> controls = RandomControls::of(top);
    // The wheel turns over the window itself three times in ten, or whenever the window has no
    // controls; otherwise it turns over a random control.
    QWidget& over = controls.empty() || chance(0.3) ? top : *oneOf(controls).widget;
    const QPoint inTop = over.mapTo(&top, pickPoint(over));
    // Turns one to three notches of 120 either way; for example, −2 gives −240.
    const int notches = chance(0.5) ? between(1, 3) : -between(1, 3);
    wheelAt(top, inTop, chance(0.8) ? QPoint(0, notches * 120) : QPoint(notches * 120, 0));
}

void RandomActor::wheelAt(QWidget& top, QPoint inTop, QPoint turn, const QString& why) {
    QPointer<QWidget> receiver = top.childAt(inTop) ? top.childAt(inTop) : &top;
    announce(QStringLiteral("wheel ") + at(turn) + QStringLiteral(" over ") + LayoutFaults::describe(*receiver) + why);
    dispatch([&] {
        // Handed up to the parents until one takes it, as the window system's wheel is.
        for (QWidget* under = receiver; under; under = under->parentWidget()) {
            // Each widget gets the point in its own coordinates, and the global point is derived
            // from that.
            const QPointF point = under->mapFrom(&top, inTop);
            QWheelEvent event(point, under->mapToGlobal(point), QPoint(), turn, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QPointer<QWidget> alive = under;
            QApplication::sendEvent(under, &event);
            // Stops once a widget accepts the event, once the event deletes the widget, or after a
            // window, so the event never climbs past the top.
            if (event.isAccepted() || !alive || under->isWindow()) break;
        }
    });
}

void RandomActor::drag(QWidget& top) {
    const std::vector<RandomControl> controls = RandomControls::of(top);
    // The drag starts from the window itself two times in ten, or whenever the window has no
    // controls.
    QWidget& from = controls.empty() || chance(0.2) ? top : *oneOf(controls).widget;
    const QPoint start = from.mapTo(&top, pickPoint(from));
    // The end lies anywhere inside the window, at least one pixel in from its left and top edges.
    const QPoint end(between(1, top.width() - 1), between(1, top.height() - 1));
    announce(QStringLiteral("drag from ") + LayoutFaults::describe(from) + QStringLiteral(" at ") + at(start) +
             QStringLiteral(" to ") + at(end));
    dragIn(top, start, end);
}

void RandomActor::dragIn(QWidget& top, QPoint start, QPoint end) {
    QPointer<QWindow> window = top.windowHandle();
    // QTest takes the point (0, 0) for the window's middle.
    if (start.isNull()) start = QPoint(1, 0);
    if (end.isNull()) end = QPoint(1, 0);
    dispatch([&] {
        // The drop's window and point are set before the press. The steps and the release go ahead
        // only while dropWindow_ stays set and the window still exists.
        dropWindow_ = window;
        dropPoint_ = end;
        QTest::mouseMove(window, start);
        if (window) QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        // Past the drag distance in the first step, as a hand moves.
        for (int step = 1; step <= 4 && window && dropWindow_; ++step)
            QTest::mouseMove(window, start + (end - start) * step / 4);
        if (window && dropWindow_) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    });
}

void RandomActor::resize(std::mt19937_64& random) {
    using Span = std::uniform_int_distribution<int>;
    // Width and height are each picked uniformly, from the main window's minimum up to 1920 and
    // 1080.
    const QSize size(Span(MainWindow::minimumWidth, 1920)(random), Span(MainWindow::minimumHeight, 1080)(random));
    announce(QStringLiteral("resize the main window to ") + QString::number(size.width()) + QChar(0x00D7) +
             QString::number(size.height()));
    dispatch([&] { window_.resize(size); });
}

void RandomActor::stepZoom(std::mt19937_64& random, bool out) {
    static const std::array<Key, 3> zoomKeys{{{Qt::Key_Equal, Qt::ControlModifier, "Ctrl+="},
                                              {Qt::Key_Minus, Qt::ControlModifier, "Ctrl+-"},
                                              {Qt::Key_0, Qt::ControlModifier, "Ctrl+0"}}};
    // A step that changes the zoom: away from either end, back to 1 now and then.
    const double zoom = app_.ui().zoom();
    // Index 0 zooms in, 1 zooms out and 2 resets. A reset comes with chance 0.2, but only when the
    // zoom is off its default; otherwise in and out are equally likely.
    size_t step = std::bernoulli_distribution(0.2)(random) && zoom != UIState::defaultZoom
                      ? 2
                      : size_t(std::uniform_int_distribution<int>(0, 1)(random));
    if (zoom >= UIState::maxZoom || out) step = 1;
    // This check comes last, so it wins: at the minimum zoom, even with out set, Ctrl+= is sent.
    if (zoom <= UIState::minZoom) step = 0;
    const Key& pressed = zoomKeys[step];
    announce(QStringLiteral("key ") + QString::fromLatin1(pressed.name) + QStringLiteral(" to the main window"));
    key(window_, pressed.key, pressed.modifiers);
}

void RandomActor::wait() {
    // A user's pause: what is timed (notices, delayed saves) goes on meanwhile.
    const int ms = between(50, 600);
    announce(QStringLiteral("wait ") + QString::number(ms) + QStringLiteral(" ms"));
    QTest::qWait(ms);
}

// ---- Input -----------------------------------------------------------------------------

void RandomActor::click(QWidget& widget, QPoint point, Press press, Qt::KeyboardModifiers modifiers) {
    // The point is mapped into the widget's window, where QTest sends the mouse events.
    QWidget* top = widget.window();
    QPointer<QWindow> window = top->windowHandle();
    // QTest takes the point (0, 0) for the window's middle.
    QPoint inWindow = widget.mapTo(top, point);
    if (inWindow.isNull()) inWindow = QPoint(1, 0);
    // Without a native window, nothing is sent and nothing is tallied.
    if (!window) return;
    // While an import, a scan or a backup runs the window is dimmed and takes the clicks
    // meant for the controls beneath (but for its Cancel): said in the report, as those
    // clicks reach nothing else.
    if (top == &window_ && !heldJobsUnderWay().isEmpty()) {
        // The tally asks whether the widget under the point is the overlay or lies inside it,
        // while not being its Cancel or inside that. A point on the window itself gives no widget,
        // so the click counts as not dimmed.
        const BusyOverlay& overlay = *window_.overlay();
        const QWidget* under = top->childAt(inWindow);
        const auto within = [under](const QWidget& area) { return under == &area || area.isAncestorOf(under); };
        coverage_.clickWhileJobsRan(under && within(overlay) && !within(*overlay.cancelButton()));
    }
    dispatch([&] {
        // The pointer moves there first so that hover state is in place. The move may destroy the
        // window, which is why the window is checked again.
        QTest::mouseMove(window, inWindow);
        if (!window) return;
        switch (press) {
            case Press::once:
                QTest::mouseClick(window, Qt::LeftButton, modifiers, inWindow);
                break;
            case Press::twice:
                QTest::mouseDClick(window, Qt::LeftButton, modifiers, inWindow);
                break;
            case Press::menu:
                QTest::mouseClick(window, Qt::RightButton, modifiers, inWindow);
                break;
        }
    });
}

void RandomActor::moveTo(QWidget& widget, QPoint point) {
    QWidget* top = widget.window();
    QPointer<QWindow> window = top->windowHandle();
    const QPoint inWindow = widget.mapTo(top, point);
    if (window) dispatch([&] { QTest::mouseMove(window, inWindow); });
}

void RandomActor::key(QWidget& receiver, Qt::Key pressed, Qt::KeyboardModifiers modifiers) {
    QPointer<QWidget> guard = &receiver;
    // The receiver may be gone by the time the dispatched work runs, so the guard is read inside
    // it.
    dispatch([&] {
        if (guard) QTest::keyClick(guard, pressed, modifiers);
    });
}

QPoint RandomActor::pickPoint(const QWidget& widget) {
    // A window uses its whole rect, and any other widget the bounding rect of its visible part.
    // For example, a 100×30 button whose bottom half is clipped gives y from 0 to 14.
    const QRect shown = widget.isWindow() ? widget.rect() : widget.visibleRegion().boundingRect();
    if (shown.isEmpty()) return {0, 0};
    return {between(shown.left(), shown.right()), between(shown.top(), shown.bottom())};
}
