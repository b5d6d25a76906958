/*
 * Tests the RIFF reader's WAV dialect on files built in memory with IFFBuilder. `readWav` wraps a
 * chunk list in a form, runs RIFFReader over it and returns the metadata. The tests check
 * technical values, tag fields filtered by their source string through `fieldsOf`, and the write
 * blocks and warnings the reader sets. Parameterized suites cover fmt codec variants and bext
 * versions and sizes.
 */
#include <gtest/gtest.h>

#include "audio/reader/riff/iff_builder.h"
#include "audio/reader/riff/riff_reader.h"

using namespace IFFBuilder;

namespace {

// `form` lets a test swap the RIFF form id, as the RF64 and BW64 test does; fileSize is taken from
// the built bytes.
FileMetadata readWav(const QList<QByteArray>& chunks, const QByteArray& form = "RIFF") {
    FileMetadata meta(QStringLiteral("memory.wav"), AudioContainer::wav);
    const QByteArray file = wav(chunks, form);
    meta.tech.fileSize = uint64_t(file.size());
    RIFFReader::read(meta, FileSource(file), IFFDialect::wav);
    return meta;
}

// Keeps the fields' original order, so tests can index them by position.
QList<TagField> fieldsOf(const FileMetadata& meta, const QString& source) {
    QList<TagField> out;
    for (const TagField& f : meta.fields)
        if (f.source == source) out << f;
    return out;
}

// Builds a bext body of `size` bytes with text at fixed offsets: description at 0 (with leading
// spaces and a trailing tab), originator 256, reference 288, date 320, time 330, then an 8-byte
// time reference at 338 and the version at 346. The time reference is 48000 × 3600 = 172800000,
// the value expected in bext[5].
QByteArray bextBody(uint16_t version, int size, int16_t loudness = 0, uint16_t range = 0x7FFF) {
    QByteArray b(size, '\0');
    auto put = [&](int at, const QByteArray& text) { b.replace(at, text.size(), text); };
    put(0, "  A description\t");
    put(256, "Originator");
    put(288, "Ref-1");
    put(320, "2024-01-02");
    put(330, "10:11:12");
    QByteArray word;
    putLE(word, 48000ull * 3600, 8);
    put(338, word);
    word.clear();
    putLE(word, version, 2);
    put(346, word);
    // The three 16-bit words at 412 end exactly at 418, so they are only written when the body
    // reaches that far; the third is -100, which the suite expects as peak "-1.00".
    if (size >= 418) {
        word.clear();
        putLE(word, uint16_t(loudness), 2);
        putLE(word, range, 2);
        putLE(word, uint16_t(-100), 2);
        put(412, word);
    }
    // The coding history starts at 602 and is cut to the space left, so a size of 602 gives no
    // history and a size of 640 gives all 15 bytes.
    if (size > 602) put(602, QByteArray("A=PCM,F=48000\r\n").left(size - 602));
    return b;
}

// The exact write-block text the tests expect for the RF64 and BW64 forms.
const QString kRF64ReadOnly = QStringLiteral("RF64/BW64 (larger than 4 GB) WAV files are read-only in Cadenzo.");

}  // namespace

// One fmt body, with the codec label and bit depth expected from it and whether a
// WAVE_FORMAT_EXTENSIBLE note should appear.
struct FormatCase {
    const char* name;
    QByteArray fmt;
    QString codec;
    int bitDepth;
    bool extensibleNote;
};

class WavFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(WavFormat, CodecAndDepth) {
    const FormatCase& c = GetParam();
    // 176400 bytes is one second of 16-bit stereo at 44.1 kHz (44100 × 2 × 2), so this data chunk
    // holds 0.1 s.
    const FileMetadata meta = readWav({chunk("fmt ", c.fmt), dataChunk(176400 / 10)});
    EXPECT_EQ(meta.tech.codec, c.codec);
    EXPECT_EQ(meta.tech.bitDepth, c.bitDepth);
    EXPECT_EQ(meta.tech.notes.contains("WAVE_FORMAT_EXTENSIBLE"), c.extensibleNote);
}

