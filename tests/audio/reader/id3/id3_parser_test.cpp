/*
 * Unit tests for ID3Parser's static functions, fed with tags built in memory by the id3test
 * builders instead of files. totalSize reads only the 10-byte header, parse turns a whole tag into
 * frames and appends a warning for each kind of damage, and parseV1 reads a 128-byte v1 block.
 * Most tests are tables of inputs with the expected size, frame count or warning list. liesWithin
 * tells whether a frame's bytes share the tag's buffer or are a copy.
 */
#include "audio/reader/id3/id3_parser.h"

#include <gtest/gtest.h>

#include "audio/reader/core/byte_views.h"
#include "audio/reader/core/qt_printers.h"
#include "audio/reader/id3/id3_builders.h"

namespace {

using namespace id3test;

// Keeps the low 8 bits of each value, so values like 0xFF need no cast at the call site.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// A failed parse records a test failure but still returns an empty tag, so later checks report
// missing frames instead of reading an empty optional.
ID3Tag parseOk(const QByteArray& data, QStringList& warnings) {
    const std::optional<ID3Tag> parsed = ID3Parser::parse(data, warnings);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(ID3Tag{});
}

TEST(ID3Parser, TotalSize) {
    struct Case {
        const char* name;
        QByteArray header;
        std::optional<int64_t> size;
    };
    // "ID3", version 3, revision 0, flags 0, then the synchsafe size 0 0 2 1, i.e. 2*128 + 1 = 257
    // bytes after the 10-byte header, giving 267.
    const QByteArray base = QByteArray("ID3") + bytes({3, 0, 0, 0, 0, 2, 1});
    // Copies the base header with one byte replaced.
    auto with = [&](int index, int value) {
        QByteArray h = base;
        h[index] = char(value);
        return h;
    };
    // The footer flag 0x10 adds 10 bytes only in v2.4 (277); flags EF leave 0x10 clear. The
    // largest is four 0x7F bytes, 2^28 - 1, plus header and footer. A size byte with its top bit
    // set, or a version of 1 or 5, gives nothing.
    const Case cases[] = {
        {"v2.3", base, 267},
        {"version 5", with(3, 5), std::nullopt},
        {"version 1", with(3, 1), std::nullopt},
        {"v2.2", with(3, 2), 267},
        {"v2.3 footer flag ignored", with(5, 0x10), 267},
        {"v2.4 footer", QByteArray("ID3") + bytes({4, 0, 0x10, 0, 0, 2, 1}), 277},
        {"v2.4 no footer", QByteArray("ID3") + bytes({4, 9, 0xEF, 0, 0, 2, 1}), 267},
        {"size byte with top bit", with(9, 0x81), std::nullopt},
        {"nine bytes", base.left(9), std::nullopt},
        {"not ID3", with(0, 'i'), std::nullopt},
        {"largest", QByteArray("ID3") + bytes({4, 0, 0x10, 0x7F, 0x7F, 0x7F, 0x7F}), 268435455 + 20},
    };
    for (const Case& c : cases) EXPECT_EQ(ID3Parser::totalSize(c.header), c.size) << c.name;
}

TEST(ID3Parser, Deunsync) {
    // FF 00 becomes FF, so in FF 00 00 only the first zero goes; FF FF 00 E0 loses just the zero
    // after the second FF; a zero not after FF and a final FF are kept.
    EXPECT_EQ(ID3Parser::deunsync(bytes({0xFF, 0x00, 0x00})), bytes({0xFF, 0x00}));
    EXPECT_EQ(ID3Parser::deunsync(bytes({0xFF, 0x00, 0xFF, 0x00})), bytes({0xFF, 0xFF}));
    EXPECT_EQ(ID3Parser::deunsync(bytes({0xFF, 0xFF, 0x00, 0xE0})), bytes({0xFF, 0xFF, 0xE0}));
    EXPECT_EQ(ID3Parser::deunsync(bytes({0x00, 0xFF})), bytes({0x00, 0xFF}));
    EXPECT_EQ(ID3Parser::deunsync({}), QByteArray());
}

// An ID must have exactly the given length and only uppercase A to Z or digits; an empty ID with
// length 0 passes.
TEST(ID3Parser, ValidID) {
    EXPECT_TRUE(ID3Parser::validID(QStringLiteral("TIT2"), 4));
    EXPECT_TRUE(ID3Parser::validID(QString(), 0));
    EXPECT_FALSE(ID3Parser::validID(QStringLiteral("TIT2"), 3));
    EXPECT_FALSE(ID3Parser::validID(QStringLiteral("tit2"), 4));
    EXPECT_FALSE(ID3Parser::validID(QStringLiteral("TI 2"), 4));
    EXPECT_FALSE(ID3Parser::validID(QStringLiteral("TIT\u00C9"), 4));
}

// Empty data, a lone "ID3", another format and version 5 all give no tag and add no warning.
TEST(ID3Parser, NotATagGivesNothingAndNoWarning) {
    QStringList warnings;
    for (const QByteArray& data : {QByteArray(), QByteArray("ID3"), QByteArray("RIFF0000WAVEfmt "),
                                   QByteArray("ID3") + bytes({5, 0, 0, 0, 0, 0, 0})})
        EXPECT_FALSE(ID3Parser::parse(data, warnings).has_value());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ID3Parser, FramesPaddingAndSize) {
    QStringList warnings;
    // 100 zero bytes of padding end the frame list without a warning; sizeOnDisk counts header
    // plus body, padding included.
    const QByteArray body = frame23("TIT2", text("Song")) + frame23("TPE1", text("Band")) + QByteArray(100, '\0');
    const ID3Tag tag = parseOk(makeTag(3, body), warnings);
    EXPECT_EQ(tag.major, 3);
    EXPECT_EQ(tag.sizeOnDisk, 10 + body.size());
    ASSERT_EQ(tag.frames.size(), 2);
    EXPECT_EQ(tag.frames[0].id, QStringLiteral("TIT2"));
    EXPECT_EQ(tag.frames[1].content, text("Band"));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ID3Parser, WholeTagUnsynchronisationOnlyBeforeV24) {
    // The frame holds FF 00 E0 on disk, that is FF E0 before unsynchronisation.
    const QByteArray onDisk = text(bytes({0xFF, 0x00, 0xE0}));
    QStringList warnings;
    // Before v2.4 the frame size counts the bytes after undoing unsynchronisation.
    const QByteArray v23Frame = QByteArray("TIT2") + bytes({0, 0, 0, 3, 0, 0}) + onDisk;
    const ID3Tag v23 = parseOk(makeTag(3, v23Frame, 0x80), warnings);
    ASSERT_EQ(v23.frames.size(), 1);
    EXPECT_EQ(v23.frames[0].content, text(bytes({0xFF, 0xE0})));

    // In v2.4 the header's 0x80 flag alone changes nothing; only the frame's own 0x02 flag undoes
    // unsynchronisation.
    const ID3Tag v24 = parseOk(makeTag(4, frame24("TIT2", onDisk), 0x80), warnings);
    ASSERT_EQ(v24.frames.size(), 1);
    EXPECT_EQ(v24.frames[0].content, onDisk);  // the header bit is ignored in v2.4

    const ID3Tag v24Frame = parseOk(makeTag(4, frame24("TIT2", onDisk, 0x02), 0x80), warnings);
    ASSERT_EQ(v24Frame.frames.size(), 1);
    EXPECT_EQ(v24Frame.frames[0].content, text(bytes({0xFF, 0xE0})));
    EXPECT_EQ(v24Frame.frames[0].flags, (std::array<uint8_t, 2>{0, 0x02}));  // flags kept as read
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ID3Parser, V24PlainSizesAreAcceptedWhereSynchsafeOnesMissTheBoundary) {
    QStringList warnings;
    // 200 bytes stored plainly (00 00 00 C8): as a synchsafe number that is 72.
    const QByteArray longText = text(QByteArray(199, 'x'));
    // With text's leading byte the content is 200 bytes. A synchsafe reading (72) would put the
    // next header 128 bytes early, so the plain size is taken because it lands on TPE1.
    const ID3Tag plain =
        parseOk(makeTag(4, frame24("TIT2", longText, 0, true) + frame24("TPE1", text("Band"))), warnings);
    ASSERT_EQ(plain.frames.size(), 2);
    EXPECT_EQ(plain.frames[0].content.size(), 200);
    EXPECT_EQ(plain.frames[1].id, QStringLiteral("TPE1"));

    // A synchsafe size that lands on a boundary is kept, although a plain reading would too.
    const QByteArray proper = frame24("TIT2", longText) + frame24("TPE1", text("Band"));
    const ID3Tag synchsafe = parseOk(makeTag(4, proper), warnings);
    ASSERT_EQ(synchsafe.frames.size(), 2);
    EXPECT_EQ(synchsafe.frames[0].content.size(), 200);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ID3Parser, FrameFlags) {
    QStringList warnings;
    // v2.3 flag 0x20 puts a group byte in front, which is stripped; 0x80 and 0x40, compression and
    // encryption in the standard, leave the content opaque and untouched.
    const ID3Tag v23 = parseOk(makeTag(3, frame23("TIT2", QByteArray("\x07") + text("Grouped"), 0x20) +
                                              frame23("TPE1", "abcdef", 0x80) + frame23("TALB", "secret", 0x40)),
                               warnings);
    ASSERT_EQ(v23.frames.size(), 3);
    EXPECT_EQ(v23.frames[0].content, text("Grouped"));
    EXPECT_FALSE(v23.frames[0].opaque);
    EXPECT_TRUE(v23.frames[1].opaque);
    EXPECT_EQ(v23.frames[1].content, QByteArray("abcdef"));
    EXPECT_TRUE(v23.frames[2].opaque);

    // Group byte 9, a data length of 5, then the five bytes; flags 0x41 strip both prefixes.
    const QByteArray grouped = QByteArray("\x09") + bytes({0, 0, 0, 5}) + "hello";
    // Flags 0x08 and 0x04 make the content opaque; 0x01 on three bytes is too short for its
    // four-byte length, so the content stays whole.
    const ID3Tag v24 = parseOk(makeTag(4, frame24("TIT2", grouped, 0x41) + frame24("TPE1", "zzz", 0x08) +
                                              frame24("TALB", "zzz", 0x04) + frame24("TCON", bytes({0, 0, 0}), 0x01)),
                               warnings);
    ASSERT_EQ(v24.frames.size(), 4);
    EXPECT_EQ(v24.frames[0].content, QByteArray("hello"));
    EXPECT_TRUE(v24.frames[1].opaque);
    EXPECT_TRUE(v24.frames[2].opaque);
    EXPECT_EQ(v24.frames[3].content, bytes({0, 0, 0}));  // too short for a data length indicator
    EXPECT_TRUE(warnings.isEmpty());
}

// A cover's frame: encoding, MIME type, picture type, no description, then the picture.
QByteArray coverFrameContent(int pictureBytes) {
    // 14 bytes before the picture: encoding 0, "image/jpeg" with its terminator, type 3, and the
    // terminator of an empty description.
    return QByteArray("\0image/jpeg\0\3\0", 14) + QByteArray(pictureBytes, 'c');
}

// A large frame (a cover) keeps its bytes in the buffer the tag was read into, whatever the
// frame flags put in front of them; a small frame takes a copy, so as not to keep the buffer.
TEST(ID3Parser, LargeFramesStayInTheTagsBuffer) {
    const QByteArray cover = coverFrameContent(40000);
    struct Case {
        const char* name;
        uint8_t major;
        QByteArray frame;
    };
    // The data length 00 02 38 4E is synchsafe: 2*16384 + 56*128 + 78 = 40014, the size of cover
    // (14 + 40000). The group byte and length are skipped without copying.
    const Case cases[] = {
        {"v2.3", 3, frame23("APIC", cover)},
        {"v2.3 with a group id", 3, frame23("APIC", "\x07" + cover, 0x20)},
        {"v2.4", 4, frame24("APIC", cover)},
        {"v2.4 with a group id and a data length", 4,
         frame24("APIC", QByteArray("\x09") + bytes({0, 2, 0x38, 0x4E}) + cover, 0x41)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList warnings;
        const QByteArray title = c.major == 3 ? frame23("TIT2", text("Title")) : frame24("TIT2", text("Title"));
        // Only 256 padding bytes, so frames fill most of the buffer and the large one may share
        // it.
        const QByteArray tagBytes = makeTag(c.major, title + c.frame + QByteArray(256, '\0'));
        const ID3Tag tag = parseOk(tagBytes, warnings);
        ASSERT_EQ(tag.frames.size(), 2);
        EXPECT_EQ(tag.frames[0].content, text("Title"));
        // The short title frame is a copy.
        EXPECT_FALSE(liesWithin(tag.frames[0].content, tagBytes));
        EXPECT_EQ(tag.frames[1].content, cover);
        EXPECT_TRUE(liesWithin(tag.frames[1].content, tagBytes));
        EXPECT_TRUE(warnings.isEmpty());
    }
}

// A tag of mostly padding: the record would keep the whole buffer for one frame's sake, so the
// frame takes a copy instead.
TEST(ID3Parser, LargeFramesOfAMostlyEmptyTagAreCopies) {
    QStringList warnings;
    const QByteArray cover = coverFrameContent(20000);
    // The 20014-byte frame is under a tenth of a tag over 220000 bytes long, so sharing would pin
    // mostly padding.
    const QByteArray tagBytes = makeTag(3, frame23("APIC", cover) + QByteArray(200000, '\0'));
    const ID3Tag tag = parseOk(tagBytes, warnings);
    ASSERT_EQ(tag.frames.size(), 1);
    EXPECT_EQ(tag.frames[0].content, cover);
    EXPECT_FALSE(liesWithin(tag.frames[0].content, tagBytes));
}

TEST(ID3Parser, V22FramesAreTranslated) {
    QStringList warnings;
    // Encoding, three-letter format, type, description, image. Conversion swaps the format for a
    // MIME type and its terminator, PNG giving "image/png\0", so 14 bytes grow to 21.
    const QByteArray pic = QByteArray(1, '\0') + "PNG" + QByteArray(1, '\3') + QByteArray("cover\0", 6) + "IMG";
    // The XYZ frame is dropped, so five frames read as four; upper-case JPG maps to image/jpeg.
    const ID3Tag tag =
        parseOk(makeTag(2, frame22("TT2", text("Old")) + frame22("XYZ", "unknown") + frame22("PIC", pic) +
                               frame22("PIC", QByteArray("\0jpg", 4)) + frame22("PIC", QByteArray("\0JPG\3\0X", 7))),
                warnings);
    ASSERT_EQ(tag.major, 2);
    ASSERT_EQ(tag.frames.size(), 4);
    EXPECT_EQ(tag.frames[0].id, QStringLiteral("TIT2"));
    EXPECT_EQ(tag.frames[1].id, QStringLiteral("APIC"));
    EXPECT_EQ(tag.frames[1].content, QByteArray("\0image/png\0\3cover\0IMG", 21));
    EXPECT_EQ(tag.frames[2].id, QStringLiteral("APIC"));  // too short to convert: kept as it is
    EXPECT_EQ(tag.frames[2].content, QByteArray("\0jpg", 4));
    EXPECT_EQ(tag.frames[3].content, QByteArray("\0image/jpeg\0\3\0X", 15));
    // v2.2 frames have no flags, so translated frames report zeros.
    EXPECT_EQ(tag.frames[0].flags, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ID3Parser, ExtendedHeaders) {
    QStringList warnings;
    const QByteArray frames = frame23("TIT2", text("After"));
    const QByteArray v23Ext = bytes({0, 0, 0, 6}) + QByteArray(6, '\0');  // size excludes itself
    const ID3Tag v23 = parseOk(makeTag(3, v23Ext + frames, 0x40), warnings);
    ASSERT_EQ(v23.frames.size(), 1);
    EXPECT_EQ(v23.frames[0].id, QStringLiteral("TIT2"));

    const QByteArray v24Ext = bytes({0, 0, 0, 6, 1, 0});  // size includes itself
    const ID3Tag v24 = parseOk(makeTag(4, v24Ext + frame24("TIT2", text("After")), 0x40), warnings);
    ASSERT_EQ(v24.frames.size(), 1);

    // A v2.2 header ignores the bit.
    const ID3Tag v22 = parseOk(makeTag(2, frame22("TT2", text("x")), 0x40), warnings);
    EXPECT_EQ(v22.frames.size(), 1);

    // An extended header claiming more than the tag gives no frames and no crash.
    const ID3Tag huge = parseOk(makeTag(3, bytes({0xFF, 0xFF, 0xFF, 0xFF}) + frames, 0x40), warnings);
    // The tag is still returned, with no frames and, as checked below, no warning.
    EXPECT_TRUE(huge.frames.isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ID3Parser, DamagedTagsKeepTheFramesBeforeTheDamage) {
    struct Case {
        const char* name;
        QByteArray data;
        int frames;
        QStringList warnings;
    };
    const QByteArray good = frame23("TIT2", text("Song"));
    // Reused cut short: the header still claims the whole size.
    const QByteArray full = makeTag(3, good + frame23("TPE1", text("Band")));
    QByteArray bigSize = frame23("TPE1", text("Band"));
    // Bytes 4 to 7 of a v2.3 frame header are its size; a low byte of 127 asks for more than the
    // tag holds.
    bigSize[7] = char(0x7F);
    // Warnings are expected in order: a short file first gives the "shorter" warning with the
    // header's size (tag minus 10), then the frame that runs out. Header offsets count from the
    // tag's start. In the unsynchronised case 00 FF 00 E0 41 becomes 00 FF E0 41, so the bad
    // header sits at 10 + 10 + 4 = 24 in undone bytes, though at 25 on disk. Three leftover bytes
    // cannot hold a header and end the list silently.
    const Case cases[] = {
        {"truncated in the second frame",
         full.left(full.size() - 2),
         1,
         {QStringLiteral("The ID3v2 tag says it is %1 bytes but the file is shorter.").arg(full.size() - 10),
          QStringLiteral("ID3v2 frame TPE1 runs past the end of the tag; the rest of the tag was skipped.")}},
        {"header only",
         full.left(10),
         0,
         {QStringLiteral("The ID3v2 tag says it is %1 bytes but the file is shorter.").arg(full.size() - 10)}},
        {"unreadable id",
         makeTag(3, good + "tpe1" + QByteArray(20, 'a')),
         1,
         {QStringLiteral("Stopped reading ID3v2 frames at an unreadable frame header (byte %1).")
              .arg(10 + good.size())}},
        {"frame size past the end",
         makeTag(3, good + bigSize),
         1,
         {QStringLiteral("ID3v2 frame TPE1 runs past the end of the tag; the rest of the tag was skipped.")}},
        {"v2.2 frame past the end",
         makeTag(2, frame22("TT2", text("x")) + "TP1" + bytes({0x7F, 0, 0}) + "ab"),
         1,
         {QStringLiteral("ID3v2 frame TP1 runs past the end of the tag; the rest of the tag was skipped.")}},
        {"fewer bytes than a frame header", makeTag(3, good + "TPE"), 1, {}},
        {"unsynchronised, unreadable id counted after undoing it",
         // The size field counts the four bytes left after undoing unsynchronisation.
         makeTag(3,
                 QByteArray("TIT2") + bytes({0, 0, 0, 4, 0, 0, 0, 0xFF, 0, 0xE0, 0x41}) + "T!PE" + QByteArray(10, 'a'),
                 0x80),
         1,
         {QStringLiteral("Stopped reading ID3v2 frames at an unreadable frame header (byte %1).").arg(10 + 14)}},
    };
    for (const Case& c : cases) {
        QStringList warnings;
        const ID3Tag tag = parseOk(c.data, warnings);
        EXPECT_EQ(tag.frames.size(), c.frames) << c.name;
        EXPECT_EQ(warnings, c.warnings) << c.name;
        // sizeOnDisk always comes from the header, even when the data is cut short.
        EXPECT_EQ(tag.sizeOnDisk, *ID3Parser::totalSize(c.data)) << c.name;
    }
}

// Every truncation of a tag reads as the frames that fit whole, with the "shorter" warning first.
TEST(ID3Parser, EveryTruncationKeepsTheWholeFramesBeforeIt) {
    // One tag per major version, each with a frame needing extra handling: a v2.2 picture to
    // translate, a grouped v2.3 frame, a v2.4 plain size and flags 0x03.
    const QByteArray tags[] = {
        makeTag(2, frame22("TT2", text("Title")) + frame22("TP1", text("Artist")) +
                       frame22("PIC", QByteArray("\0PNG\3d\0xyz", 10))),
        makeTag(3, frame23("TIT2", text("Title")) + frame23("TXXX", text(QByteArray("d\0v", 3), 1)) +
                       frame23("TPE1", QByteArray("\7\0A", 3), 0x20)),
        makeTag(4, frame24("TIT2", text("Title")) + frame24("TPE1", text(QByteArray(300, 'a')), 0, true) +
                       frame24("TALB", text("Album"), 0x03)),
    };
    for (const QByteArray& full : tags) {
        QStringList fullWarnings;
        const qsizetype frames = parseOk(full, fullWarnings).frames.size();
        EXPECT_TRUE(fullWarnings.isEmpty());
        qsizetype previous = 0;
        // Every length from the bare header to one byte short: the frame count never drops as the
        // cut moves later, stays below the full tag's, and the first warning is the "shorter" one.
        for (qsizetype length = 10; length < full.size(); ++length) {
            QStringList warnings;
            const ID3Tag tag = parseOk(full.left(length), warnings);
            ASSERT_FALSE(warnings.isEmpty()) << length;
            EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("The ID3v2 tag says it is"))) << length;
            EXPECT_GE(tag.frames.size(), previous) << length;
            EXPECT_LT(tag.frames.size(), frames) << length;
            EXPECT_EQ(tag.sizeOnDisk, full.size());
            previous = tag.frames.size();
        }
    }
}

TEST(ID3Parser, ID3v1AndV11) {
    auto v1 = [](int byte125, int byte126) {
        // 128 bytes: "TAG", 30-byte title, artist and album, 4-byte year, 30-byte comment, one
        // genre byte; bytes 125 and 126 are the last two of the comment.
        QByteArray data = QByteArray("TAG") + QByteArray("Abcd  \0\0", 8).leftJustified(30, '\0') +
                          QByteArray("\t Artist\xA0").leftJustified(30, ' ') + QByteArray(30, '\0') + "1999" +
                          QByteArray("Comment that fills the field!!", 30) + QByteArray(1, char(17));
        // A zero at 125 and a non-zero byte at 126 make it v1.1, with the track in byte 126.
        data[125] = char(byte125);
        data[126] = char(byte126);
        return data;
    };
    const std::optional<ID3v1Tag> v11 = ID3Parser::parseV1(v1(0, 7));
    ASSERT_TRUE(v11.has_value());
    // Trailing spaces and zeros leave the title; the artist also loses the leading tab and space
    // and the trailing A0 byte.
    EXPECT_EQ(v11->title, QStringLiteral("Abcd"));
    EXPECT_EQ(v11->artist, QStringLiteral("Artist"));
    EXPECT_EQ(v11->album, QString());
    EXPECT_EQ(v11->year, QStringLiteral("1999"));
    EXPECT_EQ(v11->track, 7);
    EXPECT_EQ(v11->comment, QStringLiteral("Comment that fills the field"));
    EXPECT_EQ(v11->genre, 17);

    const std::optional<ID3v1Tag> plain = ID3Parser::parseV1(v1(0, 0));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->track, 0);
    EXPECT_EQ(plain->comment, QStringLiteral("Comment that fills the field"));  // cut at the zero byte
    const std::optional<ID3v1Tag> full = ID3Parser::parseV1(v1('x', 'y'));
    // With no zero at 125 all 30 bytes are comment.
    EXPECT_EQ(full->comment, QStringLiteral("Comment that fills the fieldxy"));

    // Exactly 128 bytes beginning with "TAG" are needed; a block of 'T's fails the signature.
    EXPECT_FALSE(ID3Parser::parseV1(v1(0, 7).left(127)).has_value());
    EXPECT_FALSE(ID3Parser::parseV1(v1(0, 7) + 'x').has_value());
    EXPECT_FALSE(ID3Parser::parseV1(QByteArray(128, 'T')).has_value());
}

}  // namespace
