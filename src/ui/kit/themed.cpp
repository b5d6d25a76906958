#include "ui/kit/themed.h"

#include <atomic>

namespace kit {

Themed::Themed(QWidget* widget, std::function<void()> applyMetrics) : ui_(&UIState::shared()) {
    QObject::connect(ui_, &UIState::themeChanged, widget, [widget] { widget->update(); });
    QObject::connect(ui_, &UIState::zoomChanged, widget, [widget, applyMetrics] {
        if (applyMetrics) applyMetrics();
        widget->updateGeometry();
        widget->update();
    });
}

namespace {
std::atomic<bool> animationsOn{true};
}

bool animationsEnabled() { return animationsOn.load(); }
void setAnimationsEnabled(bool on) { animationsOn.store(on); }

}  // namespace kit
