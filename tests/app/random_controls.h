#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

// A control of a window as a user sees it: something to press, pick from or type into.
struct RandomControl {
    enum class Kind {
        button,  // a push or tool button
        toggle,  // a check box, radio button or other checkable button
        card,    // a painted control: a card, swatch, segment or text a click acts on
        rows,    // a list, table or tree: its rows
        tabs,    // a tab bar: its tabs
        choice,  // a combo box: its items
        field,   // a text field, text area or spin box: typed into
        slider,  // a slider or scroll bar
        menus,   // the menu bar: its menus and their items
    };

    QPointer<QWidget> widget;
    Kind kind = Kind::button;
};

namespace RandomControls {

// The controls of the top-level window `top` that a user can reach now: visible (at least
// in part, inside the window), enabled, in the order of the widget tree. An item view
// counts once (its rows are picked when it is acted on), and so does every other control
// made of parts (a combo box, a spin box, a tab bar, the menu bar).
std::vector<RandomControl> of(QWidget& top);

// Whether a user can reach `widget` in the window `top` now: visible (at least in part,
// inside the window) and enabled.
bool canReach(const QWidget& widget, const QWidget& top);

// A control as a user names it, quoted: its text, else its accessible name or tool tip
// (“Batch Edit help”); else its class, unquoted.
QString name(const QWidget& widget);

// "button", "toggle", … as the action log says.
QString kindName(RandomControl::Kind kind);

}  // namespace RandomControls
