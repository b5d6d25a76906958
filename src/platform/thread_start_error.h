#pragma once

#include <QString>

#include "platform/error.h"

// The system gave the thread pool no thread for a piece of work (too many threads, too little
// memory), and the pool had none running that could take it: the piece was not started.
class ThreadStartError : public AppError {
public:
    explicit ThreadStartError(const QString& cause)
        : AppError(Domain::data, QStringLiteral("Couldn't start the work in the background: the system gave Cadenzo "
                                                "no thread for it, so it was not started. %1")
                                     .arg(cause)) {}
};
