/*
 * Tests the audio scanner on real files made by ffmpeg and mid3v2 and on WAV bytes built in code.
 * It covers parsing titles and versions from names, reading tags from MP3, M4A and WAV, listing a
 * folder tree, and importing into a store. Helpers encode a short sine, tag it or write raw bytes;
 * each test then calls titleFromFileName, splitVersion, readTags, audioFiles, scan or importFolder
 * and compares the result. The store tests use the StoreTest fixture's open() and clock, so each
 * import also leaves a backup. The helpers assert that each external tool ran, so ffmpeg and
 * mid3v2 must be installed for those tests to pass.
 */
#include "exchange/audio_scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtEndian>
#include <cstring>
#include <random>

#include "exchange/tool_run.h"
#include "model/audio_formats.h"
#include "model/fmt.h"
#include "store/catalog_backups.h"
#include "store/store_fixture.h"
#include "support/temp_env.h"

namespace {

using exchangetest::runTool;

// A short sine encoded by ffmpeg, with the given extra arguments (metadata) before the output.
void encode(const QString& path, const QString& codec, const QStringList& extra = {}) {
    // The sine lasts 0.2 s at 44100 Hz, which the duration checks rely on. "-y" overwrites an
    // existing file and "-v error" keeps stderr down to errors for the failure message. The extra
    // arguments go before the path because ffmpeg applies output options to the output file that
    // follows them.
    const auto result = runTool(QStringLiteral("ffmpeg"),
                                QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=440:duration=0.2:sample_rate=44100", "-c:a", codec} +
                                    extra + QStringList{path});
    // In a void helper an ASSERT returns only from the helper, so the calling test keeps running
    // after a failed encode.
    ASSERT_TRUE(result.ok) << path.toStdString() << ": " << result.err.toStdString();
}

void tagMP3(const QString& path, const QStringList& mid3v2Args) {
    // The tag options come first and the file path last, as one mid3v2 call.
    const auto result = runTool(QStringLiteral("mid3v2"), mid3v2Args + QStringList{path});
    ASSERT_TRUE(result.ok) << result.err.toStdString();
}

// Gives the four little-endian bytes of v, the byte order of RIFF size and rate fields.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray chunk(const char* id, const QByteArray& body) {
    // The size field counts only the body, not any pad byte.
    QByteArray out = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    // RIFF chunks start on even offsets, so an odd body gets one zero pad byte. For example, a
    // 3-byte body gives 4 + 4 + 3 + 1 = 12 bytes.
    if (body.size() % 2) out.append('\0');
    return out;
}

