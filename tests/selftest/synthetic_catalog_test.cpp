// The synthetic performance catalogue: its records, its WAV masters byte for byte at the
// start, its covers' design, and a whole setup into a fresh catalogue.
#include "selftest/synthetic_catalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <functional>
#include <set>

#include "platform/safe_save.h"
#include "selftest/audio_fixtures.h"
#include "selftest/synthetic_media.h"
#include "store/catalog_store.h"
#include "support/small_disk.h"
#include "support/temp_env.h"

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each byte goes through quint8 before widening, so a byte above 0x7F is not sign-extended into
// the higher bits.
quint32 readLE32(const QByteArray& bytes, int at) {
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16 |
           quint32(quint8(bytes[at + 3])) << 24;
}

// writeWAV(path, seconds, seed) writes a 44-byte header and then the samples. The exact bytes pin
// down the format and the generator's first output for seeds 0 and 1.
TEST(SyntheticMaster, HeaderAndFirstFramesFollowTheSeed) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("wav"));
    ASSERT_TRUE(PerfHarness::writeWAV(folder + QStringLiteral("/m0.wav"), 1, 0));
    ASSERT_TRUE(PerfHarness::writeWAV(folder + QStringLiteral("/m1.wav"), 1, 1));
    const QByteArray m0 = readAll(folder + QStringLiteral("/m0.wav"));
    ASSERT_EQ(m0.size(), 44 + 288000);
    // The RIFF size counts everything after its own eight bytes: 44 + 288000 − 8.
    EXPECT_EQ(m0.left(16), QByteArray("RIFF\x24\x65\x04\x00WAVEfmt ", 16));  // 288000 + 36
    EXPECT_EQ(readLE32(m0, 16), 16u);
    EXPECT_EQ(m0.mid(20, 16), QByteArray("\x01\x00\x02\x00\x80\xBB\x00\x00\x00\x65\x04\x00\x06\x00\x18\x00", 16));
    EXPECT_EQ(m0.mid(36, 4), QByteArray("data"));
    // The data chunk's size equals the bytes after the 44-byte header.
    EXPECT_EQ(readLE32(m0, 40), 288000u);
    // Any change to the sample generator or its seeding shows up in these first bytes.
    EXPECT_EQ(m0.mid(44, 12), QByteArray("\x6F\x0E\x03\x6F\x0E\x03\x77\x39\xFF\x77\x39\xFF", 12));  // 200303, -50825
    // A different seed gives different first samples.
    EXPECT_EQ(readAll(folder + QStringLiteral("/m1.wav")).mid(44, 6), QByteArray("\xB4\x0F\x03\xB4\x0F\x03", 6));
}

TEST(SyntheticMaster, RefusesSizesAndSeedsBeyondTheHeader) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("wav"));
    const QString path = folder + QStringLiteral("/refused.wav");
    struct Case {
        qint64 seconds, seed;
    } refused[] = {{14914, 0}, {-1, 0}, {1, -1}, {1, 4294967289}};
    for (const Case& c : refused) {
        EXPECT_FALSE(PerfHarness::writeWAV(path, c.seconds, c.seed)) << c.seconds << " s, seed " << c.seed;
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // maxMasterSeed itself is accepted, and zero seconds writes the header alone.
    EXPECT_TRUE(PerfHarness::writeWAV(path, 0, PerfHarness::maxMasterSeed));  // the largest seed, no audio
    EXPECT_EQ(QFileInfo(path).size(), 44);
}

