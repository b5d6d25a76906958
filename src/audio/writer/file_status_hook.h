#pragma once

#include <QString>

// Tells the program's file-existence cache that the file at `path` was just replaced, so
// that the next question about it goes to the disk.
void forgetCachedFileStatus(const QString& path);
