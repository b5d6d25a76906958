/*
 * Installs the application-wide style, palette and fonts from UIState, then ties them to the theme
 * and zoom signals so that later changes restyle every widget and tooltip.
 */
#include "ui/kit/application_look.h"

#include <QApplication>
#include <QToolTip>

#include "ui/kit/cadenzo_style.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/ui_state.h"

namespace kit {

void installApplicationLook(QApplication& app, UIState& ui) {
    fonts::load();
    app.setStyle(new CadenzoStyle(ui));
    auto applyTheme = [&ui] {
        const QPalette palette = CadenzoStyle::palette(ui.theme());
        QApplication::setPalette(palette);
        QToolTip::setPalette(palette);
    };
    auto applyZoom = [&ui] {
        QApplication::setFont(ui.font(13));
        QToolTip::setFont(ui.font(11));
    };
    // The look is applied by hand once, because the connections below fire only on later changes.
    applyTheme();
    applyZoom();
    QObject::connect(&ui, &UIState::themeChanged, &app, applyTheme);
    QObject::connect(&ui, &UIState::zoomChanged, &app, applyZoom);
}

}  // namespace kit