// A WAV built in code: 8 kHz mono 16-bit silence with an ACID chunk giving the tempo.
QByteArray wavWithAcidTempo(float tempo) {
    // The fmt body is 16 bytes: two 2-byte fields, the sample rate, the byte rate, then two more
    // 2-byte fields. A byte rate of 16000 is 8000 samples a second times 2 bytes for one 16-bit
    // channel.
    QByteArray fmt;
    fmt += QByteArray::fromHex(
               "0100"
               "0100") +
           le32(8000) + le32(16000) +
           QByteArray::fromHex(
               "0200"
               "1000");
    // The chunk stays all zero except bytes 20 to 23, which receive the tempo.
    QByteArray acid(24, '\0');
    quint32 bits = 0;
    // The float's bits are copied into an integer so that qToLittleEndian can write them without
    // type punning.
    std::memcpy(&bits, &tempo, sizeof bits);
    qToLittleEndian(bits, acid.data() + 20);
    // The 1600 zero bytes of data are 800 16-bit samples, which is 0.1 s at 8000 Hz.
    const QByteArray body = "WAVE" + chunk("fmt ", fmt) + chunk("acid", acid) + chunk("data", QByteArray(1600, '\0'));
    // The RIFF size covers everything after the 8-byte RIFF header, starting at "WAVE".
    return "RIFF" + le32(quint32(body.size())) + body;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // If the file cannot be opened, the assertion ends only this helper and the bytes are not
    // written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// artistBefore is the artist already known before the name is parsed. An artist taken from "Artist
// - Title" replaces it only when it is empty. The split is at the first " - ", so "A - B - C"
// gives artist A and title "B - C". Underscores become spaces, and a name with no extension is
// kept whole.
TEST(AudioScannerNames, TitlesAndVersionsFromNames) {
    const struct {
        const char* path;
        const char* artistBefore;
        const char* title;
        const char* artist;
    } names[] = {
        {"/m/Artist Name - Song Title.wav", "", "Song Title", "Artist Name"},
        {"/m/Artist Name - Song Title.wav", "Tagged", "Song Title", "Tagged"},
        {"/m/my_song.mp3", "", "my song", ""},
        {"/m/A - B - C.flac", "", "B - C", "A"},
        {"/m/no extension", "", "no extension", ""},
    };
    for (const auto& n : names) {
        // titleFromFileName takes the artist by reference and may change it in place.
        QString artist = QString::fromUtf8(n.artistBefore);
        EXPECT_EQ(AudioScanner::titleFromFileName(QString::fromUtf8(n.path), artist), n.title) << n.path;
        EXPECT_EQ(artist, n.artist) << n.path;
    }
    // Only a trailing parenthesised group that names a version is split off, and its wording is
    // normalised: "club mix" becomes "Club Mix", "Club Remix" becomes "Remix", "A Cappella Take"
    // becomes "Acapella" and "Extended" becomes "Extended Mix". A "feat." group, or text after the
    // group, leaves the title whole.
    const struct {
        const char* title;
        const char* rest;
        std::optional<QString> version;
    } versions[] = {
        {"Night Drive (Club Mix)", "Night Drive", "Club Mix"},
        {"Night Drive (club mix)", "Night Drive", "Club Mix"},
        {"Night Drive (Club Remix)", "Night Drive", "Remix"},
        {"Night Drive (A Cappella Take)", "Night Drive", "Acapella"},
        {"Night Drive (feat. Someone)", "Night Drive (feat. Someone)", std::nullopt},
        {"Night Drive (Club Mix) edit", "Night Drive (Club Mix) edit", std::nullopt},
        {"(Radio Edit) (Extended)", "(Radio Edit)", "Extended Mix"},
    };
    for (const auto& v : versions) {
        const auto [rest, version] = AudioScanner::splitVersion(QString::fromUtf8(v.title));
        EXPECT_EQ(rest, v.rest) << v.title;
        EXPECT_EQ(version, v.version) << v.title;
    }
}

class AudioScannerFiles : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder.
    void SetUp() override { folder = testsupport::makeTempDir(QStringLiteral("scan")); }
    QString folder;
};

TEST_F(AudioScannerFiles, ReadsTheTagsANewSongNeeds) {
    const QString mp3 = folder + "/tagged.mp3";
    encode(mp3, "libmp3lame");
    // "-g 17" gives a numeric genre that readTags is expected to turn into the name "Rock". The
    // composer string keeps both the ";" and "/" separators.
    tagMP3(mp3, {"-t",     "Night Drive (Club Mix)",
                 "-a",     "Ardenholt",
                 "-A",     "Nights",
                 "-g",     "17",
                 "--TCOM", "Ann; Bob / Cy",
                 "--TBPM", "128",
                 "--TKEY", "Am",
                 "--TSRC", "usabc2500001",
                 "--TDRC", "2024-05-06",
                 "--TCOP", "2024 Ardenholt",
                 "--TPUB", "Pub House"});
    const AudioTags tags = AudioScanner::readTags(mp3);
    EXPECT_EQ(tags.title, "Night Drive (Club Mix)");
    EXPECT_EQ(tags.artist, "Ardenholt");
    EXPECT_EQ(tags.album, "Nights");
    EXPECT_EQ(tags.genre, "Rock");
    EXPECT_EQ(tags.composer, "Ann; Bob / Cy");
    EXPECT_EQ(tags.bpm, 128);
    EXPECT_EQ(tags.key, "Am");
    // readTags keeps the ISRC exactly as tagged. Only the store import reformats it.
    EXPECT_EQ(tags.isrc, "usabc2500001");
    EXPECT_EQ(Fmt::day(tags.year), "2024-05-06");
    EXPECT_EQ(tags.copyright, "2024 Ardenholt");
    EXPECT_EQ(tags.publisher, "Pub House");
    // The encoded duration may differ from 0.2 s by up to 0.06 s, allowing for encoder padding.
    EXPECT_NEAR(tags.duration, 0.2, 0.06);

    const QString m4a = folder + "/tagged.m4a";
    // For M4A the tags are written by ffmpeg's -metadata options, and the lyrics member is read as
    // well.
    encode(m4a, "aac",
           {"-metadata", "title=Mobile Title", "-metadata", "artist=M4A Artist", "-metadata", "genre=Ambient",
            "-metadata", "date=2023", "-metadata", "composer=Ann; Bob", "-metadata", "copyright=2023 M4A Label",
            "-metadata", "lyrics=First line"});
    const AudioTags media = AudioScanner::readTags(m4a);
    EXPECT_EQ(media.title, "Mobile Title");
    EXPECT_EQ(media.artist, "M4A Artist");
    EXPECT_EQ(media.genre, "Ambient");
    EXPECT_EQ(media.composer, "Ann; Bob");
    EXPECT_EQ(media.copyright, "2023 M4A Label");
    EXPECT_EQ(media.lyrics, "First line");
    // A tag that holds only a year gives January 1 of that year.
    EXPECT_EQ(Fmt::day(media.year), "2023-01-01");
    EXPECT_GT(media.duration, 0.1);

    const QString untagged = folder + "/Artist Name - Song Title.wav";
    // "-map_metadata -1" drops all tags and "+bitexact" leaves out the encoder tag, so the title
    // and artist can come only from the file name.
    encode(untagged, "pcm_s16le", {"-map_metadata", "-1", "-fflags", "+bitexact"});
    const AudioTags fromName = AudioScanner::readTags(untagged);
    EXPECT_EQ(fromName.title, "Song Title");
    EXPECT_EQ(fromName.artist, "Artist Name");

    const QString acid = folder + "/loop.wav";
    // The tempo comes only from the acid chunk, because this file has no tags. 128.0f is read back
    // as 128.
    writeFile(acid, wavWithAcidTempo(128.0f));
    EXPECT_EQ(AudioScanner::readTags(acid).bpm, 128);

    // A bext description of 79 characters becomes the title. One of 80 does not, and the title
    // falls back to the file name stem "bext80".
    for (const int length : {79, 80}) {
        const QString bext = folder + QStringLiteral("/bext%1.wav").arg(length);
        encode(bext, "pcm_s16le", {"-write_bext", "1", "-metadata", "description=" + QString(length, u'd')});
        EXPECT_EQ(AudioScanner::readTags(bext).title, length < 80 ? QString(length, u'd') : QStringLiteral("bext80"))
            << length;
    }
}

