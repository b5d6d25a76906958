#include "batch/batch_log_text.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include "model/fmt.h"

namespace BatchLogText {

namespace {

QString count(size_t n) { return QString::number(n); }

QString quoted(const QString& text) { return u'“' + text + u'”'; }

// The locale's time with seconds and without a time zone.
QString mediumTime(const QDateTime& local) {
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::English) return locale.toString(local.time(), QStringLiteral("h:mm:ss AP"));
    QString pattern = locale.timeFormat(QLocale::LongFormat);
    pattern.remove(QLatin1Char('t'));
    return locale.toString(local.time(), pattern.trimmed());
}

}  // namespace

QString dateTime(const Date& date) {
    const QString day = Fmt::date(date);
    const QDateTime local = date.toQDateTime();
    if (!local.isValid()) return day;
    return day + QStringLiteral(", ") + mediumTime(local);
}

QString applyHeader(const QString& name, const Date& date, size_t songs) {
    return QStringLiteral("Batch ") + quoted(name) + QStringLiteral(" — ") + dateTime(date) + QStringLiteral(" — ") +
           count(songs) + QStringLiteral(" song(s)");
}

QString undoHeader(const QString& name, const Date& date) {
    return QStringLiteral("Undo of ") + quoted(name) + QStringLiteral(" — ") + dateTime(date);
}

QString catalogChanged(const QString& title, const QList<FieldChange>& changes) {
    QStringList parts;
    for (const FieldChange& c : changes)
        parts.append(c.label + u' ' + quoted(c.before) + QStringLiteral(" → ") + quoted(c.after));
    return QStringLiteral("✓ Catalog · ") + title + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

QString catalogFailed(const QString& title, const QString& error) {
    return QStringLiteral("✗ Catalog · ") + title + QStringLiteral(": ") + error;
}

QString catalogSongGone(const QString& title) {
    return QStringLiteral("– Catalog · ") + title + QStringLiteral(": skipped (no longer in the catalog)");
}

QString fileSkipped(const QString& title, const QString& note) {
    return QStringLiteral("– File · ") + title + QStringLiteral(": skipped (") + note + u')';
}

QString catalogRestored(size_t songs) {
    return QStringLiteral("✓ Catalog: ") + count(songs) + QStringLiteral(" song(s) restored");
}

QString catalogChangedSince(const QString& title, const QStringList& fields) {
    return QStringLiteral("✗ Catalog · ") + title + QStringLiteral(": changed since the batch, left as it is (") +
           fields.join(QStringLiteral(", ")) + u')';
}

QString fileChangedSince(const QString& fileName) {
    return QStringLiteral("✗ ") + fileName + QStringLiteral(": its tags changed since the batch, left as they are.");
}

QString undoStopped(size_t done, size_t total) {
    return QStringLiteral("Stopped after ") + count(done) + QStringLiteral(" of ") + count(total) +
           QStringLiteral(" file(s).");
}

QString alreadyUndone(const QString& name) {
    return quoted(name) + QStringLiteral(" was already undone; it can't be undone again.");
}

QString stopped(size_t done, size_t total) {
    return QStringLiteral("Stopped after ") + count(done) + QStringLiteral(" of ") + count(total) +
           QStringLiteral(" song(s).");
}

QString finished(size_t songs, size_t files) {
    return QStringLiteral("Finished: ") + count(songs) + QStringLiteral(" catalog record(s) and ") + count(files) +
           QStringLiteral(" file(s) changed.");
}

}  // namespace BatchLogText
