#pragma once

#include <QString>
#include <QtGlobal>

// The catalogue's user preferences over QSettings. Every read goes to the settings
// store with its default, so a change made anywhere (the settings window writes the
// same keys) is seen at the next read; every write is stored at once.
namespace Prefs {

QString defaultArtist();  // "" when unset
void setDefaultArtist(const QString& value);

QString defaultLabel();  // "" when unset
void setDefaultLabel(const QString& value);

// The reporting currency; "USD" when unset, a stored empty text stays empty.
QString currency();
void setCurrency(const QString& value);

// True unless a Boolean false is stored (any other stored value reads as true).
bool autoBackup();
void setAutoBackup(bool value);

// 0 (also missing or non-numeric) reads as 24; other values, negative ones too, unchanged.
qint64 backupIntervalHours();
void setBackupIntervalHours(qint64 value);

// 0 (also missing or non-numeric) reads as 14; the floor of 3 is the pruning's business.
qint64 backupsToKeep();
void setBackupsToKeep(qint64 value);

}  // namespace Prefs
