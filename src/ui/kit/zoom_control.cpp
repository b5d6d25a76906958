/*
 * Builds a fixed-size capsule of three unzoomed buttons wired to the zoom slots of the UIState the
 * themed helper gives. The buttons hold no zoom logic themselves. Whenever the helper calls back,
 * refresh() rewrites the middle label and enables or disables the outer buttons from the current
 * zoom. paintEvent() draws the translucent capsule with an accent border.
 */
#include "ui/kit/zoom_control.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <cmath>

#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"

namespace {

// The control is not zoomed: 12-point medium text, 8 × 3 padding, spacing 2.
QFont controlFont() { return kit::fonts::font(12, kit::Weight::medium); }

// Native text gives the tooltips the platform's own shortcut notation.
QString shortcutText(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

// A borderless button of the control: a symbol or a text, unzoomed.
class ZoomButton : public QAbstractButton {
public:
    // Tab focus only, so clicking a button does not take keyboard focus.
    ZoomButton(QString symbol, QWidget* parent) : QAbstractButton(parent), symbol_(std::move(symbol)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(controlFont());
        // A symbol button is a fixed 16 points wide and one text line tall.
        if (!symbol_.isEmpty()) return QSize(16, int(std::ceil(fm.height())));
        // The label keeps at least 40 points, so the row does not jump between 85% and 100%.
        return QSize(std::max(40, int(std::ceil(fm.horizontalAdvance(text())))), int(std::ceil(fm.height())));
    }
    // The minimum equals the hint, so the layout never squeezes a button below its content.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Colours come from the shared state's theme, not from the control's themed helper.
        const Theme& t = UIState::shared().theme();
        if (!isEnabled()) p.setOpacity(0.35);
        // A pressed button takes the accent colour; a disabled one is drawn at 35% opacity on top
        // of that.
        const QColor c = isDown() ? t.accent : t.text;
        if (!symbol_.isEmpty()) {
            kit::icons::draw(p, QRectF(rect()).adjusted(1, 1, -1, -1), symbol_, c);
        } else {
            p.setFont(controlFont());
            p.setPen(c);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        }
    }

private:
    QString symbol_;
};

}  // namespace

ZoomControl::ZoomControl(QWidget* parent)
    : QWidget(parent),
      out_(new ZoomButton(QStringLiteral("minus.magnifyingglass"), this)),
      actual_(new ZoomButton({}, this)),
      in_(new ZoomButton(QStringLiteral("plus.magnifyingglass"), this)),
      themed_(this, [this] { refresh(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(2);
    row->addWidget(out_, 0, Qt::AlignVCenter);
    row->addWidget(actual_, 0, Qt::AlignVCenter);
    row->addWidget(in_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    out_->setToolTip(tr("Zoom Out (%1)").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Minus))));
    actual_->setToolTip(tr("Actual Size (%1)").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_0))));
    in_->setToolTip(tr("Zoom In (%1)").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Plus))));
    UIState& ui = themed_.ui();
    connect(out_, &QAbstractButton::clicked, &ui, &UIState::zoomOut);
    connect(actual_, &QAbstractButton::clicked, &ui, &UIState::actualSize);
    connect(in_, &QAbstractButton::clicked, &ui, &UIState::zoomIn);
    refresh();
}

void ZoomControl::refresh() {
    const UIState& ui = themed_.ui();
    actual_->setText(ui.zoomLabel());
    // The label's width follows its text; a wider text such as "200%" can exceed the 40-point
    // floor, so the layout must ask for a new size hint.
    actual_->updateGeometry();
    // At exactly minZoom or maxZoom the matching button is disabled, which matches where zoomOut()
    // and zoomIn() clamp.
    out_->setEnabled(ui.zoom() > UIState::minZoom);
    in_->setEnabled(ui.zoom() < UIState::maxZoom);
}

void ZoomControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 0.4 so the 0.8-wide border stroke stays inside the widget; a radius of half the
    // height gives round ends.
    const QRectF r = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    const double radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    // A faint white fill is drawn first, then the accent outline at 30% alpha over it.
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.07f));
    p.drawRoundedRect(r, radius, radius);
    QColor border = themed_.theme().accent;
    border.setAlphaF(0.3f);
    p.setPen(QPen(border, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
}
