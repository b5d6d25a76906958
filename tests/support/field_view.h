#pragma once

#include <QLineEdit>
#include <QPoint>

namespace testsupport {

// The index of the character a line edit shows first, at the left of its text, as it
// paints now: 0 when the beginning of its text is in view.
inline int firstShownCharacter(QLineEdit& field) {
    field.grab();  // a line edit scrolls its text to the cursor when it paints
    return field.cursorPositionAt(QPoint(0, field.height() / 2));
}

}  // namespace testsupport
