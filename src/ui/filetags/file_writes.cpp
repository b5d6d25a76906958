#include "ui/filetags/file_writes.h"

#include "app/app_context.h"

FileWrites& FileWrites::of(AppContext& app) {
    static const QString name = QStringLiteral("cadenzoFileWrites");
    if (auto* existing = app.findChild<FileWrites*>(name, Qt::FindDirectChildrenOnly)) return *existing;
    auto* made = new FileWrites(&app);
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
