/*
 * Forwards the path to the shared FileStatus's forget call, so the header needs no model include.
 */
#include "audio/writer/file_status_hook.h"

#include "model/file_status.h"

void forgetCachedFileStatus(const QString& path) { FileStatus::shared().forget(path); }
