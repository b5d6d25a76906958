#pragma once

#include <QByteArray>
#include <QString>

#include "audio/writer/tag_backup_store.h"
#include "selftest/check_report.h"

// What the groups of the tag round trip share: the check callback, the backup store of the
// run and the picture they write and compare.
namespace TagSelfTest::RoundTrip {

struct Context {
    const SelfTestCheck& check;
    TagBackupStore& backups;
    QByteArray picture;
};

// The audio checksum a group starts from; throws AppError when it cannot be taken, since
// every later "audio identical" check depends on it.
QString initialAudioChecksum(const QString& path);
// The same for the whole file.
QString initialFileChecksum(const QString& path);

// The groups, each given the path its fixture was written to. Errors propagate.
void wavGroup(Context& run, const QString& path);
void mp3Group(Context& run, const QString& path);
void unsyncGroup(Context& run, const QString& path);
void aiffGroup(Context& run, const QString& path);
void flacGroup(Context& run, const QString& path);
// `size` is the number of bytes written for the fixture.
void truncatedGroup(Context& run, const QString& path, qint64 size);
void loudnessGroup(Context& run, const QString& path);

}  // namespace TagSelfTest::RoundTrip
