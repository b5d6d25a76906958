/*
 * Finds the controls a user could act on in a top-level window and names them for the action log.
 * of() walks every descendant widget in tree order and keeps a widget only if it belongs to `top`
 * itself, canReach() finds part of it on screen, and it is not a part of a larger control.
 * kindOf() then classes each kept widget by its Qt type, or by its cursor and focus policy, and
 * drops any it cannot class. name() and kindName() give the words the log shows for a control and
 * its kind.
 */
#include "random_controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <optional>

namespace {

using Kind = RandomControl::Kind;

// Qt's own classes begin with Q, so a class whose name does not counts as the program's; QLabel
// fails this, a painted card class passes.
bool ofOurOwn(const QWidget& widget) {
    return !QString::fromLatin1(widget.metaObject()->className()).startsWith(QLatin1Char('Q'));
}

// Parts of a control that is picked as a whole: the insides of combo and spin boxes, and the
// viewport of a scroll area (a view's rows are picked through the view).
bool insideAWhole(const QWidget& widget, const QWidget& top) {
    // A scroll area's viewport is left out because its view is picked whole, as rows.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
        area && area->viewport() == &widget)
        return true;
    // The walk stops at `top`, so the editor inside a combo or spin box is skipped while the box
    // itself is kept.
    for (const QWidget* up = widget.parentWidget(); up && up != &top; up = up->parentWidget())
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up)) return true;
    return false;
}

std::optional<Kind> kindOf(const QWidget& widget) {
    if (qobject_cast<const QMenuBar*>(&widget)) return Kind::menus;
    if (qobject_cast<const QTabBar*>(&widget)) return Kind::tabs;
    if (qobject_cast<const QComboBox*>(&widget)) return Kind::choice;
    if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
        qobject_cast<const QPlainTextEdit*>(&widget))
        return Kind::field;
    // A read-only text area (help, logs) is read and its links clicked, not typed into.
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget))
        return text->isReadOnly() ? Kind::card : Kind::field;
    if (qobject_cast<const QAbstractSlider*>(&widget)) return Kind::slider;
    // QHeaderView derives from QAbstractItemView, so it must be tested first; otherwise headers
    // would be taken as rows.
    if (qobject_cast<const QHeaderView*>(&widget)) return Kind::card;
    if (qobject_cast<const QAbstractItemView*>(&widget)) return Kind::rows;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->isCheckable() ? Kind::toggle : Kind::button;
    // A pointing hand says "click me"; so does a painted widget of ours that takes focus on a click.
    if (widget.testAttribute(Qt::WA_SetCursor) && widget.cursor().shape() == Qt::PointingHandCursor) return Kind::card;
    // Only widgets with no child widgets qualify, so containers of ours are never picked whole.
    if (ofOurOwn(widget) && (widget.focusPolicy() & Qt::ClickFocus) &&
        widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        return Kind::card;
    return std::nullopt;
}

}  // namespace

namespace RandomControls {

bool canReach(const QWidget& widget, const QWidget& top) {
    if (!widget.isVisible() || !widget.isEnabled() || widget.isWindow()) return false;
    const QRegion shown = widget.visibleRegion();
    if (shown.isEmpty()) return false;
    // The bounding rectangle of the visible part, mapped into `top`'s coordinates, must overlap
    // the window's own rectangle.
    const QRect inTop(widget.mapTo(&top, shown.boundingRect().topLeft()), shown.boundingRect().size());
    return top.rect().intersects(inTop);
}

std::vector<RandomControl> of(QWidget& top) {
    std::vector<RandomControl> controls;
    for (QWidget* widget : top.findChildren<QWidget*>()) {
        // findChildren also reaches widgets of child windows such as popups; the window() test
        // leaves those for when they are in front.
        if (widget->window() != &top || !canReach(*widget, top) || insideAWhole(*widget, top)) continue;
        if (const std::optional<Kind> kind = kindOf(*widget)) controls.push_back({widget, *kind});
    }
    return controls;
}

QString name(const QWidget& widget) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) text = button->text();
    if (text.isEmpty()) text = widget.accessibleName();
    if (text.isEmpty()) text = widget.toolTip();
    // Newlines are flattened so that each log entry stays on one line.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                          : QStringLiteral("“") + text + QStringLiteral("”");
}

QString kindName(RandomControl::Kind kind) {
    switch (kind) {
        case Kind::button:
            return QStringLiteral("button");
        case Kind::toggle:
            return QStringLiteral("toggle");
        case Kind::card:
            return QStringLiteral("card");
        case Kind::rows:
            return QStringLiteral("rows");
        case Kind::tabs:
            return QStringLiteral("tabs");
        case Kind::choice:
            return QStringLiteral("choice");
        case Kind::field:
            return QStringLiteral("field");
        case Kind::slider:
            return QStringLiteral("slider");
        case Kind::menus:
            return QStringLiteral("menus");
    }
    return {};
}

}  // namespace RandomControls
