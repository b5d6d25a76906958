#pragma once

class QWidget;

// A window's size, place and state (maximised or not) kept in the settings from one opening
// to the next, under "<the window's object name>/geometry".
namespace WindowMemory {

// Gives `window`, not shown yet, the size, place and state it was left at; false when none
// was kept or what was kept cannot be read (the window is then as it was).
bool restore(QWidget& window);

// Keeps what `window` is now for the next restore().
void save(const QWidget& window);

}  // namespace WindowMemory
