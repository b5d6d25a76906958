#pragma once

#include <QString>
#include <QUuid>

// The one-line notice that reports how an action ended. Every toast gets a new id, so
// two toasts with the same text made at different moments are different toasts; the
// main window ties each notice (and its hide timer) to that id.
struct Toast {
    QUuid id;
    QString message;
    bool isError = false;
    bool canUndo = false;
    // Something done that does not last (a backup of the temporary catalogue, which goes when
    // that catalogue closes): no plain success, so it carries no success tick.
    bool provisional = false;

    Toast(QString message, bool isError, bool canUndo, bool provisional = false);

    friend bool operator==(const Toast& a, const Toast& b);
};
