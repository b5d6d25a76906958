#pragma once

#include <QString>

// The last actions of a random run, to be printed when the run fails: by the test, and by
// the process itself when it dies of a signal or of a sanitizer's report, so that the
// seed and what led there are always on record. One log per process; main thread.
namespace ActionLog {

// Starts a run: `header` says how to repeat it. Installs the last-words printers once.
void begin(const QString& header);
// Keeps a line (cut to 230 bytes); the oldest of more than 40 is dropped.
void note(const QString& line);
// The header and the lines kept, oldest first, one per line.
QString recent();
// Ends the run: a death after this prints nothing.
void end();

}  // namespace ActionLog
