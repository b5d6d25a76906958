/*
 * Builds the fixed sentences shown after a master is written or restored, as two toasts and four
 * batch log lines. Each one joins literals with the file name, error text or changes it is given,
 * and no state is kept between calls.
 */
#include "tagsync/master_file_text.h"

#include <QStringList>

#include "model/audio_formats.h"
#include "model/fmt.h"

namespace MasterFileText {

QString wroteToast(int changes, const QString& path) {
    // The count goes to Fmt::count with both noun forms, and only the last component of path is
    // shown.
    return QStringLiteral("Wrote ") + Fmt::count(changes, QStringLiteral("change"), QStringLiteral("changes")) +
           QStringLiteral(" to ") + AudioFormats::lastPathComponent(path) +
           QStringLiteral(" — audio verified identical. Undo in History.");
}

QString restoredToast() { return QStringLiteral("Tags restored — the file matches the backup byte for byte."); }

QString writtenLine(const QString& fileName, const QList<FieldChange>& changes) {
    QStringList parts;
    // Each change reads as its label, an arrow and its new value in curly quotes, and the changes
    // are joined with "; ", as in Artist → “new”; Genre → “House”.
    for (const FieldChange& c : changes) parts.append(c.label + QStringLiteral(" → “") + c.after + u'”');
    return QStringLiteral("✓ File · ") + fileName + QStringLiteral(": ") + parts.join(QStringLiteral("; ")) +
           QStringLiteral(" (audio verified identical)");
}

QString writeFailedLine(const QString& fileName, const QString& error) {
    return QStringLiteral("✗ File · ") + fileName + QStringLiteral(": ") + error;
}

QString restoredLine(const QString& fileName) { return QStringLiteral("✓ File restored: ") + fileName; }

QString notRestoredLine(const QString& fileName, const QString& error) {
    return QStringLiteral("✗ ") + fileName + QStringLiteral(": ") + error;
}

}  // namespace MasterFileText
