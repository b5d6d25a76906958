/*
 * Connects a widget to the shared UIState's theme and zoom signals, and holds two free helpers: a
 * text colour setter and a process-wide animation switch.
 */
#include "ui/kit/themed.h"

#include <QPalette>
#include <atomic>

namespace kit {

Themed::Themed(QWidget* widget, std::function<void()> applyMetrics, std::function<void()> applyTheme)
    : ui_(&UIState::shared()) {
    // The widget is the connection context, so both connections end when it is destroyed; the
    // callbacks are captured by copy.
    QObject::connect(ui_, &UIState::themeChanged, widget, [widget, applyTheme] {
        if (applyTheme) applyTheme();
        widget->update();
    });
    QObject::connect(ui_, &UIState::zoomChanged, widget, [widget, applyMetrics] {
        if (applyMetrics) applyMetrics();
        widget->updateGeometry();
        widget->update();
    });
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, color);
    widget->setPalette(palette);
}

namespace {
// Atomic, so any thread may read or flip the switch.
std::atomic<bool> animationsOn{true};
}

bool animationsEnabled() { return animationsOn.load(); }
void setAnimationsEnabled(bool on) { animationsOn.store(on); }

}  // namespace kit