TEST_F(AudioScannerFiles, ListsAudioFilesWithoutFollowingLinksOrHiddenEntries) {
    QDir(folder).mkpath("sub/deeper");
    QDir(folder).mkpath(".hidden");
    // Every file holds just "x", so the listing is judged only by names and file kinds. The list
    // mixes hidden entries, a non-audio extension, an upper-case extension and non-ASCII names.
    for (const char* name : {"b.mp3", "A.WAV", "sub/z.flac", "sub/deeper/c.aiff", ".hidden/h.mp3", ".dot.mp3",
                             "notes.txt", "sub/é.mp3", "sub/\U0001F3B5.mp3", "sub/\uFF21.mp3"})
        writeFile(folder + u'/' + QString::fromUtf8(name), "x");
    // A link to the parent folder would make the walk loop if links were followed.
    ASSERT_EQ(::symlink("..", QFile::encodeName(folder + "/sub/loop").constData()), 0);
    // A link that names an audio file must still be left out of the listing.
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "/b.mp3").constData(),
                        QFile::encodeName(folder + "/link.mp3").constData()),
              0);
    // A FIFO named ".mp3" is not a regular file and must not be listed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.mp3").constData(), 0600), 0);
    // A name that is not UTF-8 cannot be kept as a path.
    const QByteArray badName = QFile::encodeName(folder) + "/bad\xff.mp3";
    // POSIX open writes the raw byte name, which QFile would have to decode first.
    const int fd = ::open(badName.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const AudioScanner::Listing listing = AudioScanner::audioFiles(folder);
    QStringList relative;
    // Strips the folder and its slash so the paths compare as relative names.
    for (const QString& path : listing.files) relative.append(path.mid(folder.size() + 1));
    // Code point order: upper case first, U+FF21 before the U+1F3B5 of four UTF-8 bytes.
    EXPECT_EQ(relative, QStringList({"A.WAV", "b.mp3", "sub/deeper/c.aiff", "sub/z.flac", "sub/é.mp3",
                                     QString::fromUtf8("sub/\uFF21.mp3"), QString::fromUtf8("sub/\U0001F3B5.mp3")}));
    // The undecodable name goes to the unreadable list, with U+FFFD in place of the bad byte.
    ASSERT_EQ(listing.unreadable.size(), 1);
    EXPECT_TRUE(listing.unreadable.front().endsWith(QStringLiteral("/bad\uFFFD.mp3")));

    // Trailing slashes on the folder still give the same full paths.
    EXPECT_EQ(AudioScanner::audioFiles(folder + "//").files, listing.files);
    // A folder that does not exist gives an empty listing rather than an error.
    EXPECT_TRUE(AudioScanner::audioFiles(folder + "/missing").files.isEmpty());
}

