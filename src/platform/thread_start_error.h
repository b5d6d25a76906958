#pragma once

#include <QString>

#include "platform/error.h"

// The system gave the thread pool no thread for a piece of work (too many threads, too little
// memory), and the pool had none running that could take it: the piece was not started.
class ThreadStartError : public AppError {
public:
    explicit ThreadStartError(const QString& cause)
        : AppError(Domain::data, textFor(QStringLiteral("the work in the background"), cause)), cause_(cause) {}

    // What the user is told when `what` ("writing tags", as it would follow "Couldn't start")
    // did not start for this reason.
    QString textFor(const QString& what) const { return textFor(what, cause_); }

private:
    static QString textFor(const QString& what, const QString& cause) {
        return QStringLiteral(
                   "Couldn't start %1: the system let Cadenzo start no more threads, so it changed nothing. %2")
            .arg(what, cause)
            .trimmed();
    }

    QString cause_;
};
