/*
 * Wraps one widget in a parentless, glowless glass panel whose layout has no margins, so the
 * content fills it.
 */
#include "ui/kit/screen_glass.h"

#include <QVBoxLayout>

#include "ui/kit/panels.h"

namespace ScreenGlass {

GlassPanel* around(QWidget* content, double radius) {
    auto* panel = new GlassPanel(nullptr, radius, false);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
    return panel;
}

}  // namespace ScreenGlass
