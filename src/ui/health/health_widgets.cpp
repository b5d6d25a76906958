/*
 * Shared helpers for the health screens: a severity-to-colour mapping, label and link factories, a
 * song opener that first checks the song still exists, and two clickable widgets. ClickPanel and
 * MarkTile emit clicked only for a left-button release inside their own rectangle, so a press
 * dragged off the widget does nothing. MarkTile paints its optional mark on top of the base tile's
 * own painting.
 */
#include "ui/health/health_widgets.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/toast_board.h"
#include "model/catalog_index.h"
#include "store/catalog_store.h"
#include "ui/kit/form_parts.h"

namespace HealthWidgets {

QColor severityColor(HealthIssue::Severity severity, const Theme& theme) {
    switch (severity) {
        case HealthIssue::Severity::info:
            return theme.accent2;
        case HealthIssue::Severity::warning:
            return Theme::warn();
        case HealthIssue::Severity::critical:
            return Theme::danger();
    }
    // Reached only if severity holds a value outside the three enumerators; it then falls back to
    // the info colour.
    return theme.accent2;
}

QLabel* label(const QString& text, double size, kit::Weight weight, std::function<QColor(const Theme&)> color) {
    return new NoteLabel(text, size, nullptr, weight, std::move(color));
}

void openSong(AppContext& app, const QString& songId, DetailTab tab) {
    if (!app.store().index().songPosition(songId)) {
        app.toasts().notify(QStringLiteral("That song no longer exists."));
        return;
    }
    app.state().reveal(songId, tab);
}

LinkButton* link(const QString& text, LinkButton::Color color) {
    return new LinkButton(text, {.size = 12,
                                 .weight = kit::Weight::medium,
                                 .color = std::move(color),
                                 .alignment = Qt::AlignHCenter,
                                 .margin = 1});
}

}  // namespace HealthWidgets

ClickPanel::ClickPanel(QWidget* parent, double cornerRadius, bool glow) : GlassPanel(parent, cornerRadius, glow) {
    setCursor(Qt::PointingHandCursor);
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

MarkTile::MarkTile(const QString& title, const QString& value, const QString& detail, const QString& symbol,
                   QWidget* parent)
    : StatTile(title, value, parent, detail, symbol), themed_(this) {
    setCursor(Qt::PointingHandCursor);
}

void MarkTile::setMark(std::optional<QColor> color) {
    // Skips the repaint when the mark is unchanged; comparing the optionals also treats two empty
    // marks as equal.
    if (mark_ == color) return;
    mark_ = color;
    update();
}

void MarkTile::paintEvent(QPaintEvent* event) {
    StatTile::paintEvent(event);
    if (!mark_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = themed_.z(14);
    QColor halo = *mark_;
    // The shadow: a few widening strokes fading out inside the tile's edge.
    for (int i = 3; i >= 1; --i) {
        // The loop i = 3, 2, 1 gives pen widths 8, 6 and 4 with alphas 0.125, 0.167 and 0.25, so
        // the widest stroke is the faintest. The outer half of each stroke falls past the 1-pixel
        // inset and is clipped at the widget edge.
        halo.setAlphaF(0.5 / (i + 1));
        p.setPen(QPen(halo, 2 + 2 * i));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    }
    p.setPen(QPen(*mark_, 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}

void MarkTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}