class AudioScannerStore : public StoreTest {};

// The inner folder is imported first and then the whole tree, so files already linked are skipped.
// The test also checks the writer splits, the formatted codes and the notes that the import builds
// from tags.
TEST_F(AudioScannerStore, ImportsEachFileOnceWithWritersAndLinks) {
    const QString music = testsupport::makeTempDir(QStringLiteral("music"));
    QDir(music).mkpath("inner");
    const QString three = music + "/inner/Three Writers.mp3";
    encode(three, "libmp3lame");
    tagMP3(three, {"-t", "Shared (Radio Edit)", "--TCOM", "Ann; Bob / Cy", "-A", "LP"});
    const QString one = music + "/inner/One Writer.mp3";
    encode(one, "libmp3lame");
    tagMP3(one, {"-t", "Solo", "-a", "Solo Artist", "--TCOM", "Ann", "--TSRC", "usabc2500001", "--TKEY", "8A"});
    const QString plain = music + "/my_song.mp3";
    encode(plain, "libmp3lame");
    // These settings supply the artist for a file without one and the label for every imported
    // song.
    QSettings().setValue("defaultArtist", "Default Artist");
    QSettings().setValue("defaultLabel", "Default Label");

    auto store = open();
    // The outer folder's own file first, then the inner folder: the first scan covers only it.
    int progressCalls = 0;
    // The progress callback only counts its calls. With two files at least two calls are expected.
    const AudioScanner::ScanPlan inner =
        AudioScanner::importFolder(music + "/inner", *store, Work{{}, [&](double) { ++progressCalls; }});
    EXPECT_EQ(inner.text(), "2 added, 0 skipped");
    EXPECT_GE(progressCalls, 2);
    ASSERT_EQ(store->songs().size(), 2u);

    clock = clock.addingSeconds(60);  // a backup of its own
    // The second scan covers the whole tree. The two inner files are already in the store and are
    // skipped, so only my_song.mp3 is added, and each import leaves its own backup.
    const AudioScanner::ScanPlan all = AudioScanner::importFolder(music, *store);
    EXPECT_EQ(all.added, 1);
    EXPECT_EQ(all.skipped, 2);
    ASSERT_EQ(store->songs().size(), 3u);
    EXPECT_EQ(store->files().size(), 3u);
    EXPECT_EQ(store->backups().backupList().size(), 2);

    for (const Song& song : store->songs()) {
        const auto master = store->masterAudio(song.id);
        ASSERT_TRUE(master) << song.title.toStdString();
        EXPECT_EQ(song.status, "Mastered");
        EXPECT_EQ(song.label, "Default Label");
        // The file's creation time where the file system keeps one; these files have no year tag.
        EXPECT_EQ(song.dateCreated.has_value(), QFileInfo(master->path).birthTime().isValid());
        const QList<Credit> writers = store->writersFor(song.id);
        if (master->path == three) {
            EXPECT_EQ(song.title, "Shared");
            EXPECT_EQ(song.version, "Radio Edit");
            EXPECT_EQ(song.artist, "Default Artist");
            ASSERT_EQ(writers.size(), 3);
            // Writers without shares split 100 evenly. For three writers, 100/3 gives 33.34 to the
            // first and 33.33 to each of the others, so the total is exactly 100.
            EXPECT_EQ(writers[0].split, 33.34);
            EXPECT_EQ(writers[1].split, 33.33);
            EXPECT_EQ(writers[2].name, "Cy");
            // A writer read from the Composer tag gets "None" as the PRO.
            EXPECT_EQ(writers[2].pro, "None");
            // The notes record the album tag and warn about the even split, because the song has
            // no album field of its own.
            EXPECT_EQ(song.notes,
                      "Imported from album tag: LP\nWriters imported from the file's Composer tag with an "
                      "even split — check the real shares.");
        } else if (master->path == one) {
            EXPECT_EQ(song.artist, "Solo Artist");
            // The ISRC is upper-cased and hyphenated: usabc2500001 becomes US-ABC-25-00001.
            EXPECT_EQ(song.isrc, "US-ABC-25-00001");
            // The key code "8A" is stored as "A minor".
            EXPECT_EQ(song.musicalKey, "A minor");
            ASSERT_EQ(writers.size(), 1);
            EXPECT_EQ(writers[0].split, 100);
            // With no album tag and a single writer the import adds no notes.
            EXPECT_EQ(song.notes, "");
        } else {
            EXPECT_EQ(master->path, plain);
            // The file's label is its file name. With no tags, the title comes from the name with
            // the underscore as a space, and the version defaults to "Original Mix".
            EXPECT_EQ(master->label, "my_song.mp3");
            EXPECT_EQ(song.title, "my song");
            EXPECT_EQ(song.version, "Original Mix");
        }
    }
}

