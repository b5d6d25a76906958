#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

#include "ui/kit/ui_state.h"

namespace kit {

// Ties a widget to the shared UIState: a theme change repaints it, a zoom change runs
// its metrics callback (fonts, margins, fixed sizes) and then updateGeometry() and
// update(). The widget calls its own metrics once at the end of its constructor.
//
//     Pill::Pill(...) : themed_(this, [this] { applyMetrics(); }) { ...; applyMetrics(); }
class Themed {
public:
    // `applyTheme` runs on a theme change before the repaint (for palettes of child labels).
    explicit Themed(QWidget* widget, std::function<void()> applyMetrics = {}, std::function<void()> applyTheme = {});
    Themed(const Themed&) = delete;
    Themed& operator=(const Themed&) = delete;

    UIState& ui() const { return *ui_; }
    const Theme& theme() const { return ui_->theme(); }
    double zoom() const { return ui_->zoom(); }
    double z(double n) const { return ui_->z(n); }
    int zi(double n) const { return ui_->zi(n); }

private:
    UIState* ui_;
};

// Sets the colour a widget's own text is drawn in (labels, line edits).
void setTextColor(QWidget* widget, const QColor& color);

// Animations (springs, sweeps, slides) run only while this is on; tests and the
// self-test switch it off so that every value is final at once.
bool animationsEnabled();
void setAnimationsEnabled(bool on);

}  // namespace kit
