#pragma once

#include <string>

// Runs one of the whole reader programs (read_tags_cadenzo, read_tags_taglib) over a list of
// files, as a fresh process, its output thrown away, and adds the CPU time it used (user and
// system) to `cpuSeconds`. True when it ran and ended well.
bool runProgram(const char* program, const std::string& list, const char* mode, double& cpuSeconds);
