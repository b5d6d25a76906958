#include "ui/kit/ui_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <cmath>

namespace {

QPointer<UIState>& sharedSlot() {
    static QPointer<UIState> slot;
    return slot;
}

// Rounds to the nearest tenth, halves away from zero.
double tenth(double value) { return std::round(value * 10.0) / 10.0; }

}  // namespace

UIState::UIState(QObject* parent) : QObject(parent) {
    QSettings settings;
    // Kept as stored, even an id no theme has (one from a later version, say): theme()
    // draws the first theme for it and the menus mark none, and nothing is written back.
    const QVariant stored = settings.value(QLatin1String(themeKey));
    themeID_ = stored.isValid() ? stored.toString() : QString::fromLatin1(defaultThemeID);

    bool ok = false;
    const double z = settings.value(QLatin1String(zoomKey)).toDouble(&ok);
    zoom_ = ok && std::isfinite(z) && z >= minZoom && z <= maxZoom ? z : defaultZoom;
    settings.remove(QStringLiteral("zoom"));
    settings.setValue(QLatin1String(zoomKey), zoom_);
}

UIState::~UIState() {
    if (sharedSlot() == this) sharedSlot() = nullptr;
}

UIState& UIState::shared() {
    if (!sharedSlot()) sharedSlot() = new UIState(QCoreApplication::instance());
    return *sharedSlot();
}

void UIState::setShared(UIState* state) { sharedSlot() = state; }

void UIState::setThemeID(const QString& id) {
    themeID_ = id;
    QSettings().setValue(QLatin1String(themeKey), themeID_);
    emit themeChanged();
}

const Theme& UIState::theme() const { return Theme::named(themeID_); }

void UIState::setZoom(double zoom) {
    if (std::isnan(zoom)) return;
    // Clamped before anyone sees it: observers never lay out at an out-of-range zoom.
    zoom_ = zoom <= minZoom ? minZoom : (zoom > maxZoom ? maxZoom : zoom);
    storeZoom();
    emit zoomChanged();
}

void UIState::zoomIn() { setZoom(std::min(tenth(zoom_ + 0.1), maxZoom)); }
void UIState::zoomOut() { setZoom(std::max(tenth(zoom_ - 0.1), minZoom)); }
void UIState::actualSize() { setZoom(defaultZoom); }

QString UIState::zoomLabel() const { return QString::number(std::llround(zoom_ * 100.0)) + QLatin1Char('%'); }

int UIState::zi(double n) const { return int(std::lround(z(n))); }

QMargins UIState::pad(double left, double top, double right, double bottom) const {
    return QMargins(zi(left), zi(top), zi(right), zi(bottom));
}

QFont UIState::font(double px, kit::Weight weight, kit::Design design) const {
    return kit::fonts::font(z(px), weight, design);
}

void UIState::storeZoom() { QSettings().setValue(QLatin1String(zoomKey), zoom_); }
