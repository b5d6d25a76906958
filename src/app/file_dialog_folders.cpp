#include "app/file_dialog_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariantMap>
#include <algorithm>

namespace FileDialogFolders {

namespace {

// One settings value holds every kind's folder: kinds carry any text of a question, which
// a settings key of its own could not.
const QString kSettingsKey = QStringLiteral("fileDialogFolders");

QString panelName(Panel panel) {
    switch (panel) {
        case Panel::save:
            return QStringLiteral("save");
        case Panel::openFile:
            return QStringLiteral("open file");
        case Panel::openFolder:
            return QStringLiteral("open folder");
        case Panel::openItem:
            return QStringLiteral("open item");
        case Panel::openFilesAndFolders:
            return QStringLiteral("open files and folders");
    }
    return {};
}

}  // namespace

QString kind(Panel panel, const QString& message, const QList<FileType>& types) {
    // The same types listed in another order or case are the same kind.
    QStringList suffixes;
    for (const FileType& type : types)
        for (const QString& suffix : type.suffixes) suffixes.append(suffix.toLower());
    std::sort(suffixes.begin(), suffixes.end());
    suffixes.erase(std::unique(suffixes.begin(), suffixes.end()), suffixes.end());
    return panelName(panel) + u'|' + message + u'|' + suffixes.join(u',');
}

QString folderFor(const QString& kind) {
    const QString folder = QSettings().value(kSettingsKey).toMap().value(kind).toString();
    // A folder since removed or unmounted would open the dialog nowhere the user knows.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

void remember(const QString& kind, const QString& chosen) {
    QSettings settings;
    QVariantMap folders = settings.value(kSettingsKey).toMap();
    folders.insert(kind, QFileInfo(chosen).absolutePath());
    settings.setValue(kSettingsKey, folders);
}

}  // namespace FileDialogFolders
