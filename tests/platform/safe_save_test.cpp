// Saves on a disk that fills: the earlier file stays whole, the failure is told with its
// cause, and nothing half-written is left beside it.
#include "platform/safe_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/free_space.h"
#include "support/small_disk.h"
#include "support/temp_env.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray bytesOf(qsizetype size, char fill) { return QByteArray(size, fill); }

struct FullDiskCase {
    const char* name;
    qsizetype newSize;
    qint64 leftFree;  // what the disk still takes when the save begins
};

class SaveOnAFillingDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(SaveOnAFillingDisk, KeepsTheEarlierFileAndSaysWhy) {
    const FullDiskCase& c = GetParam();
    testsupport::SmallDisk disk;
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    const QString target = disk.path() + QStringLiteral("/Catalog.json");
    const QByteArray earlier = bytesOf(3582, 'e');
    SafeSave::write(target, earlier);

    disk.fillLeaving(c.leftFree);
    try {
        SafeSave::write(target, bytesOf(c.newSize, 'n'));
        FAIL() << "the save reported success on a full disk";
    } catch (const SaveError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("“Catalog.json” couldn't be saved.")))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(disk.mounted() ? QStringLiteral("The disk is full.")
                                                         : QStringLiteral("larger than the disk allows")))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().endsWith(QStringLiteral("The earlier file is unchanged.")))
            << error.text().toStdString();
    }
    disk.unfill();
    EXPECT_EQ(readAll(target), earlier);
    EXPECT_EQ(namesIn(disk.path()), QStringList{QStringLiteral("Catalog.json")});
}

// A save larger than a write buffer, one that fills the disk halfway, and one with no room
// at all (Qt's buffered save reported success on each and left an empty file).
INSTANTIATE_TEST_SUITE_P(Cases, SaveOnAFillingDisk,
                         ::testing::Values(FullDiskCase{"no room left", 4000, 0},
                                           FullDiskCase{"room for part of it", 4 << 20, 1 << 20},
                                           FullDiskCase{"room for less than a buffer", 20000, 8000}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(SafeSave, ACopyCutShortByAFullDiskIsAFailedSaveNotAWholeCopy) {
    testsupport::SmallDisk disk;
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    const QString source = testsupport::makeTempDir() + QStringLiteral("/backup.sqlite");
    SafeSave::write(source, bytesOf(3 << 20, 's'));
    const QString copy = disk.path() + QStringLiteral("/work.sqlite");

    disk.fillLeaving(1 << 20);
    EXPECT_THROW(SafeSave::copy(source, copy), SaveError);
    disk.unfill();
    EXPECT_TRUE(namesIn(disk.path()).isEmpty()) << namesIn(disk.path()).join(u',').toStdString();

    SafeSave::copy(source, copy);
    EXPECT_EQ(readAll(copy), readAll(source));
}

TEST(SafeSave, ANewFileGetsTheUsualPermissionsAndASavedOneKeepsItsOwn) {
    const QString folder = testsupport::makeTempDir();
    const QString path = folder + QStringLiteral("/preset.json");
    const mode_t mask = ::umask(022);
    SafeSave::write(path, "{}");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);

    ::chmod(QFile::encodeName(path).constData(), 0600);
    SafeSave::write(path, "{\"a\":1}");
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ::umask(mask);
    EXPECT_EQ(readAll(path), QByteArray("{\"a\":1}"));
    EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("preset.json")});
}

// A name as long as the file system allows (255 bytes) leaves no room for the hidden
// file's mark: the hidden file takes a shorter part of it, cut between characters.
TEST(SafeSave, ANameAsLongAsTheDiskAllowsIsSavedToo) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("long"));
    const QString accents = QString(125, QChar(0xE9)) + QStringLiteral(".json");                         // 255 bytes
    const QString emoji = QStringLiteral("a") + QString::fromUcs4(U"\U0001F3B5").repeated(62) + ".pdf";  // 253
    for (const QString& name : {accents, emoji}) {
        ASSERT_LE(name.toUtf8().size(), 255);
        SafeSave::write(folder + u'/' + name, "saved");
        EXPECT_EQ(readAll(folder + u'/' + name), QByteArray("saved"));
        EXPECT_EQ(namesIn(folder), QStringList{name});
        QFile::remove(folder + u'/' + name);
    }
}

// Only the exact shape of a safe save's hidden file is taken for one: "." + the name +
// ".cadenzo-save-" + 16 lower-case hexadecimal digits. A user's file that only looks like it
// is not (a sweep of leftovers would delete it).
TEST(SafeSave, LeftoversOfAKilledSaveAreKnownByTheirExactName) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("names"));
    SafeSaveFile save(folder + QStringLiteral("/Catalog.json"));
    const struct {
        QString name;
        bool ours;
    } cases[] = {
        {QFileInfo(save.temporaryPath()).fileName(), true},
        {".Catalog.json.cadenzo-save-0123456789abcdef", true},
        {".My Song.wav.cadenzo-save-ffffffffffffffff", true},
        {"Catalog.json", false},
        {".Catalog.json.cadenzo-save-", false},
        {".Catalog.json.cadenzo-save-0123456789ab", false},       // 12 digits
        {".Catalog.json.cadenzo-save-0123456789abcde", false},    // 15
        {".Catalog.json.cadenzo-save-0123456789abcdef0", false},  // 17
        {".Catalog.json.cadenzo-save-0123456789ABCDEF", false},
        {".Catalog.json.cadenzo-tmp-0123456789abcdef", false},  // a rewrite's
        {"x.cadenzo-save-0123456789abcdef", false},             // not hidden
        {".cadenzo-save-0123456789abcdef", false},              // no name
        {".mp3_001.mp3.cadenzo-beef", false},
        {".My Song.cadenzo-2024", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeSaveFile::isTemporaryName(c.name), c.ours) << c.name.toStdString();
}

TEST(FreeSpace, RefusesWithTheFiguresWhenTheDiskIsShort) {
    testsupport::SmallDisk disk;
    if (!disk.ready() || !disk.mounted()) GTEST_SKIP() << "needs a mounted small disk";
    try {
        FreeSpace::require(disk.path(), 1'200'000'000, QStringLiteral("The batch"));
        FAIL() << "a 8 MB disk took a 1.2 GB batch";
    } catch (const FreeSpace::NotEnoughSpace& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("The batch needs about 1.2 GB, and only ")))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(disk.path())) << error.text().toStdString();
    }
    EXPECT_NO_THROW(FreeSpace::require(testsupport::makeTempDir(), 1000, QStringLiteral("The export")));
}

TEST(FreeSpace, SizesAreInDecimalUnits) {
    EXPECT_EQ(FreeSpace::sizeText(950), QStringLiteral("950 bytes"));
    EXPECT_EQ(FreeSpace::sizeText(12'345'678), QStringLiteral("12.3 MB"));
    EXPECT_EQ(FreeSpace::sizeText(1'234'567'890), QStringLiteral("1.2 GB"));
    EXPECT_EQ(FreeSpace::sizeText(310'000'000), QStringLiteral("310 MB"));
}

}  // namespace