// coverDesign(seed) gives the gradient's two colours and 60 circles. Seed 0 fixes the values
// below, and seed 13 moves the starting hue to 1/12.
TEST(SyntheticCover, DesignFollowsTheSeed) {
    const PerfHarness::CoverDesign zero = PerfHarness::coverDesign(0);
    EXPECT_NEAR(zero.from.hsvHueF(), 0.0, 1e-3);
    EXPECT_NEAR(zero.from.hsvSaturationF(), 0.8, 1e-3);
    EXPECT_NEAR(zero.from.valueF(), 0.9, 1e-3);
    EXPECT_NEAR(zero.to.hsvHueF(), 0.4, 1e-3);
    EXPECT_NEAR(zero.to.hsvSaturationF(), 0.7, 1e-3);
    EXPECT_NEAR(zero.to.valueF(), 0.3, 1e-3);
    ASSERT_EQ(zero.circles.size(), 60u);
    EXPECT_EQ(zero.circles[0].diameter, 310);
    EXPECT_EQ(zero.circles[0].x, 759);
    EXPECT_EQ(zero.circles[0].y, 2895);
    EXPECT_DOUBLE_EQ(zero.circles[0].hue, 0.6);
    EXPECT_NEAR(PerfHarness::coverDesign(13).from.hsvHueF(), 1.0 / 12.0, 1e-3);
    // Every circle's diameter lies in [50, 950), and its x and y lie in [0, 3000).
    for (const PerfHarness::CoverCircle& circle : zero.circles) {
        EXPECT_TRUE(circle.diameter >= 50 && circle.diameter < 950);
        EXPECT_TRUE(circle.x >= 0 && circle.x < 3000 && circle.y >= 0 && circle.y < 3000);
    }

    const QString path = testsupport::makeTempDir(QStringLiteral("cover")) + QStringLiteral("/art.jpg");
    // writeArtwork(path, seed, edge) writes a square JPEG with sides of edge pixels. A negative
    // seed is refused.
    ASSERT_TRUE(PerfHarness::writeArtwork(path, 0, 120));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(120, 120));
    EXPECT_FALSE(PerfHarness::writeArtwork(path + QStringLiteral(".neg"), -1, 120));
}

// A master, a cover or a fixture that the disk has no room for is left out (the fixture
// saying why): the earlier file stays whole and nothing half-written is left beside it.
TEST(SyntheticFiles, WhatTheDiskHasNoRoomForIsLeftOut) {
    testsupport::SmallDisk disk;
    // The test is skipped where no small disk can be set up.
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> write;  // whether the file was written
    };
    // A write reports false when it was left out. The fixture writer throws a SaveError instead,
    // and its message depends on whether the small disk is mounted.
    const std::vector<Case> cases = {
        {"master", [](const QString& path) { return PerfHarness::writeWAV(path, 2, 3); }},
        {"cover", [](const QString& path) { return PerfHarness::writeArtwork(path, 5, 600); }},
        {"fixture",
         [&disk](const QString& path) {
             try {
                 TagSelfTest::writeFixture(path, TagSelfTest::wav({.seconds = 1.0}));
             } catch (const SaveError& error) {
                 EXPECT_TRUE(error.text().contains(disk.mounted() ? "The disk is full." : "larger than the disk"))
                     << error.text().toStdString();
                 return false;
             }
             return true;
         }},
    };
    for (const Case& c : cases) {
        const QString path = disk.path() + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(c.write(path)) << c.name;
        const QByteArray earlier = readAll(path);
        // Only half the earlier file's size is left free, so the rewrite cannot fit.
        disk.fillLeaving(earlier.size() / 2);
        EXPECT_FALSE(c.write(path)) << c.name;
        disk.unfill();
        // The failed rewrite leaves the earlier file byte for byte.
        EXPECT_EQ(readAll(path), earlier) << c.name;
        // Only that one file remains, hidden files counted, so no temporary file from the failed
        // write is left behind.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(c.name)})
            << c.name;
        // Each case starts on an empty disk.
        QFile::remove(path);
    }
}

