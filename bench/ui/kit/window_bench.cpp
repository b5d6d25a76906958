// A theme change and a zoom step on a window holding 200 kit controls: the signal,
// the re-layout and one full repaint of the window.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>

#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/paint.h"
#include "ui/kit/panels.h"
#include "ui/kit/ui_state.h"

namespace {

// 200 controls: 40 each of pills, key badges, buttons, rating stars and text fields on
// glass panels (ten panels of twenty), over the window background.
BackgroundWidget* makeWindow() {
    auto* window = new BackgroundWidget;
    auto* grid = new QGridLayout(window);
    for (int panelIndex = 0; panelIndex < 10; ++panelIndex) {
        auto* panel = new GlassPanel(window);
        auto* inner = new QGridLayout(panel);
        for (int i = 0; i < 20; ++i) {
            QWidget* control = nullptr;
            switch (i % 5) {
                case 0:
                    control = new Pill(QStringLiteral("Released"), panel);
                    break;
                case 1:
                    control = new CamelotBadge(QStringLiteral("8A"), panel);
                    break;
                case 2:
                    control = new NeonButton(QStringLiteral("Save"), panel, i % 2);
                    break;
                case 3:
                    control = new RatingStars(i % 6, panel);
                    break;
                default:
                    control = new CadenzoTextField(QStringLiteral("Title"), panel);
                    break;
            }
            inner->addWidget(control, i / 4, i % 4);
        }
        grid->addWidget(panel, panelIndex / 2, panelIndex % 2);
    }
    window->resize(1520, 900);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void settleAndPaint(QWidget* window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(window->grab());
}

void themeChange(benchmark::State& state) {
    BackgroundWidget* window = makeWindow();
    UIState& ui = UIState::shared();
    int i = 0;
    for (auto _ : state) {
        ui.setThemeID(Theme::all()[size_t(++i % 8)].id);
        settleAndPaint(window);
    }
    delete window;
}
BENCHMARK(themeChange)->Name("ThemeChange/200_controls")->Unit(benchmark::kMillisecond);

void zoomStep(benchmark::State& state) {
    BackgroundWidget* window = makeWindow();
    UIState& ui = UIState::shared();
    bool up = true;
    for (auto _ : state) {
        ui.setZoom(up ? 1.1 : 1.0);
        up = !up;
        settleAndPaint(window);
    }
    ui.setZoom(1.0);
    delete window;
}
BENCHMARK(zoomStep)->Name("ZoomStep/200_controls")->Unit(benchmark::kMillisecond);

// The repaint alone, for comparison: what the two above add is the change itself.
void repaintOnly(benchmark::State& state) {
    BackgroundWidget* window = makeWindow();
    for (auto _ : state) settleAndPaint(window);
    delete window;
}
BENCHMARK(repaintOnly)->Name("Repaint/200_controls")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The window background alone (gradient, lights, wave band) at the main window's size.
void backgroundBuild(benchmark::State& state) {
    QImage image(1520, 900, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        QPainter p(&image);
        kit::paint::background(p, image.size(), Theme::all()[size_t(++i % 8)]);
    }
}
BENCHMARK(backgroundBuild)->Name("Background/1520x900")->Unit(benchmark::kMillisecond);

}  // namespace
