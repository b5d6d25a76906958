#include "app/core/services.h"

#include <QFileInfo>

void Services::revealInFiles(const QString& path) {
    // A dangling symbolic link still exists as an item the file manager can show.
    const QFileInfo info(path);
    if (!path.isEmpty() && (info.exists() || info.isSymLink()))
        reveal(info.absoluteFilePath());
    else
        beep();
}

std::optional<QString> Services::save(const QString& name, const QList<FileType>& types) {
    return saveFile(SaveSpec{name, types});
}

std::optional<QString> Services::open(const QList<FileType>& types, bool folders, const QString& message) {
    return openFile(OpenSpec{types, folders, message, {}});
}
