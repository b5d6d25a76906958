#include "store/prefs.h"

#include <QLocale>
#include <QSettings>
#include <QVariant>
#include <cmath>

namespace {

// The INI backend keeps no types: a Boolean comes back as the text "true" or "false",
// a number as its decimal text. Each reader accepts both the typed and the text form.

QString readText(const char* key, const QString& fallback) {
    const QVariant value = QSettings().value(QLatin1String(key));
    if (!value.isValid()) return fallback;
    switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return value.toString();
        default:
            return fallback;  // lists and other kinds are no text
    }
}

qint64 readInteger(const char* key) {
    const QVariant value = QSettings().value(QLatin1String(key));
    if (!value.isValid()) return 0;
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        return std::isfinite(d) && std::fabs(d) < 9.0e18 ? static_cast<qint64>(d) : 0;
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 whole = QLocale::c().toLongLong(text, &ok);
    if (ok) return whole;
    const double d = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(d) && std::fabs(d) < 9.0e18 ? static_cast<qint64>(d) : 0;
}

void write(const char* key, const QVariant& value) {
    QSettings settings;
    settings.setValue(QLatin1String(key), value);
    settings.sync();
}

}  // namespace

namespace Prefs {

QString defaultArtist() { return readText("defaultArtist", QString()); }
void setDefaultArtist(const QString& value) { write("defaultArtist", value); }

QString defaultLabel() { return readText("defaultLabel", QString()); }
void setDefaultLabel(const QString& value) { write("defaultLabel", value); }

QString currency() { return readText("currency", QStringLiteral("USD")); }
void setCurrency(const QString& value) { write("currency", value); }

bool autoBackup() {
    // A stored Boolean (or, since the INI file keeps no types, its text "false" / the
    // number 0) reads as itself; anything else reads as the default, true.
    const QVariant value = QSettings().value(QStringLiteral("autoBackup"));
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
            return value.toLongLong() != 0;
        case QMetaType::QString: {
            const QString text = value.toString();
            return !(text == QLatin1String("false") || text == QLatin1String("0"));
        }
        default:
            return true;
    }
}
void setAutoBackup(bool value) { write("autoBackup", value); }

qint64 backupIntervalHours() {
    const qint64 hours = readInteger("backupIntervalHours");
    return hours == 0 ? 24 : hours;
}
void setBackupIntervalHours(qint64 value) { write("backupIntervalHours", value); }

qint64 backupsToKeep() {
    const qint64 count = readInteger("backupsToKeep");
    return count == 0 ? 14 : count;
}
void setBackupsToKeep(qint64 value) { write("backupsToKeep", value); }

}  // namespace Prefs
