#pragma once

#include <QList>
#include <QString>

#include "exchange/file_panels.h"

// Where each kind of file dialog opens. A kind is the dialog as the user meets it: its
// panel, its question and its file types. Saving a PDF is one kind, whatever is saved;
// choosing a folder of audio files to scan is another than choosing where an export goes.
// Each opens in the folder that holds what the last dialog of its kind chose, kept in the
// settings across runs; before its first, in the user's home folder. A dialog given a
// folder of its own (the restore's backups folder, a missing file's old folder) opens there
// and changes no kind's folder.
//
// Qt's file dialog left alone would carry the last folder any dialog visited, confirmed or
// not, to the next dialog of any kind. Main thread.
namespace FileDialogFolders {

enum class Panel { save, openFile, openFolder, openItem, openFilesAndFolders };

QString kind(Panel panel, const QString& message, const QList<FileType>& types = {});

// The folder a dialog of `kind` opens in: the one remembered while it is still a folder,
// else the home folder.
QString folderFor(const QString& kind);
// Remembers for `kind` the folder holding `chosen`, a file or folder the dialog chose.
void remember(const QString& kind, const QString& chosen);

}  // namespace FileDialogFolders
