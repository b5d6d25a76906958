#pragma once

#include <QString>
#include <functional>

// The steps of a write or restore at which a test can step in: to make a step fail (by
// throwing), or to change files under the writer (the new file before it is checked, the
// original before it is replaced). Production code passes none.
enum class WriteStage {
    Assemble,  // before the new file is assembled
    Verify,    // the new file is assembled, before it is read back and checked
    Backup,    // before the old state is backed up, alongside the checks
    Replace,   // backup saved, before the original is compared and replaced
};

struct WriteCheckpoints {
    std::function<void(WriteStage stage, const QString& newFile)> reached;

    static void pass(const WriteCheckpoints* checkpoints, WriteStage stage, const QString& newFile) {
        if (checkpoints && checkpoints->reached) checkpoints->reached(stage, newFile);
    }
};
