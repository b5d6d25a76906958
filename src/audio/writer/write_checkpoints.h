#pragma once

#include <QString>
#include <functional>

// The steps of a write or restore, in their order, at which a test can step in: to make a
// step fail (by throwing), or to change files under the writer (the new file before it is
// checked, the original before it is replaced); a benchmark times the steps between them.
// Production code passes none.
enum class WriteStage {
    Build,     // the file is read; before the pieces of the new file are built
    Assemble,  // before the new file is created and assembled (`newFile` does not exist yet)
    Verify,    // the new file is assembled, before it is read back and checked
    Backup,    // the new file is checked, before the old state is backed up
    Flush,     // the backups are written, before the new files and the backups are flushed (once
               // for a batch, naming its first new file)
    Replace,   // the backup is saved, before the original is compared and replaced
    Folders,   // the files are replaced, before their folders are flushed (once for a batch)
};

struct WriteCheckpoints {
    std::function<void(WriteStage stage, const QString& newFile)> reached;

    static void pass(const WriteCheckpoints* checkpoints, WriteStage stage, const QString& newFile) {
        if (checkpoints && checkpoints->reached) checkpoints->reached(stage, newFile);
    }
};
