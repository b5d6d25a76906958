#pragma once

#include <QWidget>

#include "app/core/toast.h"
#include "ui/kit/panels.h"

class QLabel;
class NeonButton;
class IconButton;

// The catalogue's current notice on a glowing glass capsule: a success or error
// symbol, the message (two lines at most, elided; an error's whole), "Undo" when the
// notice offers it, and a close button. The main window gives every new toast a fresh view and connects
// the two requests to the store (undo the last deletion; clear the toast).
class ToastView : public GlassPanel {
    Q_OBJECT

public:
    explicit ToastView(const Toast& toast, QWidget* parent = nullptr);

    const Toast& toast() const { return toast_; }
    NeonButton* undoButton() const { return undo_; }  // null unless the toast offers undo
    IconButton* closeButton() const { return close_; }
    // The message as shown (wrapped; elided to two lines unless it is an error's).
    QString shownMessage() const;
    // The widest the whole toast may be (its host's width, less a margin): the message
    // wraps, a long file name breaking anywhere, to keep within it.
    void setAvailableWidth(int width);

signals:
    void undoRequested();
    void closeRequested();

private:
    void applyMetrics();
    void applyTheme();
    void elide();

    Toast toast_;
    int available_ = 0;  // none given: only the design's maximum counts
    QWidget* icon_;
    QLabel* message_;
    NeonButton* undo_ = nullptr;
    IconButton* close_;
    kit::Themed themed_;
};
