#pragma once

class QApplication;
class UIState;

namespace kit {

// Dresses the whole application from `ui`: loads the bundled fonts, installs
// CadenzoStyle, the theme's palette and the base font (13 design points at the zoom),
// and keeps palette and font in step with later theme and zoom changes, so standard
// widgets follow too. Call once after QApplication exists.
void installApplicationLook(QApplication& app, UIState& ui);

}  // namespace kit
