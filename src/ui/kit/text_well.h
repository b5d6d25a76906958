#pragma once

#include <QPlainTextEdit>
#include <QSizePolicy>
#include <QWidget>

#include "ui/kit/themed.h"

// A multi-line text editor in a dark rounded well with a hairline border, which turns to
// the warning colour while the text has a change waiting to be written.
class TextWell : public QWidget {
    Q_OBJECT

public:
    struct Style {
        double minimumHeight = 140;  // design points
        double fontSize = 13;
        double padding = 8;
        double radius = 10;
        // Tab moves on to the next field instead of typing a tab.
        bool tabChangesFocus = false;
        // Grows with the space it is given, or stays at its minimum (the editor scrolls).
        bool grows = true;
    };

    explicit TextWell(Style style, QWidget* parent = nullptr);

    QPlainTextEdit* edit() const { return edit_; }
    void setPending(bool pending);
    bool isPending() const { return pending_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();

    QPlainTextEdit* edit_;
    Style style_;
    bool pending_ = false;
    kit::Themed themed_;
};
