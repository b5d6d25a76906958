#include "audio/writer/original_pass.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <QFile>

#include "platform/posix_file.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/writer_test_files.h"
#include "platform/sha256.h"
#include "support/temp_env.h"

using writertest::readAll;
using writertest::writeAll;

namespace {

QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 4099);
    return bytes;
}

QString sha(const QByteArray& bytes) { return Sha256::hex(bytes.constData(), static_cast<size_t>(bytes.size())); }

// What a pass over the original `old` on disk writes, whether it finds the audio of what it
// wrote the original's, and the checksums it gives.
struct PassResult {
    QByteArray written;
    bool sameAudio = false;
    TagWriter::OriginalDigests digests;
};

PassResult runPass(const QString& dir, const QByteArray& old, ByteRange audio, const FilePieces& pieces,
                   std::uint64_t newAudioStart = 0) {
    writeAll(dir + "/old", old);
    const FileSource original = FileSource::open(dir + "/old");
    PosixFile out(::open(PosixFile::native(dir + "/new"), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    TagWriter::OriginalPass pass(original, audio);
    pass.assemble(pieces, out.fd());
    PassResult result;
    result.written = readAll(dir + "/new");
    result.sameAudio = pass.sameAudio(FileSource::open(dir + "/new"), newAudioStart);
    result.digests = pass.digests();
    return result;
}

// Both ways a pass goes (below 8 MiB and from there on) write the pieces in their order,
// whatever order their ranges have in the original, find the audio written the original's,
// and give the checksums of the whole original and of its audio.
TEST(OriginalPass, WritesThePiecesAndGivesBothChecksums) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("pass"));
    for (const qsizetype size : {qsizetype(5000), qsizetype(3 * 1024 * 1024 + 5), qsizetype(9 * 1024 * 1024 + 77)}) {
        SCOPED_TRACE(size);
        const QByteArray old = patterned(size);
        const std::uint64_t n = static_cast<std::uint64_t>(size);
        const ByteRange audio{n / 3, n - 100};
        // A new header, the audio, a chunk from before the audio moved behind it, and the end.
        const FilePieces pieces = {FilePiece::bytes("NEW HEADER"),
                                   FilePiece::range(audio.lower, audio.upper - audio.lower), FilePiece::range(10, 50),
                                   FilePiece::bytes("tail"), FilePiece::range(n - 100, 100)};
        const PassResult result = runPass(dir, old, audio, pieces, 10);
        const qsizetype middle = static_cast<qsizetype>(audio.upper - audio.lower);
        EXPECT_EQ(result.written, "NEW HEADER" + old.mid(static_cast<qsizetype>(audio.lower), middle) +
                                      old.mid(10, 50) + "tail" + old.right(100));
        EXPECT_TRUE(result.sameAudio);
        EXPECT_EQ(result.digests.fileSHA, sha(old));
        EXPECT_EQ(result.digests.audioSHA, sha(old.mid(static_cast<qsizetype>(audio.lower), middle)));
        EXPECT_EQ(TagWriter::digestOriginal(FileSource::open(dir + "/old"), audio)->fileSHA, sha(old));
    }
}

TEST(OriginalPass, RangesOutsideTheFileAreIoErrors) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("pass"));
    try {
        runPass(dir, "1234", {0, 4}, {FilePiece::range(2, 3)});
        FAIL() << "a range past the end must fail";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriter::originalEndedEarly());
    }
    try {
        runPass(dir, "1234", {2, 5}, {FilePiece::range(0, 4)});
        FAIL() << "an audio range past the end must fail";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::io(QStringLiteral("the file could not be read.")));
    }
    EXPECT_FALSE(TagWriter::digestOriginal(FileSource::open(dir + "/old"), {2, 5}));
}

// A long stretch is compared in parts on several threads: a difference in any part, the
// last one included, makes the stretches differ.
TEST(OriginalPass, SameBytesFindsADifferenceInAnyPart) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("pass"));
    const QByteArray old = patterned(20 * 1024 * 1024 + 3);
    writeAll(dir + "/a", old);
    const FileSource a = FileSource::open(dir + "/a");
    const auto length = static_cast<std::uint64_t>(old.size()) - 7;
    for (const qsizetype changed :
         {qsizetype(-1), qsizetype(8), qsizetype(old.size() / 2), qsizetype(old.size() - 1)}) {
        SCOPED_TRACE(changed);
        QByteArray other = "0123456" + old.left(old.size() - 7);
        if (changed >= 0) other[changed] = static_cast<char>(other[changed] ^ 0x40);
        writeAll(dir + "/b", other);
        const FileSource b = FileSource::open(dir + "/b");
        EXPECT_EQ(TagWriter::sameBytes(a, 0, b, 7, length), changed < 7);
    }
}

