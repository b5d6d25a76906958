#include "ui/registration/step_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/registration/prep_widgets.h"

StepBadge::StepBadge(int number, QWidget* parent) : QWidget(parent), number_(number), themed_(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StepBadge::sizeHint() const { return QSize(themed_.zi(26), themed_.zi(26)); }

void StepBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle uses the shorter side and is centred, so a stretched badge still draws round: a
    // 30×26 badge gets a 26-wide circle, offset 2 from the left.
    const double side = std::min(width(), height());
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(themed_.theme().accentGradient(circle));
    p.drawEllipse(circle);
    p.setFont(themed_.ui().font(15, kit::Weight::heavy));
    p.setPen(QColor(0, 0, 0, int(0.85 * 255)));
    p.drawText(circle, Qt::AlignCenter, QString::number(number_));
}

StepCard::StepCard(int number, const QString& title, const QString& subtitle, QWidget* content, QWidget* parent)
    : GlassPanel(parent, 16, false),
      badge_(new StepBadge(number)),
      title_(new prep::TextLabel(title, {.size = 15, .weight = kit::Weight::bold})),
      subtitle_(new prep::TextLabel(subtitle, {.size = 11, .tone = prep::Tone::text2})),
      content_(content),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(1);  // unscaled
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    heading->addWidget(badge_, 0, Qt::AlignTop);
    heading->addLayout(titles, 1);
    column_->addLayout(heading);
    column_->addWidget(content_);
    applyMetrics();
}

QString StepCard::title() const { return title_->text(); }
QString StepCard::subtitle() const { return subtitle_->text(); }
void StepCard::setSubtitle(const QString& subtitle) { subtitle_->showText(subtitle); }

void StepCard::applyMetrics() {
    column_->setContentsMargins(themed_.ui().pad(14));
    column_->setSpacing(themed_.zi(10));
    // The heading row is read back as column_'s first item, so it must be added before the
    // content.
    static_cast<QHBoxLayout*>(column_->itemAt(0)->layout())->setSpacing(themed_.zi(10));
}
