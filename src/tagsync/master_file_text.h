#pragma once

#include <QList>
#include <QString>

#include "audio/writer/tag_edit.h"

// What the program says after it wrote or restored a song's master: the toast the window
// shows, and the line the batch log keeps. One wording for every screen and engine that
// changes a master through MasterFiles.
namespace MasterFileText {

// Toasts.
// "Wrote 3 changes to mix.wav — audio verified identical. Undo in History."
QString wroteToast(int changes, const QString& path);
// "Tags restored — the file matches the backup byte for byte."
QString restoredToast();

// Batch log lines; "✓" for a change made, "✗" for a failure.
// "✓ File · name: Artist → “new”; … (audio verified identical)"
QString writtenLine(const QString& fileName, const QList<FieldChange>& changes);
// "✗ File · name: <error>"
QString writeFailedLine(const QString& fileName, const QString& error);
// "✓ File restored: name"
QString restoredLine(const QString& fileName);
// "✗ name: <error>"
QString notRestoredLine(const QString& fileName, const QString& error);

}  // namespace MasterFileText
