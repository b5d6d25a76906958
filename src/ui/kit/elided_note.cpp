/*
 * Keeps the whole text in full_ and shows an elided copy as the label's text. That copy is
 * recomputed whenever the text, the width or the font changes. sizeHint asks for the whole text so
 * layouts give it room when they can, while minimumSizeHint lets them squeeze it down to a few
 * letters.
 */
#include "ui/kit/elided_note.h"

#include <QEvent>
#include <QFontMetrics>

ElidedNote::ElidedNote(double size, QWidget* parent, kit::Weight weight, Color color)
    : NoteLabel(QString(), size, parent, weight, std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedNote::setFullText(const QString& text) {
    // The same text returns early, so it causes no relayout.
    if (text == full_) return;
    full_ = text;
    updateGeometry();
    elide();
}

QSize ElidedNote::sizeHint() const {
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(full_) + m.left() + m.right() + 1,
                 fontMetrics().height() + m.top() + m.bottom());
}

QSize ElidedNote::minimumSizeHint() const {
    const QSize whole = sizeHint();
    return QSize(std::min(whole.width(), fontMetrics().horizontalAdvance(QStringLiteral("Mmm…"))), whole.height());
}

void ElidedNote::resizeEvent(QResizeEvent* event) {
    NoteLabel::resizeEvent(event);
    elide();
}

void ElidedNote::changeEvent(QEvent* event) {
    NoteLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedNote::elide() {
    const QMargins m = contentsMargins();
    const int room = width() - m.left() - m.right();
    // max(0) covers margins wider than the widget, which would give a negative room.
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, room));
    if (shown != text()) setText(shown);
    // The tooltip is set only while the text is cut, and cleared once it fits again.
    setToolTip(shown == full_ ? QString() : full_);
}
