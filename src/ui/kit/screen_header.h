#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class SectionTitle;

// The top of a screen: its SectionTitle at the leading edge and its controls (buttons,
// pickers, toggles) at the trailing edge, level on one middle, their band's bottom at the
// title's (a button with room for its glow is taller than a drop-down). The title gives way
// first: beside the controls its subtitle wraps, down to SectionTitle::leastWidth() (two
// lines). The controls that do not fit beside it move under the title, in order, still at
// the trailing edge, on as many lines as they need. No control is ever narrower than it
// asks, and no subtitle is shortened. Height follows the width.
class ScreenHeader : public QWidget {
    Q_OBJECT

public:
    explicit ScreenHeader(SectionTitle* title, QWidget* parent = nullptr);

    // Adds a control after the last one.
    void addControl(QWidget* control);
    SectionTitle* title() const { return title_; }
    // Whether any control stands under the title at the width the header has now.
    bool controlsBelow() const;

private:
    SectionTitle* title_;
    kit::Themed themed_;
};
