/*
 * Builds the Appearance page of the settings: a grid of theme swatches and a zoom row, both
 * writing into a UIState and following it back. Each ThemeSwatch paints a miniature of its theme
 * (gradient backdrop, soft glow, a row of bars) above its name and tagline, gives its height for a
 * width, and emits chosen when a left click is released inside it; the pane passes that id to
 * UIState::setThemeID. The zoom slider sets UIState's zoom in 5 % steps, and follow() copies the
 * zoom back into the slider with its signals blocked, so the two never feed each other.
 * applyMetrics() re-sizes fonts and spacings for the current zoom and then runs follow().
 */
#include "app/appearance_pane.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/settings_parts.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

// Height of the swatch's preview in unzoomed units; z() scales it to the current zoom.
constexpr double kPreviewHeight = 70;
constexpr int kBars = 14;

}  // namespace

// ---- ThemeSwatch ----

ThemeSwatch::ThemeSwatch(const Theme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme), themed_(this, [this] { updateGeometry(); }) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(theme_.name);
}

bool ThemeSwatch::selected() const { return themed_.ui().themeID() == theme_.id; }

// Bar heights run from 8 to 34 unzoomed units: i = 0 gives 8, i = 2 gives 8 + 26·|sin 1.6| ≈ 34.
double ThemeSwatch::barHeight(int i) { return 8 + 26 * std::fabs(std::sin(0.8 * i)); }

// The tagline is wrapped in the given width (at least 1) inside a very tall box, then capped at
// two lines of spacing, so a long tagline never makes a swatch taller than two lines.
double ThemeSwatch::taglineHeight(int width) const {
    const QFontMetricsF metrics(themed_.ui().font(10));
    const QRectF bound = metrics.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), Qt::TextWordWrap, theme_.tagline);
    return std::min(bound.height(), metrics.lineSpacing() * 2);
}

// Adds the same parts paintEvent lays out: preview, two 6-unit gaps, the name line and the capped
// tagline.
int ThemeSwatch::heightForWidth(int width) const {
    const QFontMetricsF name(themed_.ui().font(12, kit::Weight::semibold));
    return int(std::ceil(themed_.z(kPreviewHeight) + themed_.z(6) * 2 + name.height() + taglineHeight(width)));
}

QSize ThemeSwatch::sizeHint() const { return QSize(themed_.zi(130), heightForWidth(themed_.zi(130))); }

// Only 10 pixels wide at minimum, but its height is the one a 100-unit width needs, so a narrow
// grid column never makes the swatch too short for its text.
QSize ThemeSwatch::minimumSizeHint() const { return QSize(10, heightForWidth(themed_.zi(100))); }

void ThemeSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = selected();
    // Hovering enlarges the whole swatch by 3 %; the translate, scale, translate sequence keeps
    // its centre fixed.
    const double scale = hover_ ? 1.03 : 1.0;
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);

    const double radius = themed_.z(10);
    const QRectF preview(0, 0, width(), themed_.z(kPreviewHeight));
    if (on) {
        QColor glow = theme_.glow;
        glow.setAlphaF(0.7);
        kit::paint::glassShadow(p, preview, radius, true, theme_);
    }
    QPainterPath clip;
    clip.addRoundedRect(preview, radius, radius);
    // The save/restore pair limits the rounded clip to the backdrop, glow and bars; the border and
    // text drawn afterwards are not clipped.
    p.save();
    p.setClipPath(clip);
    QLinearGradient fill(preview.topLeft(), preview.bottomRight());
    fill.setColorAt(0, theme_.bgTop);
    fill.setColorAt(1, theme_.bgBottom);
    p.fillRect(preview, fill);
    // The glow: a soft circle up and to the left of the centre.
    const double d = themed_.z(60);
    const QPointF glowCentre = preview.center() + QPointF(-themed_.z(30), -themed_.z(10));
    // At zoom 1 the glow's radius is 60 / 2 + 18 = 48 pixels.
    QRadialGradient light(glowCentre, d / 2 + 18);
    QColor glow = theme_.glow;
    glow.setAlphaF(0.5);
    light.setColorAt(0, glow);
    glow.setAlphaF(0);
    light.setColorAt(1, glow);
    p.fillRect(preview, light);
    // The bars, centred.
    const double barWidth = themed_.z(3), gap = 2;
    const double total = kBars * barWidth + (kBars - 1) * gap;
    double x = preview.center().x() - total / 2;
    for (int i = 0; i < kBars; ++i) {
        const double h = themed_.z(barHeight(i));
        const QRectF bar(x, preview.center().y() - h / 2, barWidth, h);
        QLinearGradient ink(bar.bottomLeft(), bar.topLeft());
        ink.setColorAt(0, theme_.accent);
        ink.setColorAt(1, theme_.accent2);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
        x += barWidth + gap;
    }
    p.restore();
    // The border is inset by half its pen width (1.25 for 2.5, 0.5 for 1) so the stroke stays
    // inside the preview's rectangle.
    if (on)
        p.setPen(QPen(theme_.accent, 2.5));
    else
        p.setPen(QPen(QColor(255, 255, 255, int(0.15 * 255)), 1));
    p.setBrush(Qt::NoBrush);
    const double inset = on ? 1.25 : 0.5;
    p.drawRoundedRect(preview.adjusted(inset, inset, -inset, -inset), radius, radius);

    // Name (with the check mark) and tagline.
    const QFont nameFont = themed_.ui().font(12, kit::Weight::semibold);
    const QFontMetricsF nameMetrics(nameFont);
    const double nameTop = preview.bottom() + themed_.z(6);
    p.setFont(nameFont);
    p.setPen(themed_.theme().text);
    const double nameWidth = nameMetrics.horizontalAdvance(theme_.name);
    p.drawText(QRectF(0, nameTop, width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, theme_.name);
    // The check mark sits 4 units right of the measured name, 85 % of the line's height, centred
    // on it.
    if (on) {
        const double icon = nameMetrics.height() * 0.85;
        kit::icons::draw(p, QRectF(nameWidth + themed_.z(4), nameTop + (nameMetrics.height() - icon) / 2, icon, icon),
                         QStringLiteral("checkmark.circle.fill"), theme_.accent);
    }
    const QFont taglineFont = themed_.ui().font(10);
    p.setFont(taglineFont);
    p.setPen(themed_.theme().text2);
    const double taglineTop = nameTop + nameMetrics.height() + themed_.z(6);
    p.drawText(QRectF(0, taglineTop, width(), taglineHeight(width())), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               theme_.tagline);
}

void ThemeSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // Acting only on a release inside the swatch lets a press that is dragged away cancel the
    // choice.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit chosen(theme_.id);
}

void ThemeSwatch::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void ThemeSwatch::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

// ---- AppearancePane ----

AppearancePane::AppearancePane(UIState& ui, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      themed_(
          this, [this] { applyMetrics(); }, [this] { follow(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsHeading(QStringLiteral("Theme"), this));
    // Four columns: theme number index goes to row index / 4, column index % 4, so index 5 lands
    // in row 1, column 1.
    auto* grid = grid_ = new QGridLayout;
    int index = 0;
    for (const Theme& theme : Theme::all()) {
        auto* swatch = new ThemeSwatch(theme, this);
        connect(swatch, &ThemeSwatch::chosen, this, [this](const QString& id) { ui_.setThemeID(id); });
        grid->addWidget(swatch, index / 4, index % 4);
        swatches_.append(swatch);
        ++index;
    }
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addWidget(new SettingsHeading(QStringLiteral("Zoom"), this));

    auto* row = new QHBoxLayout;
    minLabel_ = new QLabel(QStringLiteral("85%"), this);
    slider_ = new QSlider(Qt::Horizontal, this);
    // The slider counts in percent, from the UIState limits multiplied by 100.
    slider_->setRange(int(std::lround(UIState::minZoom * 100)), int(std::lround(UIState::maxZoom * 100)));
    slider_->setSingleStep(5);
    slider_->setPageStep(5);
    slider_->setAccessibleName(QStringLiteral("Zoom"));
    maxLabel_ = new QLabel(QStringLiteral("200%"), this);
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reset_ = new NeonButton(QStringLiteral("Reset"), this, false);
    row->addWidget(minLabel_);
    row->addWidget(slider_, 1);
    row->addWidget(maxLabel_);
    row->addWidget(zoomLabel_);
    row->addWidget(reset_);
    column->addLayout(row);
    column->addWidget(new SettingsHelp(
        QStringLiteral("Zoom scales the whole interface — text, rows, spacing and controls. Shortcuts: Ctrl++ zoom in, "
                       "Ctrl+- zoom out, Ctrl+0 actual size."),
        this));
    column->addStretch(1);

    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // Steps of 5 %: a drag lands on the nearest one.
        const int stepped = int(std::lround(value / 5.0)) * 5;
        if (std::lround(ui_.zoom() * 100) != stepped) ui_.setZoom(stepped / 100.0);
    });
    connect(reset_, &QAbstractButton::clicked, this, [this] { ui_.actualSize(); });
    // Every swatch is repainted when the theme changes, so the outline and check mark move to the
    // new choice.
    connect(&ui_, &UIState::themeChanged, this, [this] {
        for (ThemeSwatch* swatch : swatches_) swatch->update();
    });
    applyMetrics();
    follow();
}

void AppearancePane::follow() {
    const int value = int(std::lround(ui_.zoom() * 100));
    // The slider is written only when it differs, and with its signals blocked, so valueChanged
    // does not call setZoom again.
    if (slider_->value() != value) {
        const QSignalBlocker block(slider_);
        slider_->setValue(value);
    }
    zoomLabel_->setText(ui_.zoomLabel());
    const Theme& theme = ui_.theme();
    kit::setTextColor(minLabel_, theme.text2);
    kit::setTextColor(maxLabel_, theme.text2);
    kit::setTextColor(zoomLabel_, theme.text);
}

void AppearancePane::applyMetrics() {
    // The pane's layout is the QVBoxLayout made in the constructor, so this cast holds.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setSpacing(themed_.zi(18));
    grid_->setVerticalSpacing(themed_.zi(12));
    minLabel_->setFont(ui_.font(11));
    maxLabel_->setFont(ui_.font(11));
    zoomLabel_->setFont(ui_.font(13, kit::Weight::bold));
    // A fixed, zoomed width keeps the row from shifting as the percentage text changes length.
    zoomLabel_->setFixedWidth(themed_.zi(52));
    follow();
}
