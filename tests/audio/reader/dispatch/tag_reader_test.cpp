/*
 * Checks TagReader::read on paths that fail or refuse writing: a missing path, a folder, a named
 * pipe, a name that isn't UTF-8, an unreadable file, read-only containers and locked files. It
 * also covers a tag past the read limit and tiny files of each kind. Each test writes its files
 * into a fresh temporary folder and checks the warnings, the write block and the technical details
 * in the returned FileMetadata.
 */
#include "audio/reader/tag_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "audio/reader/core/qt_printers.h"
#include "audio/reader/id3/id3_builders.h"
#include "dispatch_files.h"
#include "support/temp_env.h"

namespace {

// Expected messages: the first is a warning, and the other two are write blocks.
const QString unreadableWarning = QStringLiteral("The file can't be read (missing, or no permission).");
const QString unreadableBlock = QStringLiteral("The file can't be read.");
const QString lockedBlock = QStringLiteral("The file or its drive is locked or read-only.");

using dispatchtest::mpegFrames;

QString writeFile(const QString& name, const QByteArray& content) {
    return dispatchtest::writeFile(QStringLiteral("tagreader"), name, content);
}

// Makes a file unwritable for this process for the scope: the immutable flag when running as
// root (which ignores permission bits), else the permission bits.
class ReadOnly {
public:
    explicit ReadOnly(const QString& path) : path_(path) {
        if (::geteuid() == 0) {
            // chattr's exit code is the only sign the flag took. ok_ stays false otherwise, and
            // the test that uses it skips.
            immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
            ok_ = immutable_;
        } else {
            // For a non-root user, permission bits 0444 leave the file readable but not writable.
            ok_ = ::chmod(QFile::encodeName(path).constData(), 0444) == 0;
        }
    }
    // Only the immutable flag is lifted, since an immutable file cannot be removed afterwards.
    // Permission bits set by chmod stay as they are.
    ~ReadOnly() {
        if (immutable_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    }
    bool ok() const { return ok_; }

private:
    QString path_;
    bool immutable_ = false;
    bool ok_ = false;
};

TEST(TagReader, MissingFile) {
    // Even with no file, the container comes from the extension and the url keeps the path as
    // given.
    const FileMetadata meta = TagReader::read(QStringLiteral("/nonexistent/folder/song.flac"));
    EXPECT_EQ(meta.container, AudioContainer::flac);
    EXPECT_EQ(meta.url, QStringLiteral("/nonexistent/folder/song.flac"));
    EXPECT_EQ(meta.tech.fileSize, 0u);
    EXPECT_EQ(meta.warnings, QStringList{unreadableWarning});
    EXPECT_EQ(meta.writeBlock, unreadableBlock);
    EXPECT_TRUE(meta.fields.isEmpty());
    EXPECT_TRUE(meta.chunks.isEmpty());
}

// A folder or a named pipe is not an audio file: nothing hangs and nothing may be written.
TEST(TagReader, NotARegularFile) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("notregular"));
    // A folder named like an MP3 and a pipe named like a WAV, so the names alone would pass for
    // audio.
    const QString folder = dir + QStringLiteral("/album.mp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir + QStringLiteral("/pipe.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a pipe for reading waits for a writer, so a hang here would mean the reader opened
    // it.
    for (const QString& path : {folder, fifo}) {
        const FileMetadata meta = TagReader::read(path);
        EXPECT_EQ(meta.warnings, QStringList{unreadableWarning});
        EXPECT_EQ(meta.writeBlock, unreadableBlock);
        EXPECT_EQ(meta.tech.fileSize, 0u);
    }
}

// Qt decodes bytes of a name that are not UTF-8 as replacement characters, and that text names
// no file: the reader says so instead of calling the file missing.
TEST(TagReader, NameThatIsNotUTF8) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("names"));
    const QByteArray raw = QFile::encodeName(dir) + "/song-\xff\xfe.mp3";
    // The file is created from the raw bytes with POSIX calls, since a QString path could not name
    // it.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray frames = mpegFrames(3);
    ASSERT_EQ(::write(fd, frames.constData(), size_t(frames.size())), frames.size());
    ::close(fd);
    // decodeName gives the text Qt would pass along. That text names no file, and the reader must
    // report the name rather than a missing file.
    const FileMetadata meta = TagReader::read(QFile::decodeName(raw));
    ASSERT_EQ(meta.warnings.size(), 1);
    EXPECT_TRUE(meta.warnings.first().contains(QStringLiteral("not valid UTF-8")))
        << meta.warnings.first().toStdString();
    EXPECT_EQ(meta.writeBlock, QStringLiteral("The file's name is not valid UTF-8 text; rename the file first."));
}

TEST(TagReader, UnreadableFile) {
    // Root reads a file whatever its permission bits, so this test can't make the file unreadable.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const QString path = writeFile(QStringLiteral("locked.mp3"), mpegFrames(3));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    const FileMetadata meta = TagReader::read(path);
    EXPECT_EQ(meta.warnings, QStringList{unreadableWarning});
    EXPECT_EQ(meta.writeBlock, unreadableBlock);
    // The size still comes through though the content can't be read: 3 frames of 417 bytes make
    // 1251.
    EXPECT_EQ(meta.tech.fileSize, uint64_t(3 * 417));
}

