/*
 * Draws a multi-line editor inside a painted rounded well. The child QPlainTextEdit is made fully
 * transparent so only the well from paintEvent shows; its font, margins and minimum height follow
 * the zoom through themed_, and setPending switches the border colour.
 */
#include "ui/kit/text_well.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

TextWell::TextWell(Style style, QWidget* parent)
    : QWidget(parent), edit_(new QPlainTextEdit(this)), style_(style), themed_(this, [this] { applyMetrics(); }) {
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setBackgroundVisible(false);
    edit_->viewport()->setAutoFillBackground(false);
    // The Base colour is set to transparent and the viewport's own fill is off, so the translucent
    // fill painted underneath stays visible through the editor.
    QPalette clear = edit_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(clear);
    edit_->setTabChangesFocus(style_.tabChangesFocus);
    auto* box = new QVBoxLayout(this);
    box->addWidget(edit_);
    setSizePolicy(QSizePolicy::Expanding, style_.grows ? QSizePolicy::Expanding : QSizePolicy::Minimum);
    applyMetrics();
}

void TextWell::applyMetrics() {
    edit_->setFont(themed_.ui().font(style_.fontSize));
    layout()->setContentsMargins(themed_.ui().pad(style_.padding));
    setMinimumHeight(themed_.zi(style_.minimumHeight));
}

QSize TextWell::sizeHint() const {
    if (style_.grows) return QWidget::sizeHint();
    return QSize(QWidget::sizeHint().width(), minimumHeight());
}

void TextWell::setPending(bool pending) {
    if (pending == pending_) return;
    pending_ = pending;
    update();
}

void TextWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = themed_.z(style_.radius);
    QPainterPath path;
    // The rectangle is inset by half a pixel so the one-pixel border falls on pixel centres inside
    // the widget instead of being clipped at its edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.28f));
    p.setPen(QPen(pending_ ? Theme::warn() : themed_.theme().stroke, 1));
    p.drawPath(path);
}