// Base tag 0xFFFE with a 32-bit container, then a 22-byte extension: valid bits (2), channel mask
// (4) and a 16-byte sub-format whose first two bytes carry `subFormat`. With validBits 0 the
// expected depth stays 32; with 24 it becomes 24.
QByteArray extensible(uint16_t subFormat, uint16_t validBits) {
    QByteArray b = fmtBody(0xFFFE, 2, 44100, 32);
    putLE(b, 22, 2);
    putLE(b, validBits, 2);
    putLE(b, 3, 4);  // channel mask
    putLE(b, subFormat, 2);
    b += QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return b;
}

// "extensibleTooShort" appends only 8 bytes, fewer than the extension needs, so the raw tag
// "Format 0xFFFE" and no note are expected. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavFormat,
    testing::Values(FormatCase{"pcm", fmtBody(1, 2, 44100, 16), "PCM (integer)", 16, false},
                    FormatCase{"float", fmtBody(3, 2, 44100, 32), "IEEE float", 32, false},
                    FormatCase{"mulaw", fmtBody(7, 1, 8000, 8), QString::fromUtf8("\u00B5-law"), 8, false},
                    FormatCase{"unknown", fmtBody(0x0092, 2, 44100, 16), "Format 0x0092", 16, false},
                    FormatCase{"extensibleFloat", extensible(3, 0), "IEEE float", 32, true},
                    FormatCase{"extensible24in32", extensible(1, 24), "PCM (integer)", 24, true},
                    FormatCase{"extensibleTooShort", fmtBody(0xFFFE, 2, 44100, 16) + QByteArray(8, '\0'),
                               "Format 0xFFFE", 16, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavChunks, DurationAndBitrateFromTheDataChunk) {
    // 441000 / 176400 = 2.5 s; 44100 × 16 × 2 = 1411200 bit/s, which gives the expected 1411 kbps.
    const FileMetadata meta = readWav({fmtChunk(), dataChunk(441000)});  // 2.5 s of 16-bit stereo
    EXPECT_DOUBLE_EQ(meta.tech.duration, 2.5);
    EXPECT_EQ(meta.tech.bitrateKbps, 1411);
    EXPECT_EQ(meta.tech.sampleRate, 44100);
    EXPECT_EQ(meta.tech.channels, 2);
    EXPECT_EQ(meta.tech.format, "WAV");
}

TEST(WavChunks, InfoItemsAcrossTwoListsWithIndexesKeysAndCuts) {
    // "Song\0junk" checks the cut at the first zero byte, and the lone 0xE9 byte is not valid
    // UTF-8.
    const QByteArray list1 = chunk("LIST", QByteArray("INFO") + chunk("INAM", QByteArray("Song\0junk", 9)) +
                                               chunk("IART", QByteArray("Caf\xE9\0", 5)));
    const QByteArray list2 = chunk(
        "LIST", QByteArray("INFO") + chunk("IWRI", QByteArray("Writer\0", 7)) + chunk("IXYZ", QByteArray("x\0", 2)));
    // The second LIST comes after the data chunk, so INFO items are still collected past the audio
    // and the index keeps counting from the first list.
    const FileMetadata meta = readWav({fmtChunk(), list1, dataChunk(10), list2});
    const QList<TagField> info = fieldsOf(meta, "RIFF INFO");
    ASSERT_EQ(info.size(), 4);
    EXPECT_EQ(info[0].value, "Song");  // cut at the zero byte
    EXPECT_EQ(info[0].tagKey, TagKey::title);
    EXPECT_EQ(info[0].label, "Title");
    EXPECT_EQ(info[1].value, QString::fromUtf8("Caf\u00E9"));  // not UTF-8, read as Latin-1
    EXPECT_EQ(info[1].tagKey, TagKey::artist);
    EXPECT_EQ(info[2].key, "IWRI");
    EXPECT_EQ(info[2].tagKey, TagKey::composer);
    EXPECT_EQ(info[2].label, "Written by");
    EXPECT_EQ(info[2].index, 2);  // continues across the second list
    EXPECT_EQ(info[3].label, "IXYZ");
    EXPECT_FALSE(info[3].tagKey.has_value());
    EXPECT_EQ(meta.riffInfo.size(), 4);
    // chunks[1] is the first LIST, since fmt is chunk 0.
    EXPECT_EQ(meta.chunks[1].note, "INFO tags");
    EXPECT_EQ(meta.value(TagKey::title), "Song");
}

TEST(WavChunks, InfoItemRunningPastItsListEndsTheList) {
    // Only INAM is expected to survive, with no warning, so an item that runs past its list ends
    // the list quietly.
    QByteArray items = chunk("INAM", "Ok") + chunk("IART", "Long", false, true, 400);
    const FileMetadata meta = readWav({fmtChunk(), chunk("LIST", "INFO" + items), dataChunk(10)});
    ASSERT_EQ(meta.riffInfo.size(), 1);
    EXPECT_EQ(meta.riffInfo[0].second, "Ok");
    EXPECT_TRUE(meta.warnings.isEmpty());
}

struct BextCase {
    const char* name;
    QByteArray body;
    QString loudness, range, peak, history;
};

class Bext : public testing::TestWithParam<BextCase> {};

// Each case expects 12 bext fields with indexes 0 to 11, where only the first five are editable
// and none maps to a TagKey.
TEST_P(Bext, FieldsAndRecord) {
    const BextCase& c = GetParam();
    const FileMetadata meta = readWav({fmtChunk(), chunk("bext", c.body), dataChunk(10)});
    EXPECT_EQ(meta.tech.format, "Broadcast WAV (BWF)");
    const QList<TagField> bext = fieldsOf(meta, "BWF bext");
    ASSERT_EQ(bext.size(), 12);
    ASSERT_TRUE(meta.bext.has_value());
    EXPECT_EQ(bext[0].value, "A description");  // spaces and tabs trimmed
    EXPECT_EQ(bext[1].value, "Originator");
    EXPECT_EQ(bext[3].value, "2024-01-02");
    EXPECT_EQ(bext[4].value, "10:11:12");
    EXPECT_EQ(bext[5].value, "172800000");
    EXPECT_EQ(bext[5].label, "Time reference (samples)");
    EXPECT_EQ(bext[8].value, c.loudness);
    EXPECT_EQ(bext[9].value, c.range);
    EXPECT_EQ(bext[10].value, c.peak);
    EXPECT_EQ(bext[11].value, c.history);
    EXPECT_EQ(meta.bext->codingHistory, c.history);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(bext[i].index, i);
        EXPECT_EQ(bext[i].editable, i <= 4) << i;
        EXPECT_FALSE(bext[i].tagKey.has_value());
    }
    EXPECT_EQ(meta.bext->umid, "");
}