TEST(TagReader, WriteBlocksOfReadOnlyContainers) {
    // Twelve bytes with ftyp at offset 4 make the file an M4A by content.
    const QString m4a = writeFile(QStringLiteral("a.m4a"), QByteArray("\0\0\0\x20"
                                                                      "ftypM4A ",
                                                                      12));
    EXPECT_EQ(TagReader::read(m4a).writeBlock,
              QStringLiteral("M4A/AAC files are read-only in Cadenzo: rewriting an MP4 container safely needs a "
                             "full remux, which could change more than the tags."));
    const QString ogg = writeFile(QStringLiteral("a.ogg"), QByteArray("OggS") + QByteArray(100, '\0'));
    const FileMetadata other = TagReader::read(ogg);
    EXPECT_EQ(other.container, AudioContainer::other);
    EXPECT_EQ(other.writeBlock, QStringLiteral("Cadenzo can only write tags to MP3, WAV, AIFF and FLAC files."));
    // "OggS" plus 100 zero bytes is 104 bytes. The container reads as other and lists no empty
    // fields.
    EXPECT_EQ(other.tech.fileSize, 104u);
    EXPECT_TRUE(other.availableEmpty().isEmpty());
}

TEST(TagReader, WritableMP3) {
    const QString path = writeFile(QStringLiteral("plain.mp3"), mpegFrames(20));
    const FileMetadata meta = TagReader::read(path);
    EXPECT_EQ(meta.container, AudioContainer::mp3);
    EXPECT_EQ(meta.tech.fileSize, uint64_t(20 * 417));
    EXPECT_TRUE(meta.canWrite()) << meta.writeBlock.value_or(QString()).toStdString();
    // With no tag, the audio runs over the whole file: 20 frames of 417 bytes make 8340.
    EXPECT_EQ(meta.tech.audioLength, uint64_t(20 * 417));
}

TEST(TagReader, ReadOnlyFileIsLockedUnlessAReaderBlockedItFirst) {
    const QString plain = writeFile(QStringLiteral("plain.mp3"), mpegFrames(20));
    // Two ID3v2 tags in a row: the MP3 reader's own reason comes first and is kept.
    const QByteArray tag = id3test::makeTag(3, id3test::frame23("TIT2", id3test::text("x")));
    const QString twoTags = writeFile(QStringLiteral("two.mp3"), tag + tag + mpegFrames(20));
    // The block is taken before any file is locked, so it is the reader's own reason.
    const std::optional<QString> readerBlock = TagReader::read(twoTags).writeBlock;
    ASSERT_TRUE(readerBlock.has_value());
    EXPECT_NE(readerBlock, lockedBlock);

    const ReadOnly lockPlain(plain);
    const ReadOnly lockTwo(twoTags);
    // Both locks must take, or the expected blocks can't be shown here.
    if (!lockPlain.ok() || !lockTwo.ok()) GTEST_SKIP() << "cannot make a file read-only here";
    const FileMetadata locked = TagReader::read(plain);
    EXPECT_EQ(locked.writeBlock, lockedBlock);
    EXPECT_TRUE(locked.warnings.isEmpty());
    // The locked file with two tags keeps the reader's block instead of lockedBlock.
    EXPECT_EQ(TagReader::read(twoTags).writeBlock, readerBlock);
}

// A tag beyond the 64 MiB read limit cannot be read whole, so writing it could lose the rest.
TEST(TagReader, ID3TagBeyondTheReadLimitBlocksWriting) {
    // A 14-byte APIC head followed by 65 MiB of data puts the frame past the 64 MiB limit.
    const QByteArray picture = QByteArray("\0image/png\0\3\0", 14) + QByteArray(65 * 1024 * 1024, 'p');
    const QByteArray body = id3test::frame24("TIT2", id3test::text("Big")) + id3test::frame24("APIC", picture);
    const QString path = writeFile(QStringLiteral("big.mp3"), id3test::makeTag(4, body) + mpegFrames(20));
    const FileMetadata meta = TagReader::read(path);
    EXPECT_FALSE(meta.canWrite());
    EXPECT_EQ(meta.value(TagKey::title), QStringLiteral("Big"));
    // The audio still starts after the tag: the 10-byte header plus the whole body, picture
    // included.
    EXPECT_EQ(meta.tech.audioStart, uint64_t(10 + body.size()));
    EXPECT_TRUE(meta.pictures.isEmpty());  // cut off at the limit: not shown
}

// Whatever the bytes, every container's reader returns a record; an empty file of each kind
// is read without failing.
TEST(TagReader, EmptyAndTinyFilesOfEveryKind) {
    const char* names[] = {"e.mp3", "e.wav", "e.aiff", "e.flac", "e.m4a", "e.ogg"};
    for (const char* name : names) {
        // Each extension is tried with an empty file, the three bytes "ID3" and eleven 0xFF bytes.
        for (const QByteArray& content : {QByteArray(), QByteArray("ID3"), QByteArray(11, '\xFF')}) {
            const FileMetadata meta = TagReader::read(writeFile(QString::fromLatin1(name), content));
            // fileSize must equal the bytes written: 0, 3 or 11.
            EXPECT_EQ(meta.tech.fileSize, uint64_t(content.size())) << name;
            EXPECT_EQ(meta.url.endsWith(QLatin1String(name)), true);
        }
    }
}

}  // namespace
