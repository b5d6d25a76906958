#pragma once

#include <QString>
#include <optional>

#include "batch/batch_log_lines.h"

// What the batch screens say of a batch's log beside its lines: how it ended and how many of
// its lines tell of a failure. Each is a look over the lines, which for a batch over a whole
// catalogue (a few hundred thousand of them) holds up the thread that looks for a good part of
// a second: worked out once, where the log is made or read, off the main thread.
struct BatchLogOutline {
    // A line says the batch was cut short (BatchLogText::wasInterrupted()).
    bool interrupted = false;
    // The line saying the apply was stopped (BatchLogText::stoppedLine()).
    std::optional<QString> stoppedLine;
    // The lines of failures ("✗"): the whole log's, and those after the last undo's header (the
    // whole log's when it has none).
    qsizetype failures = 0;
    qsizetype failuresSinceLastUndo = 0;

    static BatchLogOutline of(const BatchLogLines& log);

    friend bool operator==(const BatchLogOutline&, const BatchLogOutline&) = default;
};