// Loudness words are hundredths: -2300 gives "-23.00" and 150 gives "1.50". A range of 0x7FFF is
// expected to show empty. Version 1, or a body shorter than 418 bytes, gives no loudness values.
INSTANTIATE_TEST_SUITE_P(Cases, Bext,
                         testing::Values(BextCase{"version2", bextBody(2, 640, -2300), "-23.00", "", "-1.00",
                                                  "A=PCM,F=48000\r\n"},
                                         BextCase{"version1", bextBody(1, 640, -2300), "", "", "", "A=PCM,F=48000\r\n"},
                                         BextCase{"version2Short", bextBody(2, 417), "", "", "", ""},
                                         BextCase{"exactly602", bextBody(2, 602, 150), "1.50", "", "-1.00", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WavChunks, BextTooShortGivesNoFieldsButTheFormat) {
    // 347 bytes is one short of 348, where the version word ends. No fields or record are
    // expected, but the format is still BWF.
    const FileMetadata meta = readWav({fmtChunk(), chunk("bext", bextBody(2, 348).left(347)), dataChunk(10)});
    EXPECT_EQ(meta.tech.format, "Broadcast WAV (BWF)");
    EXPECT_TRUE(fieldsOf(meta, "BWF bext").isEmpty());
    EXPECT_FALSE(meta.bext.has_value());
}

TEST(WavChunks, BextUMIDShowsTheFirst32BytesInHex) {
    QByteArray body = bextBody(1, 602);
    // The 64 UMID bytes at 348 are set to 1..64, and only the first 32 are expected, as upper-case
    // hex.
    for (int i = 0; i < 64; ++i) body[348 + i] = char(i + 1);
    const FileMetadata meta = readWav({fmtChunk(), chunk("bext", body), dataChunk(10)});
    ASSERT_TRUE(meta.bext.has_value());
    EXPECT_EQ(meta.bext->umid, "0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20");
}

TEST(WavChunks, IXMLElementsAndDocument) {
    const QByteArray xml =
        "\n  <BWFXML><PROJECT>Film</PROJECT><SCENE>12A</SCENE><FILE_UID>u1</FILE_UID>"
        "<TAKE>3</BWFXML>";
    // Two trailing NULs, as some recorders pad the document.
    const FileMetadata meta = readWav({fmtChunk(), chunk("iXML", xml + QByteArray(2, '\0')), dataChunk(10)});
    const QList<TagField> ixml = fieldsOf(meta, "iXML");
    ASSERT_EQ(ixml.size(), 4);
    EXPECT_EQ(ixml[0].label, "Project");
    EXPECT_EQ(ixml[1].label, "Scene");
    EXPECT_EQ(ixml[1].value, "12A");
    EXPECT_EQ(ixml[2].label, "File_uid");
    EXPECT_EQ(ixml[2].index, 2);
    EXPECT_EQ(ixml[3].key, "XML");
    EXPECT_EQ(ixml[3].label, "iXML document");
    // The reported size counts the two NUL padding bytes too.
    EXPECT_EQ(ixml[3].value, QString::number(xml.size() + 2) + " bytes of XML (kept unchanged)");
    EXPECT_EQ(ixml[3].index, 3);
    ASSERT_TRUE(meta.ixml.has_value());
    EXPECT_TRUE(meta.ixml->startsWith("<BWFXML>"));
    EXPECT_TRUE(meta.ixml->endsWith("</BWFXML>"));
}

TEST(WavChunks, AcidTempo) {
    // Builds a 24-byte acid body with the float tempo's bits stored little-endian at offset 20.
    auto acid = [](float tempo) {
        QByteArray b(24, '\0');
        uint32_t bits = 0;
        std::memcpy(&bits, &tempo, 4);
        QByteArray word;
        putLE(word, bits, 4);
        b.replace(20, 4, word);
        return chunk("acid", b);
    };
    const FileMetadata meta = readWav({fmtChunk(), acid(120.5f), dataChunk(10)});
    const QList<TagField> fields = fieldsOf(meta, "ACID");
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].value, "120.50");
    EXPECT_EQ(fields[0].label, "ACID tempo (BPM)");
    EXPECT_FALSE(fields[0].editable);
    // Tempos of 400 and NaN give no ACID field at all.
    EXPECT_TRUE(fieldsOf(readWav({fmtChunk(), acid(400.0f), dataChunk(10)}), "ACID").isEmpty());
    EXPECT_TRUE(fieldsOf(readWav({fmtChunk(), acid(std::nanf("")), dataChunk(10)}), "ACID").isEmpty());
}

