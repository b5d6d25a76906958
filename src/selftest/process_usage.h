#pragma once

#include <QByteArray>
#include <optional>

// What the process uses of the machine, as the performance harness reports it.
namespace ProcessUsage {

// Processor seconds the whole process has used (all threads, user and system).
double cpuSeconds();

// The memory the process alone holds, in MiB: its resident anonymous memory plus what of
// it is swapped out (shared libraries and mapped files left out). -1 when unknown.
double footprintMB();

// The same from the text of /proc/self/status; none when its fields are missing.
std::optional<double> footprintFromStatus(const QByteArray& status);

}  // namespace ProcessUsage
