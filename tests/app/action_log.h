#pragma once

#include <QString>

// The last actions of a random run, to be printed when the run fails: by the test, and by
// the process itself when it dies of a signal or of a sanitizer's report, or when one action
// runs past its time, so that the seed and what led there are always on record. A line is
// kept before its action is done: the last line printed is the one that was under way.
// One log per process; main thread.
namespace ActionLog {

// Starts a run: `header` says how to repeat it. Installs the last-words printers once.
void begin(const QString& header);
// Keeps a line (cut to 230 bytes); the oldest of more than 60 is dropped. With
// CADENZO_RANDOM_TRACE set, each line is also written to the standard error as it is kept.
void note(const QString& line);
// The header and the lines kept, oldest first, one per line.
QString recent();
// The process prints the lines kept and ends itself unless allow() is called again within
// `seconds`: a hung action still names itself. Zero switches the limit off.
void allow(unsigned seconds);
// Ends the run: a death after this prints nothing.
void end();

}  // namespace ActionLog
