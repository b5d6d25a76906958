#include "store/prefs.h"

#include <QLocale>
#include <QSettings>
#include <cmath>
#include <optional>

#include "platform/safe_save.h"
#include "platform/settings_file.h"

namespace {

// The INI backend keeps no types: a Boolean comes back as the text "true" or "false",
// a number as its decimal text. Each reader accepts both the typed and the text form.

QVariant stored(const char* key) { return QSettings().value(QLatin1String(key)); }

QString readText(const char* key, const QString& fallback) {
    const QVariant value = stored(key);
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
    const QVariant value = stored(key);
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

}  // namespace

Prefs& Prefs::shared() {
    static Prefs* instance = new Prefs;  // lives for the whole run
    return *instance;
}

void Prefs::write(const char* key, const QVariant& value) {
    std::optional<QString> failure;
    {
        QSettings settings;
        settings.setValue(QLatin1String(key), value);
        try {
            SettingsFile::sync(settings);
        } catch (const SaveError& error) {
            failure = QStringLiteral("Your settings couldn't be saved: the change is kept until Cadenzo quits. ") +
                      SettingsFile::cause(error) + QStringLiteral(" The settings file is unchanged.");
        }
    }
    // The value reads as written either way (the settings keep it in memory, and save it
    // with the next change that can be saved).
    emit shared().changed(QString::fromLatin1(key));
    if (failure)
        emit shared().notSaved(*failure);
    else
        emit shared().saved();
}

QString Prefs::defaultArtist() { return readText(defaultArtistKey, QString()); }
void Prefs::setDefaultArtist(const QString& value) { write(defaultArtistKey, value); }

QString Prefs::defaultLabel() { return readText(defaultLabelKey, QString()); }
void Prefs::setDefaultLabel(const QString& value) { write(defaultLabelKey, value); }

QString Prefs::currency() { return readText(currencyKey, QStringLiteral("USD")); }
void Prefs::setCurrency(const QString& value) { write(currencyKey, value); }

bool Prefs::autoBackup() {
    // A stored Boolean (or, since the INI file keeps no types, its text "false" / the
    // number 0) reads as itself; anything else reads as the default, true.
    const QVariant value = stored(autoBackupKey);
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
void Prefs::setAutoBackup(bool value) { write(autoBackupKey, value); }

qint64 Prefs::backupIntervalHours() {
    const qint64 hours = readInteger(backupIntervalHoursKey);
    return hours == 0 ? 24 : hours;
}
void Prefs::setBackupIntervalHours(qint64 value) { write(backupIntervalHoursKey, value); }

qint64 Prefs::backupsToKeep() {
    const qint64 count = readInteger(backupsToKeepKey);
    return count == 0 ? 14 : count;
}
void Prefs::setBackupsToKeep(qint64 value) { write(backupsToKeepKey, value); }

QString Prefs::regClaimant() { return readText(regClaimantKey, QStringLiteral("Ardenholt")); }
void Prefs::setRegClaimant(const QString& value) { write(regClaimantKey, value); }

QString Prefs::regRecordingAuthor() { return readText(regRecordingAuthorKey, QStringLiteral("Ardenholt")); }
void Prefs::setRegRecordingAuthor(const QString& value) { write(regRecordingAuthorKey, value); }

QString Prefs::regNation() { return readText(regNationKey, QStringLiteral("United States")); }
void Prefs::setRegNation(const QString& value) { write(regNationKey, value); }
