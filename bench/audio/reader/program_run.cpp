/*
 * Starts a reader program with posix_spawn, waits for it with wait4, and takes the child's user
 * and system CPU time from the rusage that wait4 fills.
 */
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

bool runProgram(const char* program, const std::string& list, const char* mode, double& cpuSeconds) {
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(list.c_str()), const_cast<char*>(mode), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 is opened on /dev/null, so the count it prints stays out of the
    // benchmark's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    // A failed start or wait returns false and adds no CPU time.
    if (!started || ::wait4(pid, &status, 0, &usage) != pid) return false;
    cpuSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
