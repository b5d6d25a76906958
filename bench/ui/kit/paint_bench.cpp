// Painting 1,000 table rows of pills, key badges, energy bars and rating stars through
// the paint functions, as an item delegate does: one frame per iteration.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "ui/kit/fonts.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

namespace {

void paintRows(benchmark::State& state) {
    // The argument is in tenths: Arg(10) paints at zoom 1.0, Arg(20) at zoom 2.0.
    const double zoom = double(state.range(0)) / 10.0;
    const Theme& theme = Theme::named(QStringLiteral("neon"));
    const QStringList statuses = {QStringLiteral("Released"), QStringLiteral("Mixing"), QStringLiteral("Demo"),
                                  QStringLiteral("Mastered"), QStringLiteral("Idea")};
    const QStringList codes = {QStringLiteral("8A"),  QStringLiteral("3B"), QStringLiteral("11A"), QString(),
                               QStringLiteral("12B"), QStringLiteral("5A")};
    const QFont dashFont = kit::fonts::font(13 * zoom);
    const double rowHeight = 34 * zoom;
    // A viewport-sized surface: rows wrap around it, so memory stays small.
    QImage surface(1200, int(30 * rowHeight), QImage::Format_ARGB32_Premultiplied);
    // Sizes are measured once, outside the loop, so only painting is timed; every key badge uses
    // the box measured for "11A", the empty code included.
    const QSizeF badge = kit::paint::camelotBadgeSize(QStringLiteral("11A"), zoom, dashFont);
    const QSizeF energy = kit::paint::energyBarSize(zoom);
    const QSizeF stars = kit::paint::ratingStarsSize(zoom);
    for (auto _ : state) {
        surface.fill(Qt::transparent);
        QPainter p(&surface);
        for (int row = 0; row < 1000; ++row) {
            // Row 30 lands at y = 0 again and paints over row 0, and so on, one frame of rows
            // repeated.
            const double y = (row % 30) * rowHeight;
            const QString& status = statuses[row % statuses.size()];
            const QSizeF pill = kit::paint::pillSize(status, zoom);
            // Each element is centred in its row by adding half of the spare height to y; the
            // second option is set on one row in seven.
            kit::paint::pill(p, QRectF(QPointF(20, y + (rowHeight - pill.height()) / 2), pill), status,
                             {std::nullopt, row % 7 == 0}, theme, zoom);
            kit::paint::camelotBadge(p, QRectF(QPointF(200, y + (rowHeight - badge.height()) / 2), badge),
                                     codes[row % codes.size()], theme, zoom, dashFont);
            // The level cycles through 0 to 10 and the star count through 0 to 5, so every value
            // is painted.
            kit::paint::energyBar(p, QRectF(QPointF(300, y + (rowHeight - energy.height()) / 2), energy), row % 11,
                                  theme, zoom);
            kit::paint::ratingStars(p, QRectF(QPointF(420, y), QSizeF(stars.width(), rowHeight)), row % 6, theme, zoom);
        }
        p.end();
        // Keeps the painted pixels alive so the frame's work cannot be optimised away.
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(paintRows)->Name("PaintRows/1000_rows/zoom_tenths")->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
