#pragma once

class GlassPanel;
class QWidget;

namespace ScreenGlass {

// A glass panel of the given corner radius (no glow) holding one widget edge to edge.
GlassPanel* around(QWidget* content, double radius);

}  // namespace ScreenGlass
