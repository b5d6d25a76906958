// The cadenzo program: the shell's launcher with the screens of this build.
#include "app/app_shell.h"
#include "app/launcher.h"
#include "platform/parallel.h"
#include "program/program_interface.h"
#include "selftest/perf_harness.h"
#include "selftest/self_test.h"

int main(int argc, char** argv) {
    Launcher::Hooks hooks;
    hooks.selfTest = [](int argc, char** argv) { return SelfTest::main(argc, argv, ProgramInterface::install); };
    hooks.refuseStart = PerfHarness::refuseStart;
    hooks.registerInterface = ProgramInterface::install;
    hooks.launched = PerfHarness::startIfRequested;
    const int status = Launcher::run(argc, argv, hooks);
    // No pool thread may still run, nor be ending, while the program's static objects go: the
    // launcher ended the pool before its application object went; this ends whatever that
    // object's going started.
    Parallel::end();
    return status;
}
