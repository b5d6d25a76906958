// The settings file on a disk that fills: the save fails in words, the earlier file stays
// byte for byte (Qt's own writer reported success and left it empty), and the file is the
// one Qt's native format reads and writes.
#include "platform/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "platform/safe_save.h"
#include "support/read_only.h"
#include "support/small_disk.h"
#include "support/temp_env.h"

namespace {

QByteArray settingsBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesOnDisk(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct SettingsCase {
    const char* name;
    testsupport::SmallDisk::Kind kind;
    qint64 leftFree;  // when the save begins
    int values;       // of 100 characters each
};

class SettingsOnAFillingDisk : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsOnAFillingDisk, KeepTheEarlierFileAndSayWhy) {
    const SettingsCase& c = GetParam();
    testsupport::SmallDisk disk({.bytes = 4 << 20, .kind = c.kind});
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    const QString path = disk.path() + QStringLiteral("/Cadenzo.conf");
    {
        QSettings settings(path, SettingsFile::format());
        settings.setValue(QStringLiteral("currency"), QStringLiteral("EUR"));
        SettingsFile::sync(settings);
    }
    const QByteArray earlier = settingsBytes(path);
    ASSERT_FALSE(earlier.isEmpty());

    disk.fillLeaving(c.leftFree);
    {
        QSettings settings(path, SettingsFile::format());
        for (int i = 0; i < c.values; ++i) settings.setValue(QStringLiteral("key%1").arg(i), QString(100, u'v'));
        try {
            SettingsFile::sync(settings);
            FAIL() << "the settings reported saved on a full disk";
        } catch (const SaveError& error) {
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("“Cadenzo.conf” couldn't be saved.")))
                << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(disk.mounted() ? QStringLiteral("The disk is full.")
                                                             : QStringLiteral("larger than the disk allows")))
                << error.text().toStdString();
        }
        EXPECT_EQ(settingsBytes(path), earlier);
        // What could not be saved still reads as set.
        EXPECT_EQ(settings.value(QStringLiteral("key0")).toString(), QString(100, u'v'));
    }
    disk.unfill();
    EXPECT_EQ(settingsBytes(path), earlier);
    EXPECT_EQ(filesOnDisk(disk.path()), QStringList{QStringLiteral("Cadenzo.conf")});
}

// No room at all; room for part of a file smaller than Qt's write buffer (where Qt's own
// writer left an empty file and reported success); room for part of a larger one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsOnAFillingDisk,
    ::testing::Values(SettingsCase{"no_room", testsupport::SmallDisk::Kind::tmpfs, 0, 40},
                      SettingsCase{"room_for_part_of_a_small_file", testsupport::SmallDisk::Kind::ext4, 3 << 10, 40},
                      SettingsCase{"room_for_part_of_a_large_file", testsupport::SmallDisk::Kind::ext4, 8 << 10, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings that cannot be saved because a folder or the file takes no writes say so: never
// that a folder is missing (the settings' own folder, still to be made, is missing then,
// but only because the folder above it cannot take it).
struct ReadOnlyCase {
    const char* name;
    const char* lockedPath;  // under the scratch folder
    const char* settings;    // under the scratch folder
    bool earlierFile;
    const char* cause;
};

class ReadOnlySettings : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlySettings, SayWhatIsReadOnly) {
    const ReadOnlyCase& c = GetParam();
    const QString root = testsupport::makeTempDir(QStringLiteral("settings"));
    const QString path = root + QLatin1Char('/') + QLatin1String(c.settings);
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/config")));
    if (c.earlierFile) {
        QSettings settings(path, SettingsFile::format());
        settings.setValue(QStringLiteral("currency"), QStringLiteral("EUR"));
        SettingsFile::sync(settings);
    }
    const QByteArray earlier = settingsBytes(path);
    testsupport::ReadOnlyPath locked(root + QLatin1Char('/') + QLatin1String(c.lockedPath));
    if (!locked.ready()) GTEST_SKIP() << locked.skipReason().toStdString();
    QSettings settings(path, SettingsFile::format());
    settings.setValue(QStringLiteral("currency"), QStringLiteral("JPY"));
    try {
        SettingsFile::sync(settings);
        FAIL() << "the settings reported saved where nothing can be written";
    } catch (const SaveError& error) {
        EXPECT_EQ(SettingsFile::cause(error), QLatin1String(c.cause));
    }
    locked.release();
    EXPECT_EQ(settingsBytes(path), earlier);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlySettings,
                         ::testing::Values(ReadOnlyCase{"folder_still_to_be_made", "config",
                                                        "config/Vorlix/Cadenzo.conf", false,
                                                        "The settings folder is read-only."},
                                           ReadOnlyCase{"folder_without_a_file", "config", "config/Cadenzo.conf", false,
                                                        "The settings folder is read-only."},
                                           ReadOnlyCase{"folder_with_a_file", "config", "config/Cadenzo.conf", true,
                                                        "The settings folder is read-only."},
                                           ReadOnlyCase{"file", "config/Cadenzo.conf", "config/Cadenzo.conf", true,
                                                        "The settings file is read-only."}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save refused where the folder takes writes and no settings file exists yet (a policy
// of the system, say) names the refusal: a file that is not there is not read-only.
TEST(SettingsFile, ARefusedSaveOfAFileNotMadeYetIsNotCalledReadOnly) {
    const QString root = testsupport::makeTempDir(QStringLiteral("settings"));
    const QString path = root + QStringLiteral("/Cadenzo.conf");
    ASSERT_FALSE(QFile::exists(path));
    for (const int refusal : {EACCES, EPERM}) {
        EXPECT_EQ(SettingsFile::cause(SaveError(path, refusal, false)).toStdString(),
                  "Cadenzo has no permission to write there.")
            << refusal;
    }
}

TEST(SettingsFile, IsTheFileQtsNativeSettingsUseAndReadsTheirValues) {
    // The tests' main makes this format the default, as the program's does.
    ASSERT_EQ(QSettings().format(), SettingsFile::format());
    QSettings native(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorlix"),
                     QStringLiteral("Cadenzo"));
    EXPECT_EQ(QSettings().fileName(), native.fileName());

    const QString path = testsupport::makeTempDir(QStringLiteral("settings")) + QStringLiteral("/Cadenzo.conf");
    {
        QSettings written(path, QSettings::NativeFormat);
        written.setValue(QStringLiteral("currency"), QStringLiteral("EUR"));
        written.setValue(QStringLiteral("Batch/presets"), QByteArrayLiteral("[{\"name\":\"a, b\"}]"));
    }
    // Read from a copy: the settings of one path share what was read of it.
    const QString copy = path + QStringLiteral(".copy");
    ASSERT_TRUE(QFile::copy(path, copy));
    QSettings ours(copy, SettingsFile::format());
    EXPECT_EQ(ours.value(QStringLiteral("currency")).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(ours.value(QStringLiteral("Batch/presets")).toByteArray(), QByteArrayLiteral("[{\"name\":\"a, b\"}]"));
}

}  // namespace
