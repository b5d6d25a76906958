#pragma once

#include "platform/error.h"
#include "platform/work.h"

// Thrown by a long import or export when its Work was asked to stop: the operation leaves
// nothing behind, and a job runner drops it like any result of a stopped job.
class WorkStopped : public AppError {
public:
    WorkStopped() : AppError(Domain::data, QStringLiteral("Stopped before it was finished.")) {}

    // Throws when the work was asked to stop.
    static void check(const Work& work) {
        if (work.stopped()) throw WorkStopped();
    }
};
