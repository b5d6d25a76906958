/*
 * Exercises the chunk walk shared by WAV and AIFF reading. It builds files with the IFFBuilder
 * helpers, some of them deliberately broken, and checks the chunk list with offsets, sizes and
 * notes, the warnings, and the write block. Most tests go through readBytes, which picks container
 * and dialect from one flag. A few call RIFFReader::chunks directly, to inspect payloads or to
 * compare a file on disk with the same bytes in memory. The last test feeds thousands of randomly
 * damaged variants through both dialects.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "audio/reader/riff/iff_builder.h"
#include "audio/reader/riff/riff_reader.h"
#include "audio/reader/riff/tool_fixtures.h"

using namespace IFFBuilder;

namespace {

FileMetadata readBytes(const QByteArray& file, bool bigEndian = false) {
    FileMetadata meta(QStringLiteral("memory.wav"), bigEndian ? AudioContainer::aiff : AudioContainer::wav);
    meta.tech.fileSize = uint64_t(file.size());
    RIFFReader::read(meta, FileSource(file), bigEndian ? IFFDialect::aiff : IFFDialect::wav);
    return meta;
}

// Chunk IDs in walk order, so a whole list can be compared at once.
QStringList ids(const FileMetadata& meta) {
    QStringList out;
    for (const ChunkInfo& c : meta.chunks) out << c.fourCC;
    return out;
}

// Expected write-block messages, shared by the tests of stray trailing data, truncated audio and
// RF64.
const QString kUnreadableBlock =
    QStringLiteral("The file has data Cadenzo can't read after the last chunk; it is left untouched.");
const QString kTruncatedBlock = QStringLiteral("The audio chunk is longer than the file (the file looks truncated).");

}  // namespace

TEST(ChunkWalk, ListsChunksWithOffsetsSizesAndNotes) {
    // Offsets below: 12 bytes of RIFF header and WAVE form type, then fmt at 8 + 16 = 24 bytes,
    // LIST at 8 + 8 = 16 and JUNK at 8 + 3 + 1 pad = 12, so data starts at 64.
    const QByteArray file = wav({fmtChunk(), chunk("LIST", "adtlxxxx"), chunk("JUNK", "abc"), dataChunk(10)});
    const FileMetadata meta = readBytes(file);
    ASSERT_EQ(ids(meta), QStringList({"fmt ", "LIST", "JUNK", "data"}));
    EXPECT_EQ(meta.chunks[0].offset, 12u);
    EXPECT_EQ(meta.chunks[0].size, 16u);
    EXPECT_EQ(meta.chunks[0].note, "format");
    EXPECT_EQ(meta.chunks[1].note, QString::fromUtf8("list \u201Cadtl\u201D"));
    EXPECT_EQ(meta.chunks[2].note, "padding");
    EXPECT_EQ(meta.chunks[2].size, 3u);
    EXPECT_EQ(meta.chunks[3].offset, 12u + 24 + 16 + 12);  // JUNK keeps its pad byte
    EXPECT_EQ(meta.chunks[3].note, "audio samples");
    // audioStart skips the 8-byte header of the data chunk.
    EXPECT_EQ(meta.tech.audioStart, meta.chunks[3].offset + 8);
    EXPECT_EQ(meta.tech.audioLength, 10u);
    EXPECT_TRUE(meta.warnings.isEmpty()) << meta.warnings.join('\n').toStdString();
    EXPECT_TRUE(meta.canWrite());
}

TEST(ChunkWalk, OddChunkWithoutPadByteIsFollowedFromTheNextHeader) {
    // The odd chunk is built without its pad byte, so the data header starts right after its 3
    // body bytes at 12 + 24 + 11 = 47.
    const QByteArray file = wav({fmtChunk(), chunk("abcd", "xyz", false, false), dataChunk(10)});
    const FileMetadata meta = readBytes(file);
    ASSERT_EQ(ids(meta), QStringList({"fmt ", "abcd", "data"}));
    EXPECT_EQ(meta.chunks[2].offset, 12u + 24 + 11);  // the true offset, no pad byte
    ASSERT_EQ(meta.warnings.size(), 1);
    EXPECT_EQ(meta.warnings[0], QString::fromUtf8("Chunk \u201Cabcd\u201D has an odd size without its pad byte."));
    EXPECT_TRUE(meta.canWrite());
}

TEST(ChunkWalk, PadByteIsKeptWhenAValidIDFollowsIt) {
    // The pad byte here is a printable character, so both readings could look like an id;
    // the one after the pad wins.
    QByteArray odd = chunk("abcd", "xyz", false, false) + "Z";
    const FileMetadata meta = readBytes(wav({fmtChunk(), odd, dataChunk(10)}));
    ASSERT_EQ(ids(meta), QStringList({"fmt ", "abcd", "data"}));
    // No warning here: the pad byte is present, even though it is not zero.
    EXPECT_TRUE(meta.warnings.isEmpty());
}

struct TrailingCase {
    const char* name;
    QByteArray trailer;
    // Whether the trailer must give the unreadable-data warning and block writing.
    bool warns;
};

class TrailingBytes : public testing::TestWithParam<TrailingCase> {};

TEST_P(TrailingBytes, AfterTheLastChunk) {
    const QByteArray body = wav({fmtChunk(), dataChunk(10)});
    // The expected warning offset is the length of the well-formed part, where the trailer begins.
    const FileMetadata meta = readBytes(body + GetParam().trailer);
    if (GetParam().warns) {
        ASSERT_EQ(meta.warnings.size(), 1);
        EXPECT_EQ(meta.warnings[0], QStringLiteral("Unreadable data at byte ") + QString::number(body.size()) +
                                        QStringLiteral(" (not a chunk header); reading stopped there."));
        EXPECT_EQ(meta.writeBlock, kUnreadableBlock);
    } else {
        EXPECT_TRUE(meta.warnings.isEmpty());
        EXPECT_TRUE(meta.canWrite());
    }
    EXPECT_EQ(ids(meta), QStringList({"fmt ", "data"}));
}

// One or seven bytes are shorter than an 8-byte chunk header and give no warning; eight zeros or
// longer garbage stop the walk with a warning.
INSTANTIATE_TEST_SUITE_P(Cases, TrailingBytes,
                         testing::Values(TrailingCase{"one", QByteArray(1, '\xFF'), false},
                                         TrailingCase{"seven", QByteArray(7, '\xFF'), false},
                                         TrailingCase{"eightZeros", QByteArray(8, '\0'), true},
                                         TrailingCase{"garbage", QByteArray("\x01\x02garbagegarbage"), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkWalk, FileCutInsideTheDataChunkIsListedWarnedAndBlocked) {
    const QByteArray whole = wav({fmtChunk(), dataChunk(1000)});
    // Cutting 300 bytes from the end leaves 700 of the 1000 data bytes, and the chunk is still
    // listed.
    const QByteArray cut = whole.left(whole.size() - 300);
    const FileMetadata meta = readBytes(cut);
    ASSERT_EQ(ids(meta), QStringList({"fmt ", "data"}));
    ASSERT_EQ(meta.warnings.size(), 1);
    EXPECT_EQ(meta.warnings[0], QString::fromUtf8("Chunk \u201Cdata\u201D says it is 1000 bytes but the file ends 300 "
                                                  "bytes early (truncated file)."));
    EXPECT_EQ(meta.writeBlock, kTruncatedBlock);
}

TEST(ChunkWalk, HugeSizeOnATagChunkIsNotLoaded) {
    // A LIST claiming almost 4 GB in a tiny file: no payload is read, nothing is allocated.
    const QByteArray file = wav({fmtChunk(), dataChunk(10), chunk("LIST", "INFOxx", false, true, 0xFFFFFFF0)});
    QStringList warnings;
    const ChunkWalk walk = RIFFReader::chunks(FileSource(file), IFFDialect::wav, warnings);
    ASSERT_EQ(walk.list.size(), 3);
    EXPECT_FALSE(walk.list[2].payload.has_value());
    EXPECT_EQ(walk.list[2].size, 0xFFFFFFF0u);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("truncated file"));
}

TEST(ChunkWalk, RF64DataSizeComesFromDs64) {
    QByteArray ds64;
    // ds64 body: RIFF size, data size and sample count as 64-bit values, then a 32-bit table
    // length of zero.
    putLE(ds64, 0x1'0000'0100ull, 8);  // riff size
    putLE(ds64, 0x1'0000'0000ull, 8);  // data size, above 4 GB
    putLE(ds64, 0, 8);
    putLE(ds64, 0, 4);
    // The data chunk is built by hand so its 32-bit size field is all ones; the size checked below
    // comes from ds64, and only 64 bytes follow.
    QByteArray data = "data";
    putLE(data, 0xFFFFFFFFu, 4);
    data += QByteArray(64, '\0');
    // wav() writes RF64 in place of RIFF as the outer ID.
    const QByteArray file = wav({chunk("ds64", ds64), fmtChunk(), data}, "RF64");
    const FileMetadata meta = readBytes(file);
    ASSERT_EQ(ids(meta), QStringList({"ds64", "fmt ", "data"}));
    EXPECT_EQ(meta.chunks[0].note, "RF64 sizes");
    EXPECT_EQ(meta.chunks[2].size, 0x1'0000'0000ull);
    EXPECT_EQ(meta.tech.format, "RF64 WAV");
    // The data chunk claims more than the file holds: truncated, and read-only either way.
    EXPECT_EQ(meta.writeBlock, kTruncatedBlock);
}

TEST(ChunkWalk, NoAudioChunk) {
    // Only fmt: a file without an audio chunk must warn and block writing.
    const FileMetadata meta = readBytes(wav({fmtChunk()}));
    EXPECT_EQ(meta.warnings, QStringList{"No audio chunk found."});
    EXPECT_EQ(meta.writeBlock, "No audio chunk was found, so the audio can't be verified after a write.");
}

TEST(ChunkWalk, FromAFileOnDiskMatchesTheWalkInMemory) {
    // Nine stray bytes after the data chunk make both walks handle trailing data as well as the
    // missing pad byte.
    const QByteArray file = wav({fmtChunk(), chunk("abcd", "xyz", false, false), dataChunk(10)}) + QByteArray(9, 'Q');
    const QString path = ToolFixtures::writeTemp("walk.wav", file);
    QStringList diskWarnings;
    QStringList memoryWarnings;
    // The same bytes are read through a file on disk and through memory; lists and warnings must
    // match exactly.
    const ChunkWalk disk = RIFFReader::chunks(FileSource::open(path), IFFDialect::wav, diskWarnings);
    const ChunkWalk memory = RIFFReader::chunks(FileSource(file), IFFDialect::wav, memoryWarnings);
    EXPECT_EQ(disk.list, memory.list);
    EXPECT_EQ(diskWarnings, memoryWarnings);
    EXPECT_EQ(disk.form, "RIFF");
    EXPECT_EQ(disk.formType, "WAVE");
    EXPECT_EQ(diskWarnings.size(), 2);  // missing pad byte, then the stray bytes after the data
}

TEST(ChunkWalk, ManyTinyChunksStopAtTheLimitAndBlockWriting) {
    QByteArray file = wav({fmtChunk(), dataChunk(4)});
    // An empty JUNK chunk is just its 8-byte header, so 100001 of them after fmt and data go past
    // the limit.
    const QByteArray empty = chunk("JUNK", {});
    QByteArray tail;
    tail.reserve(empty.size() * 100001);
    for (int i = 0; i < 100001; ++i) tail += empty;
    const FileMetadata meta = readBytes(file + tail);
    // The list holds 100000 entries in all, counting fmt and data.
    EXPECT_EQ(meta.chunks.size(), 100000);
    EXPECT_FALSE(meta.canWrite());
}

// Damaged variants of a valid file, made by flipping, cutting and overwriting bytes: the
// reader must come back with a record every time (a crash or hang fails the suite).
TEST(ChunkWalk, SurvivesDamagedVariants) {
    const QByteArray base = wav({fmtChunk(), chunk("LIST", "INFOINAM\x05\0\0\0Title\0", false),
                                 chunk("bext", QByteArray(620, 'b')), chunk("iXML", "<SCENE>1</SCENE>"),
                                 chunk("acid", QByteArray(24, '\0')), chunk("id3 ", id3Tag("T")), dataChunk(64)});
    // Fixed seed, so every run tries the same 3000 variants and a failure can be reproduced.
    QRandomGenerator random(1234);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = base;
        // One to eight edits per variant.
        const int edits = 1 + random.bounded(8);
        for (int e = 0; e < edits; ++e) {
            const int at = random.bounded(int(bytes.size()));
            switch (random.bounded(3)) {
                case 0:
                    bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    // Truncation shortens the file, so later edits pick positions inside the
                    // shorter bytes.
                    bytes.truncate(at);
                    break;
                default:
                    bytes[at] = '\xFF';
                    break;
            }
            // Once every byte is cut away there is no position left to pick, so the edits stop.
            if (bytes.isEmpty()) break;
        }
        for (bool bigEndian : {false, true}) {
            const FileMetadata meta = readBytes(bytes, bigEndian);
            // Each listed chunk needs at least an 8-byte header, so size / 8 + 1 bounds the count
            // however the bytes were damaged.
            EXPECT_LE(meta.chunks.size(), bytes.size() / 8 + 1);
        }
    }
}
