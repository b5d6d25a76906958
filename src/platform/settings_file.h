#pragma once

#include <QSettings>
#include <QString>

class SaveError;

// The program's settings file, saved so that a full disk never empties it. Qt 6.4's own
// writer for it reports success when the disk fills during the save and leaves an empty
// file in place of the settings. This format keeps Qt's INI text and file (the same
// "<application>.conf", which earlier versions wrote and still read) but writes it itself:
// every byte written and flushed to disk, checked, before Qt renames it over the earlier
// file. A failed save leaves the earlier file as it was, and the values in memory.
namespace SettingsFile {

// The format (registered on first use).
QSettings::Format format();

// Makes format() the one QSettings() uses in this process. Call before any settings are read.
void useByDefault();

// Writes what `settings` changed to its file now. Throws SaveError, naming the settings
// file and the cause, when it cannot: the earlier file is unchanged.
void sync(QSettings& settings);

// Why the save that threw `error` failed, as a sentence for the user: a settings folder (or
// file) that takes no writes is called read-only, not a missing or unknown one.
QString cause(const SaveError& error);

}  // namespace SettingsFile
