#pragma once

#include <QString>
#include <exception>

#include "platform/error.h"

// Where work tells the user how it ended: the shell shows each message as a toast, the
// newest in place of the one before. Engines below the interface take one from their
// caller instead of reaching the window. Main thread.
class ToastSink {
public:
    // A notice; `canUndo` offers "Undo" (of the newest deletion) beside it.
    virtual void notify(const QString& message, bool canUndo = false) = 0;
    // An error, in these words.
    virtual void showError(const QString& message) = 0;
    // An error, in the exception's user-readable words (errorText).
    void report(const std::exception& error) { showError(errorText(error)); }

protected:
    ~ToastSink() = default;
};
