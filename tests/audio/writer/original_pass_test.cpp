#include "audio/writer/original_pass.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "audio/writer/posix_file.h"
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

}  // namespace