TEST(WavChunks, RF64AndBW64AreReadOnly) {
    for (const QByteArray& form : {QByteArray("RF64"), QByteArray("BW64")}) {
        const FileMetadata meta = readWav({fmtChunk(), dataChunk(10)}, form);
        EXPECT_EQ(meta.tech.format, QString::fromLatin1(form) + " WAV");
        EXPECT_EQ(meta.writeBlock, kRF64ReadOnly);
    }
    // A bext chunk changes the format name to BWF, but an RF64 form keeps the write block.
    const FileMetadata bwf = readWav({fmtChunk(), chunk("bext", bextBody(1, 602)), dataChunk(10)}, "RF64");
    EXPECT_EQ(bwf.tech.format, "Broadcast WAV (BWF)");
    EXPECT_EQ(bwf.writeBlock, kRF64ReadOnly);
}

TEST(WavChunks, ID3ChunkGivesFieldsAndTag) {
    // The chunk order is fmt, data, id3, so the ID3 chunk is chunks[2].
    const FileMetadata meta = readWav({fmtChunk(), dataChunk(10), chunk("id3 ", id3Tag("Tagged"))});
    ASSERT_TRUE(meta.id3.has_value());
    EXPECT_EQ(meta.value(TagKey::title), "Tagged");
    EXPECT_EQ(meta.chunks[2].note, "ID3v2 tag");
    EXPECT_TRUE(meta.canWrite());
}

