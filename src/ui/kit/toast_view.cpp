#include "ui/kit/toast_view.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

#include "ui/kit/buttons.h"
#include "ui/kit/paint.h"
#include "ui/kit/symbol_view.h"

ToastView::ToastView(const Toast& toast, QWidget* parent)
    : GlassPanel(parent, 30, true),
      toast_(toast),
      icon_(new SymbolView(mark(toast), 18,
                           toast.isError       ? Theme::danger()
                           : toast.provisional ? Theme::warn()
                                               : Theme::ok(),
                           this)),
      message_(new QLabel(this)),
      close_(new IconButton(QStringLiteral("xmark"), {}, this)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    auto* row = new QHBoxLayout(this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(message_, 1, Qt::AlignVCenter);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    if (toast.canUndo) {
        undo_ = new NeonButton(tr("Undo"), this, true);
        row->addWidget(undo_, 0, Qt::AlignVCenter);
        connect(undo_, &QAbstractButton::clicked, this, &ToastView::undoRequested);
    }
    row->addWidget(close_, 0, Qt::AlignVCenter);
    connect(close_, &QAbstractButton::clicked, this, &ToastView::closeRequested);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    applyMetrics();
    applyTheme();
}

QString ToastView::shownMessage() const { return message_->text(); }

QString ToastView::mark(const Toast& toast) {
    if (toast.isError) return QStringLiteral("exclamationmark.triangle.fill");
    // What holds only for now: a clock, not the tick of something done for good.
    if (toast.provisional) return QStringLiteral("clock");
    return QStringLiteral("checkmark.circle.fill");
}

bool ToastView::carriesCause(const QString& message) {
    static const QRegularExpression afterFirstClause(QStringLiteral("; \\S| — \\S|[.!?] \\S"));
    return message.contains(afterFirstClause);
}

void ToastView::setAvailableWidth(int width) {
    if (width == available_) return;
    available_ = width;
    applyMetrics();
}

void ToastView::applyMetrics() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(themed_.ui().pad(16, 10, 16, 10));
    row->setSpacing(themed_.zi(10));
    message_->setFont(themed_.ui().font(12.5, kit::Weight::medium));
    int widest = themed_.zi(520);
    if (available_ > 0) {
        // Everything on the row but the message, so that the row never overflows its host.
        const QMargins margins = row->contentsMargins();
        int others = margins.left() + margins.right() + icon_->sizeHint().width() + close_->sizeHint().width() +
                     row->spacing() * (undo_ ? 3 : 2);
        if (undo_) others += undo_->sizeHint().width();
        widest = std::max(themed_.zi(80), std::min(widest, available_ - others));
    }
    message_->setMaximumWidth(widest);
    // A wrapping label would shrink to a narrow column; it keeps the width its text
    // needs, up to the maximum, and wraps only beyond it.
    message_->setMinimumWidth(
        std::min(int(std::ceil(QFontMetricsF(message_->font()).horizontalAdvance(toast_.message))) + 2,
                 message_->maximumWidth()));
    elide();
}

void ToastView::applyTheme() { kit::setTextColor(message_, themed_.theme().text); }

void ToastView::elide() {
    const int width = message_->maximumWidth();
    // An error, or a notice with a cause, is shown whole: that is what the user acts on.
    const bool whole = toast_.isError || carriesCause(toast_.message);
    message_->setText(kit::paint::wrapped(toast_.message, message_->font(), width, whole ? 0 : 2));
}
