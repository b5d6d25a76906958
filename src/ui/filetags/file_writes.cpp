/*
 * Keeps one registry per application context, found again by its object name among the app state's
 * direct children. It counts overlapping writes per path; begin and end pair up, each emitting
 * changed, and an end without a running write is ignored.
 */
#include "ui/filetags/file_writes.h"

#include "app/core/app_context.h"
#include "app/core/app_state.h"

FileWrites& FileWrites::of(AppContext& app) {
    static const QString name = QStringLiteral("cadenzoFileWrites");
    AppState& owner = app.state();
    if (auto* existing = owner.findChild<FileWrites*>(name, Qt::FindDirectChildrenOnly)) return *existing;
    auto* made = new FileWrites(&owner);
    made->setObjectName(name);
    return *made;
}

void FileWrites::begin(const QString& path) {
    ++running_[path];
    emit changed(path);
}

void FileWrites::end(const QString& path) {
    auto it = running_.find(path);
    if (it == running_.end()) return;
    if (--it.value() <= 0) running_.erase(it);
    emit changed(path);
}