TEST(WavChunks, TwoID3ChunksBlockWriting) {
    const FileMetadata meta =
        readWav({fmtChunk(), chunk("id3 ", id3Tag("First")), dataChunk(10), chunk("ID3 ", id3Tag("Second"))});
    ASSERT_TRUE(meta.id3.has_value());
    EXPECT_EQ(meta.id3->frames.size(), 1);
    EXPECT_FALSE(meta.canWrite());
    EXPECT_TRUE(meta.writeBlock->contains("more than one ID3 chunk"));
    EXPECT_EQ(meta.warnings.size(), 1);
    int titles = 0;
    for (const TagField& f : meta.fields) titles += f.tagKey == TagKey::title ? 1 : 0;
    EXPECT_EQ(titles, 2);  // both tags are shown
}

TEST(WavChunks, OversizedID3ChunkBlocksWriting) {
    // A real 16 MiB + 2 tag chunk, so that the walk finds it whole and still does not load it.
    const QByteArray big = id3Tag("Big") + QByteArray(16 * 1024 * 1024 + 2, '\0');
    // The chunk follows the data chunk, so the walk must go past the audio to reach it.
    const FileMetadata meta = readWav({fmtChunk(), dataChunk(10), chunk("id3 ", big)});
    EXPECT_FALSE(meta.id3.has_value());
    ASSERT_FALSE(meta.canWrite());
    EXPECT_TRUE(meta.writeBlock->contains("over 16 MiB")) << meta.writeBlock->toStdString();
    ASSERT_EQ(meta.warnings.size(), 1);
    EXPECT_TRUE(meta.warnings[0].contains("larger than 16 MiB"));
}

TEST(WavChunks, ID3ChunkWithoutATagBlocksWriting) {
    // A non-empty chunk that does not parse as ID3v2 gives a warning and blocks writing.
    const FileMetadata garbage = readWav({fmtChunk(), dataChunk(10), chunk("id3 ", "not a tag at all")});
    EXPECT_FALSE(garbage.id3.has_value());
    EXPECT_EQ(garbage.warnings, QStringList{"An ID3 chunk does not hold a readable ID3v2 tag."});
    EXPECT_FALSE(garbage.canWrite());
    // An empty chunk holds nothing to lose.
    const FileMetadata empty = readWav({fmtChunk(), dataChunk(10), chunk("id3 ", {})});
    EXPECT_TRUE(empty.warnings.isEmpty());
    EXPECT_TRUE(empty.canWrite());
}
