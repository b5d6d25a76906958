#pragma once

#include <QWidget>

#include "app/core/toast.h"
#include "ui/kit/panels.h"

class QLabel;
class NeonButton;
class IconButton;

// The catalogue's current notice on a glowing glass capsule: a success, for-now or error
// symbol, the message, "Undo" when the notice offers it, and a close button. A notice
// that only says what was done keeps to two lines, elided; one that goes on to say why,
// or what followed, and an error are shown whole, wrapped: that part is what the user
// acts on. The main window gives every new toast a fresh view and connects the two
// requests to the store (undo the last deletion; clear the toast).
class ToastView : public GlassPanel {
    Q_OBJECT

public:
    explicit ToastView(const Toast& toast, QWidget* parent = nullptr);

    const Toast& toast() const { return toast_; }
    NeonButton* undoButton() const { return undo_; }  // null unless the toast offers undo
    IconButton* closeButton() const { return close_; }
    // The message as shown (wrapped; elided to two lines unless shown whole).
    QString shownMessage() const;
    // The symbol leading a toast: a warning for an error, a clock for what lasts only for
    // now (Toast::provisional), a tick for what was done.
    static QString mark(const Toast& toast);
    // Whether a notice goes on past what was done: a cause or a consequence after "; " or
    // " — ", or a second sentence ("Restored catalog from …; the damaged catalog was kept
    // as …").
    static bool carriesCause(const QString& message);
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
