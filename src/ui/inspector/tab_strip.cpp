#include "ui/inspector/tab_strip.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/core/section_info.h"
#include "app/core/song_selection.h"
#include "ui/kit/icons.h"

// ---- TabButton -----------------------------------------------------------------------

TabButton::TabButton(DetailTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab), themed_(this) {
    setText(detailTabTitle(tab));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TabButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    updateGeometry();
    update();
}

QFont TabButton::labelFont() const {
    return themed_.ui().font(11, selected_ ? kit::Weight::semibold : kit::Weight::regular);
}

QSize TabButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const double icon = metrics.height();
    const double width = themed_.z(9) * 2 + icon + themed_.z(4) + metrics.horizontalAdvance(text());
    const double height = themed_.z(5) * 2 + metrics.height();
    // Room for the selected tab's glow.
    return QSize(int(std::ceil(width)) + 8, int(std::ceil(height)) + 8);
}

void TabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const QRectF capsule = QRectF(rect()).adjusted(4, 4, -4, -4);
    const double radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    const QColor ink = selected_ ? QColor::fromRgbF(0, 0, 0, 0.85f) : theme.text2;
    if (selected_) {
        QColor glow = theme.glow;
        glow.setAlphaF(0.5f);
        p.save();
        p.setPen(QPen(glow, 3));
        p.setBrush(Qt::NoBrush);
        p.setOpacity(0.6);
        p.drawPath(path);
        p.restore();
        p.fillPath(path, theme.accentGradient(capsule));
    } else {
        p.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.05f));
    }
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double icon = metrics.height();
    double x = capsule.left() + themed_.z(9);
    kit::icons::draw(p, QRectF(x, capsule.center().y() - icon / 2, icon, icon), SectionInfo::icon(tab_), ink);
    x += icon + themed_.z(4);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text());
}

// ---- TabStrip ------------------------------------------------------------------------

TabStrip::TabStrip(InspectorTabState& tabs, QWidget* parent)
    : QScrollArea(parent), tabs_(tabs), row_(new QWidget), themed_(this, [this] { applyMetrics(); }) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row_);
    layout->setContentsMargins(0, 0, 0, 0);
    for (DetailTab tab : kAllDetailTabs) {
        auto* button = new TabButton(tab, row_);
        layout->addWidget(button);
        buttons_ << button;
        connect(button, &QAbstractButton::clicked, this, [this, tab] { tabs_.setTab(tab); });
    }
    setWidget(row_);
    row_->setAutoFillBackground(false);  // after setWidget(), which switches it on
    connect(&tabs_, &InspectorTabState::tabChanged, this, &TabStrip::follow);
    follow();
    applyMetrics();
}

TabButton* TabStrip::button(DetailTab tab) const {
    for (TabButton* b : buttons_)
        if (b->tab() == tab) return b;
    return nullptr;
}

void TabStrip::follow() {
    for (TabButton* b : buttons_) b->setSelected(b->tab() == tabs_.tab());
    row_->adjustSize();
    if (TabButton* current = button(tabs_.tab())) ensureWidgetVisible(current, 0, 0);
}

void TabStrip::applyMetrics() {
    // The buttons carry 4 pixels of glow room on each side; the design's gap is 4 points.
    row_->layout()->setSpacing(std::max(0, themed_.zi(4) - 8));
    row_->adjustSize();
    updateGeometry();
}

QSize TabStrip::sizeHint() const { return QSize(row_->sizeHint().width(), row_->sizeHint().height()); }

QSize TabStrip::minimumSizeHint() const { return QSize(0, row_->sizeHint().height()); }
