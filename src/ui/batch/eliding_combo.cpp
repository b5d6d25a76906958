/*
 * Paints the combo box as the style does, except that the label is elided to fit the edit field.
 * Tooltip events show the full text only while it is cut.
 */
#include "ui/batch/eliding_combo.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

ElidingCombo::ElidingCombo(QWidget* parent) : QComboBox(parent) {}

// Asks the style for the edit-field rectangle, the room left of the arrow where the label goes.
QRect ElidingCombo::textRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString ElidingCombo::shownText() const {
    // The style draws the label one pixel in from each side of the field.
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, std::max(0, textRect().width() - 2));
}

void ElidingCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Frame and arrow first; the label is drawn separately so its text can be swapped for the
    // elided one. For example, a 120-pixel field elides the text to 118 pixels.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool ElidingCombo::event(QEvent* event) {
    // Every other event keeps QComboBox's handling.
    if (event->type() != QEvent::ToolTip) return QComboBox::event(event);
    if (const QString shown = shownText(); shown != currentText())
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), currentText(), this);
    else
        QToolTip::hideText();
    // True either way, so no tooltip set with setToolTip ever appears on top of this one.
    return true;
}
