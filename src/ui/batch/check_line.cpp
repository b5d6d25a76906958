/*
 * Puts a text-less check box beside a wrapping label, and one event filter on both children keeps
 * them acting as one control. The label's colour and enabled state follow the box, and a left
 * click on the label clicks the box.
 */
#include "ui/batch/check_line.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "ui/kit/form_parts.h"

CheckLine::CheckLine(const QString& text, QWidget* parent)
    : QWidget(parent),
      box_(new QCheckBox(this)),
      label_(new NoteLabel(text, 12, this, kit::Weight::regular, [](const Theme& t) { return t.text; })) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The box shows no text of its own, so the label's text becomes its accessible name.
    box_->setAccessibleName(text);
    // Top-aligned so the box stays beside the label's first line when the text wraps.
    row->addWidget(box_, 0, Qt::AlignTop);
    label_->setWordWrap(true);
    label_->setCursor(Qt::PointingHandCursor);
    row->addWidget(label_, 1);
    // Both children report to eventFilter: the box for enabled changes, the label for mouse
    // releases.
    box_->installEventFilter(this);
    label_->installEventFilter(this);
}

bool CheckLine::eventFilter(QObject* watched, QEvent* event) {
    // EnabledChange reaches the filter whenever the box's enabled state changes, including through
    // its parent, so the label never lags behind it.
    if (watched == box_ && event->type() == QEvent::EnabledChange) {
        // Faded like the box's own mark (the palette holds one colour for every state).
        const bool enabled = box_->isEnabled();
        label_->setEnabled(enabled);
        label_->setColor([enabled](const Theme& t) {
            QColor color = t.text;
            if (!enabled) color.setAlphaF(0.45f);
            return color;
        });
    }
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release inside the label's rectangle counts, so a press dragged off the
        // label does nothing, and a disabled box is never clicked.
        if (mouse->button() == Qt::LeftButton && box_->isEnabled() &&
            label_->rect().contains(mouse->position().toPoint())) {
            box_->setFocus(Qt::MouseFocusReason);
            box_->click();
            // Consumed so the label does not handle the release as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