// From 8 MiB on, the new file's audio is compared with the original's in parts on several
// threads: a changed byte at either end, on either side of a border between parts or inside a
// part is found; a new file too short to hold the audio differs; an original whose audio can
// no longer be read is an error, not a difference.
TEST(OriginalPass, ALargeFilesAudioIsComparedInParts) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("pass"));
    const qsizetype size = 20 * 1024 * 1024 + 9;
    const QByteArray old = patterned(size);
    const auto n = static_cast<std::uint64_t>(size);
    const ByteRange audio{1000, n - 3};
    writeAll(dir + "/old", old);
    const FileSource original = FileSource::open(dir + "/old");
    const QByteArray same = "HEAD" + old.mid(1000, static_cast<qsizetype>(audio.upper - audio.lower));
    const qsizetype part = 8 * 1024 * 1024;
    for (const qsizetype changed : {qsizetype(-1), qsizetype(4), part + 3, part + 4, part + part / 2,
                                    qsizetype(same.size() - 1), qsizetype(-2)}) {
        SCOPED_TRACE(changed);
        QByteArray rebuilt = same;
        if (changed >= 0) rebuilt[changed] = static_cast<char>(rebuilt[changed] ^ 0x10);
        if (changed == -2) rebuilt.chop(1);
        writeAll(dir + "/new", rebuilt);
        TagWriter::OriginalPass pass(original, audio);
        EXPECT_EQ(pass.sameAudio(FileSource::open(dir + "/new"), 4), changed == -1);
    }

    writeAll(dir + "/new", same);
    ASSERT_TRUE(QFile::resize(dir + "/old", size / 2));  // shrinks under the open original
    TagWriter::OriginalPass pass(original, audio);
    try {
        pass.sameAudio(FileSource::open(dir + "/new"), 4);
        FAIL() << "an original that cannot be read must fail";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::io(QStringLiteral("the file could not be read.")));
    }
}

// The work run alongside the hashing of a large original keeps its own outcome: its failure
// is rethrown (and the checksums taken afresh when asked for), a failure of the hashing comes
// from digests(), and otherwise the checksums are the original's.
TEST(OriginalPass, WorkAlongsideTheHashing) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("pass"));
    const QByteArray old = patterned(9 * 1024 * 1024 + 5);
    const auto n = static_cast<std::uint64_t>(old.size());
    const ByteRange audio{100, n - 10};
    const QString audioSha = sha(old.mid(100, static_cast<qsizetype>(audio.upper - audio.lower)));
    const TagWriteError failure = TagWriteError::verify(QStringLiteral("the audio bytes are not identical."));
    const TagWriteError unreadable = TagWriteError::io(QStringLiteral("the file could not be read."));
    struct Case {
        const char* name;
        bool workFails;
        bool originalShrinks;  // before the pass begins, under the open original
    };
    for (const Case& c : {Case{"both succeed", false, false}, Case{"the work fails", true, false},
                          Case{"the hashing fails", false, true}}) {
        SCOPED_TRACE(c.name);
        writeAll(dir + "/old", old);
        const FileSource original = FileSource::open(dir + "/old");
        if (c.originalShrinks) {
            ASSERT_TRUE(QFile::resize(dir + "/old", old.size() / 2));
        }
        TagWriter::OriginalPass pass(original, audio);
        bool ran = false;
        try {
            pass.alongside([&] {
                ran = true;
                if (c.workFails) throw failure;
            });
            EXPECT_FALSE(c.workFails) << "the work's failure must come through";
        } catch (const TagWriteError& e) {
            EXPECT_EQ(e, failure);
        }
        EXPECT_TRUE(ran);
        try {
            const TagWriter::OriginalDigests& digests = pass.digests();
            EXPECT_FALSE(c.originalShrinks) << "the hashing's failure must come through";
            EXPECT_EQ(digests.fileSHA, sha(old));
            EXPECT_EQ(digests.audioSHA, audioSha);
        } catch (const TagWriteError& e) {
            EXPECT_TRUE(c.originalShrinks);
            EXPECT_EQ(e, unreadable);
        }
    }
}

}  // namespace
