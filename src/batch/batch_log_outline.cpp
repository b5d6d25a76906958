/*
 * Answers each outline question with one prefix search over the byte-kept lines, through
 * BatchLogText's readers.
 */
#include "batch/batch_log_outline.h"

#include <algorithm>

#include "batch/batch_log_text.h"

BatchLogOutline BatchLogOutline::of(const BatchLogLines& log) {
    BatchLogOutline outline;
    outline.interrupted = BatchLogText::wasInterrupted(log);
    outline.stoppedLine = BatchLogText::stoppedLine(log);
    outline.failures = BatchLogText::failures(log);
    const qsizetype lastUndo = BatchLogText::lastUndoHeader(log);
    // With no undo header the whole log's count is reused rather than counted a second time.
    outline.failuresSinceLastUndo = lastUndo < 0 ? outline.failures : BatchLogText::failures(log, lastUndo);
    return outline;
}
