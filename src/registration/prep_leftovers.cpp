// What a killed export leaves in its dated folder: hidden partial deposit copies (as large as
// the masters) and documents, under the checked save's temporary names. An export never writes
// into an earlier dated folder, so they are looked for beside the next one.
#include <QDir>
#include <QFileInfo>

#include "platform/safe_save.h"
#include "registration/registration_export.h"

namespace RegistrationExport {

int removeLeftovers(const QString& parentFolder) {
    const auto folders = [](const QString& in) {
        return QDir(in).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    };
    int removed = 0;
    for (const QFileInfo& dated : folders(parentFolder)) {
        if (dated.isSymLink() || !isDatedFolderName(dated.fileName())) continue;
        removed += SafeSave::removeLeftovers(dated.filePath());
        // The application folders, where the deposit copies are made.
        for (const QFileInfo& application : folders(dated.filePath()))
            if (!application.isSymLink()) removed += SafeSave::removeLeftovers(application.filePath());
    }
    return removed;
}

}  // namespace RegistrationExport
