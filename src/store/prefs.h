#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// The user preferences the catalogue reads, over QSettings: every read goes to the
// settings store with its default, so a value stored anywhere is seen at the next
// read; every write is stored at once and announced with changed(key) on the one
// shared instance (and, when it cannot be saved, with notSaved(message)). Whatever writes these keys (the settings
// window included) goes through the setters here, so that the store and the screens follow the change.
//
// Reads work on any thread; writes belong to the main thread, where shared() lives
// (listeners on other threads receive changed() queued).
class Prefs : public QObject {
    Q_OBJECT

public:
    // The keys, as stored and as announced by changed().
    static constexpr const char* defaultArtistKey = "defaultArtist";
    static constexpr const char* defaultLabelKey = "defaultLabel";
    static constexpr const char* currencyKey = "currency";
    static constexpr const char* autoBackupKey = "autoBackup";
    static constexpr const char* backupIntervalHoursKey = "backupIntervalHours";
    static constexpr const char* backupsToKeepKey = "backupsToKeep";
    static constexpr const char* regClaimantKey = "regClaimant";
    static constexpr const char* regRecordingAuthorKey = "regRecordingAuthor";
    static constexpr const char* regNationKey = "regNation";

    // The instance that announces changes; made on first use.
    static Prefs& shared();

    static QString defaultArtist();  // "" when unset
    static void setDefaultArtist(const QString& value);

    static QString defaultLabel();  // "" when unset
    static void setDefaultLabel(const QString& value);

    // The reporting currency; "USD" when unset, a stored empty text stays empty.
    static QString currency();
    static void setCurrency(const QString& value);

    // True unless a Boolean false is stored (any other stored value reads as true).
    static bool autoBackup();
    static void setAutoBackup(bool value);

    // 0 (also missing or non-numeric) reads as 24; other values, negative ones too, unchanged.
    static qint64 backupIntervalHours();
    static void setBackupIntervalHours(qint64 value);

    // 0 (also missing or non-numeric) reads as 14; the floor of 3 is the pruning's business.
    static qint64 backupsToKeep();
    static void setBackupsToKeep(qint64 value);

    // The owner details of copyright registrations, kept exactly as typed: the claimant
    // and the author of the recordings ("Ardenholt" when unset) and the nation of first
    // publication ("United States" when unset).
    static QString regClaimant();
    static void setRegClaimant(const QString& value);
    static QString regRecordingAuthor();
    static void setRegRecordingAuthor(const QString& value);
    static QString regNation();
    static void setRegNation(const QString& value);

signals:
    // After a setter stored a value under `key` (one of the keys above).
    void changed(const QString& key);
    // After changed(), when the value could not be saved to the settings file (a full
    // disk): the whole message for the user. The value still reads as set until the
    // program quits; the file keeps the earlier one.
    void notSaved(const QString& message);
    // After changed(), when the settings file was written: with it every value whose save
    // failed before (notSaved()) is saved too.
    void saved();

private:
    Prefs() = default;
    static void write(const char* key, const QVariant& value);
};