// setup(store, folder, count, options) fills the store and the media folder and returns a summary
// line. Song k is titled "Perf Song k", and its cover and master are numbered k − 1. For 25 songs:
// one credit each, six royalty lines each (150 in all), and file links only for the 20 masters.
TEST(SyntheticCatalogue, SetupOf25SongsMakesWhatItShould) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("perf"));
    CatalogStore store(folder);
    const QString line = PerfHarness::setup(store, folder, 25, {.masterSeconds = 1, .coverEdge = 16});
    EXPECT_EQ(line, QStringLiteral("PERF SETUP: 25 songs in ") + folder);
    EXPECT_EQ(store.songs().size(), 25u);
    EXPECT_EQ(store.credits().size(), 25u);
    EXPECT_EQ(store.royalties().size(), 150u);
    EXPECT_EQ(store.files().size(), 20u);

    const RecordList<Song>& songs = store.songs();
    const auto count = [&songs](auto test) { return std::count_if(songs.begin(), songs.end(), test); };
    EXPECT_EQ(count([](const Song& s) { return !s.isrc.isEmpty(); }), 13);
    EXPECT_EQ(count([](const Song& s) { return s.status == QStringLiteral("Released"); }), 9);
    const auto song = [&songs](int k) {
        return *std::find_if(songs.begin(), songs.end(), [k](const Song& s) {
            return s.title == QStringLiteral("Perf Song ") + QString::number(k);
        });
    };
    EXPECT_TRUE(song(2).isrc.isEmpty());
    // Song 3's ISRC ends in its own number.
    EXPECT_EQ(song(3).isrc, QStringLiteral("US-ZK8-25-00003"));
    EXPECT_EQ(song(1).artworkPath, folder + QStringLiteral("/media/art-0.jpg"));
    EXPECT_EQ(song(6).genre, QStringLiteral("House"));
    EXPECT_EQ(song(6).bpm, 105);
    const auto amounts = [&store](const Song& s) {
        std::vector<double> values;
        for (const RoyaltyEntry& line : store.royaltiesFor(s.id)) values.push_back(line.amount);
        std::sort(values.begin(), values.end());
        return values;
    };
    // Each song has six amounts. Sorted, song 1's run from 0.5 up in steps of 3.
    EXPECT_EQ(amounts(song(1)), (std::vector<double>{0.5, 3.5, 6.5, 9.5, 12.5, 15.5}));
    EXPECT_EQ(amounts(song(8)), (std::vector<double>{2.5, 5.5, 8.5, 11.5, 14.5, 49.5}));
    ASSERT_TRUE(store.masterAudio(song(1).id));
    EXPECT_EQ(store.masterAudio(song(1).id)->label, QStringLiteral("master-0.wav"));
    // Songs past the 20th have no master.
    EXPECT_FALSE(store.masterAudio(song(21).id));

    QStringList expected;
    for (int i = 0; i < 25; ++i) expected << QStringLiteral("art-%1.jpg").arg(i);
    for (int i = 0; i < 20; ++i) expected << QStringLiteral("master-%1.wav").arg(i);
    // Both lists are sorted, so the comparison does not depend on the order entryList returns.
    QStringList made = QDir(folder + QStringLiteral("/media")).entryList(QDir::Files);
    std::sort(expected.begin(), expected.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, expected);
}

// A large setup draws and writes only the distinct covers and masters: every song still
// names a file of its own, a hard link to one of them.
TEST(SyntheticCatalogue, SetupWritesOnlyTheDistinctFilesAndLinksTheRest) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("perf"));
    CatalogStore store(folder);
    constexpr int songCount = 40;
    PerfHarness::setup(store, folder, songCount, {.masterSeconds = 1, .coverEdge = 16});
    const QString media = folder + QStringLiteral("/media/");
    const auto inode = [](const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    std::set<ino_t> files;
    for (const QString& name : QDir(media).entryList(QDir::Files)) files.insert(inode(media + name));
    EXPECT_EQ(files.size(), size_t(PerfHarness::distinctCovers + PerfHarness::distinctMasters));

    ASSERT_EQ(store.songs().size(), size_t(songCount));
    for (const Song& song : store.songs()) {
        // The title's last word, minus one, gives the number of the song's files.
        const int i = song.title.section(u' ', -1).toInt() - 1;
        const QString own = media + QStringLiteral("art-%1.jpg").arg(i);
        EXPECT_EQ(song.artworkPath, own);
        // Cover i is a link to cover i % distinctCovers.
        EXPECT_EQ(inode(own), inode(media + QStringLiteral("art-%1.jpg").arg(i % PerfHarness::distinctCovers))) << i;
        EXPECT_EQ(QImageReader(own).size(), QSize(16, 16)) << i;
        const std::optional<FileLink> master = store.masterAudio(song.id);
        // Only the first 20 songs get a master.
        ASSERT_EQ(master.has_value(), i < 20) << i;
        if (!master) continue;
        EXPECT_EQ(master->path, media + QStringLiteral("master-%1.wav").arg(i));
        // Master i is a link to master i % distinctMasters.
        EXPECT_EQ(inode(master->path),
                  inode(media + QStringLiteral("master-%1.wav").arg(i % PerfHarness::distinctMasters)))
            << i;
        EXPECT_NE(inode(master->path), ino_t(0)) << i;
    }
}

// A count of zero or below writes nothing and reports 0 songs, but still creates the media folder,
// empty.
TEST(SyntheticCatalogue, SetupOfNoSongsOnlyMakesTheFolder) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("perf"));
    CatalogStore store(folder);
    EXPECT_EQ(PerfHarness::setup(store, folder, 0), QStringLiteral("PERF SETUP: 0 songs in ") + folder);
    EXPECT_EQ(PerfHarness::setup(store, folder, -3), QStringLiteral("PERF SETUP: 0 songs in ") + folder);
    EXPECT_TRUE(QDir(folder + QStringLiteral("/media")).isEmpty());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/media")).isDir());
}

}  // namespace