TEST_F(AudioScannerStore, AFileThatCannotBeReadIsNamed) {
    // Root can read the file and folder even without permissions, so nothing would be refused.
    if (::geteuid() == 0) GTEST_SKIP() << "every file is readable to root";
    const QString music = testsupport::makeTempDir(QStringLiteral("locked"));
    writeFile(music + "/Locked Song.mp3", "x");
    ASSERT_TRUE(QFile::setPermissions(music + "/Locked Song.mp3", QFileDevice::Permissions()));
    QDir(music).mkpath("closed");
    writeFile(music + "/closed/inside.mp3", "x");
    // The folder itself is unreadable, so the scan names "closed" rather than the file inside it.
    ASSERT_TRUE(QFile::setPermissions(music + "/closed", QFileDevice::Permissions()));

    auto store = open();
    const AudioScanner::ScanPlan plan = AudioScanner::importFolder(music, *store);
    // Owner access is restored before the checks, so a failed expectation leaves no folder that
    // later cleanup cannot enter.
    QFile::setPermissions(music + "/closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(plan.added, 0);
    // Each unreadable entry is named by its last path component in curly quotes.
    EXPECT_EQ(plan.text(), "0 added, 0 skipped, 2 couldn't be read: “Locked Song.mp3”, “closed”");
    EXPECT_TRUE(store->songs().empty());
}

// Bytes from a fixed seed, so a failure repeats.
QByteArray noise(qsizetype size) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(43);
    QByteArray bytes(size, Qt::Uninitialized);
    // Each generator output gives one byte from its low 8 bits.
    for (char& byte : bytes) byte = char(random() & 0xFF);
    return bytes;
}

// Files that give no song: nothing in them is audio the reader recognises, or there is
// nothing to read. Each is named among the files that could not be read.
TEST(AudioScannerRefusals, FilesWithoutReadableAudioAreNamedNotAdded) {
    const struct {
        const char* name;
        QByteArray bytes;  // null: listed, then gone before it was read
    } cases[] = {
        {"Empty.mp3", QByteArray("")},          {"Noise.flac", noise(100'000)},
        {"Noise.wav", noise(100'000)},          {"Noise.aiff", noise(100'000)},
        {"Noise.mp3", noise(100'000)},          {"Noise.m4a", noise(100'000)},
        {"Noise.ogg", noise(100'000)},          {"Text.flac", QByteArray("not audio at all")},
        {"Head only.flac", QByteArray("fLaC")}, {"Vanished.mp3", QByteArray()},
    };
    const QString music = testsupport::makeTempDir(QStringLiteral("refusals"));
    encode(music + "/Real.flac", "flac");
    // The listing is built by hand rather than read from disk, so a file that was never written
    // can still be in it.
    AudioScanner::Listing listing{{music + "/Real.flac"}, {}};
    for (const auto& c : cases) {
        const QString path = music + u'/' + QString::fromUtf8(c.name);
        // QByteArray("") is empty but not null, so Empty.mp3 is written with zero bytes. Only the
        // null entry, Vanished.mp3, is never created.
        if (!c.bytes.isNull()) writeFile(path, c.bytes);
        listing.files.append(path);
    }

    // scan works on the listing alone, with default values for its two other arguments.
    const AudioScanner::ScanPlan plan = AudioScanner::scan(listing, {}, {});
    ASSERT_EQ(plan.bundle.songs.size(), 1u);
    EXPECT_EQ(plan.bundle.songs.front().title, "Real");
    ASSERT_EQ(plan.bundle.files.size(), 1u);
    QStringList refused;
    // Names come back in listing order, which is the order of the cases.
    for (const QString& path : plan.unreadable) refused.append(AudioFormats::lastPathComponent(path));
    QStringList expected;
    for (const auto& c : cases) expected.append(QString::fromUtf8(c.name));
    EXPECT_EQ(refused, expected);
    // The summary names only the first three unreadable files and then adds an ellipsis.
    EXPECT_EQ(plan.text(), "1 added, 0 skipped, 10 couldn't be read: “Empty.mp3”, “Noise.flac”, “Noise.wav”, …");
}

}  // namespace
