/*
 * Exercises the ID3v2 and ID3v1 builders on in-memory frames: the choice of text encoding, the
 * byte layout of described and picture frames, serialization with header, sizes and padding, date
 * frames for each version, frame conversion between 2.3 and 2.4, and how an edit merges with or
 * drops existing frames. Small helpers build raw frames from literals and turn results into id
 * lists or joined text, so expectations stay short.
 */
#include "audio/writer/id3/id3_builder.h"

#include <gtest/gtest.h>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/id3_text.h"
#include "audio/writer/id3/id3_frames.h"

namespace {

using namespace TagWriter;

// Returns frame ids in order; a missing tag gives an empty list, so a removed tag can be compared
// too.
QStringList ids(const std::optional<ID3Tag>& tag) {
    QStringList out;
    if (tag)
        for (const ID3Frame& f : tag->frames) out << f.id;
    return out;
}

// Joins the decoded values with "|" so multi-value frames compare as one string.
QString text(const ID3Frame& f) { return ID3Text::values(f.content).join(QStringLiteral("|")); }

// All bytes of a literal, zero bytes included.
template <std::size_t N>
QByteArray b(const char (&s)[N]) {
    // N - 1 drops only the literal's terminating zero; building from a plain char pointer would
    // stop at the first embedded zero, such as an encoding byte "\x00".
    return QByteArray(s, N - 1);
}

ID3Frame raw(const char* id, QByteArray content, bool opaque = false) {
    ID3Frame f;
    f.id = QLatin1String(id);
    f.content = std::move(content);
    f.opaque = opaque;
    // Opaque frames get non-zero flags so the serialized bytes show whether those flags survive.
    if (opaque) f.flags = {0x00, 0x08};
    return f;
}

TEST(ID3Builder, TextEncodingFollowsVersionAndRange) {
    // In ID3 numbering 0 is Latin-1, 1 UTF-16 and 3 UTF-8: "é" still fits Latin-1, Japanese needs
    // UTF-16 in 2.3, and 2.4 gives UTF-8 even for plain ASCII.
    EXPECT_EQ(textEncoding(QStringLiteral("abc é"), 3), 0);
    EXPECT_EQ(textEncoding(QStringLiteral("日本"), 3), 1);
    EXPECT_EQ(textEncoding(QStringLiteral("abc"), 4), 3);
    const ID3Frame comm = describedFrame(QStringLiteral("COMM"), {}, QString(), QStringLiteral("hi"), 3);
    // Encoding byte 0, language "eng", the empty description's terminator, then the text: 1 + 3 +
    // 1 + 2 = 7 bytes.
    EXPECT_EQ(comm.content, QByteArray("\x00"
                                       "eng"
                                       "\x00"
                                       "hi",
                                       7));
    const ID3Frame pic = pictureFrame("IMG", QStringLiteral("image/png"));
    // Encoding byte, "image/png" with its terminator, picture type 3, the empty description's
    // terminator, then the data: 1 + 10 + 1 + 1 + 3 = 16 bytes.
    EXPECT_EQ(pic.content, QByteArray("\x00image/png\x00\x03\x00IMG", 16));
}

TEST(ID3Builder, NewTitleOnAnUntaggedFileIsVersion3WithPadding) {
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("Hello");
    // With no existing tag and no version in the edit, the third argument decides the version, 2.3
    // here; setting edit.id3Version below overrides it.
    const auto tag = buildID3(std::nullopt, edit, 3);
    ASSERT_TRUE(tag);
    const QByteArray bytes = serialize(*tag, 2048);
    const ByteReader r(bytes);
    EXPECT_EQ(bytes.left(5), QByteArray("ID3\x03\x00", 5));
    // The synchsafe tag size excludes the 10-byte header: a 10-byte frame header plus encoding
    // byte (11), the five letters of "Hello", and 2048 padding bytes.
    EXPECT_EQ(r.synchsafe(6), 11 + 5 + 2048);
    EXPECT_EQ(bytes.size(), 10 + 11 + 5 + 2048);
    EXPECT_EQ(bytes.mid(10, 4), "TIT2");
    // In 2.3 the frame size at offset 14 is a plain big-endian 32-bit value: the encoding byte
    // plus five letters make 6.
    EXPECT_EQ(r.be32(14), 6u);

    edit.id3Version = 4;
    const QByteArray v4 = serialize(*buildID3(std::nullopt, edit, 3), 0);
    EXPECT_EQ(v4.at(3), 4);
    // Offset 20 is the first frame's encoding byte, after the 10-byte tag header and the 10-byte
    // frame header.
    EXPECT_EQ(v4.at(20), 3);  // UTF-8
    // A frame of 200 bytes has a synchsafe size in 2.4: 01 48, not 00 C8.
    edit.set[TagKey::title] = QString(199, QLatin1Char('x'));
    // 199 letters plus the encoding byte make the 200-byte frame.
    const QByteArray big = serialize(*buildID3(std::nullopt, edit, 3), 0);
    EXPECT_EQ(ByteReader(big).synchsafe(14), 200);
}

TEST(ID3Builder, YearFramesPerVersion) {
    ID3Tag old{3,
               {raw("TDRC", b("\x00"
                              "1999")),
                raw("TYER", b("\x00"
                              "1999")),
                raw("TIME", b("\x00"
                              "1200")),
                raw("TIT2", b("\x00T"))},
               0};
    TagEdit edit;
    edit.set[TagKey::year] = QStringLiteral("2024-05-17");
    // The old date frames TDRC, TYER and TIME are dropped, the untouched TIT2 stays first, and the
    // new year frames follow it.
    auto tag = buildID3(old, edit, 3);
    EXPECT_EQ(ids(tag), (QStringList{"TIT2", "TYER", "TDAT"}));
    EXPECT_EQ(text(tag->frames[1]), QStringLiteral("2024"));
    // TDAT holds day then month, so 17 May gives "1705".
    EXPECT_EQ(text(tag->frames[2]), QStringLiteral("1705"));
    edit.set[TagKey::year] = QStringLiteral("2024-5-17");
    // Without a zero-padded month and day the date part is not used, so only TYER is written.
    EXPECT_EQ(ids(buildID3(old, edit, 3)), (QStringList{"TIT2", "TYER"}));
    edit.id3Version = 4;
    edit.set[TagKey::year] = QStringLiteral("2024-05-17");
    tag = buildID3(old, edit, 3);
    // At 2.4 a single TDRC frame carries the whole date string.
    EXPECT_EQ(ids(tag), (QStringList{"TIT2", "TDRC"}));
    EXPECT_EQ(text(tag->frames[1]), QStringLiteral("2024-05-17"));
}

TEST(ID3Builder, ConversionBetweenVersions) {
    struct Case {
        const char* name;
        ID3Frame frame;
        std::uint8_t to;
        QStringList ids;
        QString text;
    };
    // Each case converts one frame to the target version and lists the expected ids: TDAT has no
    // 2.4 counterpart and is dropped, dates are cut to the year for 2.3, UTF-8 values are joined
    // with " / ", and an opaque frame is dropped.
    const std::vector<Case> cases = {
        {"TYER to TDRC",
         raw("TYER", b("\x00"
                       "2020")),
         4,
         {"TDRC"},
         "2020"},
        {"TDAT dropped",
         raw("TDAT", b("\x00"
                       "0101")),
         4,
         {},
         {}},
        {"TDRC to TYER",
         raw("TDRC", b("\x03"
                       "2021-03-04")),
         3,
         {"TYER"},
         "2021"},
        {"TDOR to TORY",
         raw("TDOR", b("\x03"
                       "1977-01")),
         3,
         {"TORY"},
         "1977"},
        {"UTF-8 multi-value joined",
         raw("TPE1", b("\x03"
                       "A\x00"
                       "B")),
         3,
         {"TPE1"},
         "A / B"},
        {"opaque dropped", raw("TIT2", b("zzz"), true), 4, {}, {}},
        {"empty kept", raw("TIT2", {}), 4, {"TIT2"}, {}},
        {"Latin-1 kept", raw("TIT2", b("\x00T")), 4, {"TIT2"}, "T"},
    };
    for (const Case& c : cases) {
        const QList<ID3Frame> out = convert(c.frame, c.to);
        QStringList got;
        for (const ID3Frame& f : out) got << f.id;
        EXPECT_EQ(got, c.ids) << c.name;
        if (!out.isEmpty() && !c.text.isEmpty()) {
            EXPECT_EQ(text(out.first()), c.text) << c.name;
            // 2.3 has no UTF-8, so converted text frames must use encoding 0 or 1.
            if (c.to == 3) {
                EXPECT_LE(static_cast<int>(out.first().content.at(0)), 1) << c.name;
            }
        }
    }
    // An opaque frame survives when the version stays, with its flags.
    const ID3Tag tag{4, {raw("TIT2", b("zzz"), true)}, 0};
    TagEdit none;
    // The existing tag is 2.4 and the edit names no version, so the tag stays 2.4 despite the
    // third argument of 3 and no conversion happens.
    const QByteArray bytes = serialize(*buildID3(tag, none, 3), 0);
    // Bytes 18 and 19 are the first frame's two flag bytes, after the tag header, the frame id and
    // the frame size.
    EXPECT_EQ(bytes.mid(18, 2), QByteArray("\x00\x08", 2));
}

TEST(ID3Builder, CommentsBarcodeCustomAndArtwork) {
    const ID3Tag old{3,
                     {describedFrame("COMM", {}, QString("eng"), "plain", 3),
                      describedFrame("COMM", "iTunNORM", QString("eng"), "x", 3),
                      describedFrame("TXXX", "upc", std::nullopt, "123", 3),
                      describedFrame("TXXX", "Mood", std::nullopt, "calm", 3), pictureFrame("front", "image/png"),
                      [] {
                          ID3Frame back = pictureFrame("back", "image/png");
                          // Index 11 is the picture type byte (after the encoding byte and the 10
                          // bytes of MIME text with terminator), set to 4 for a back cover.
                          back.content[11] = 4;
                          return back;
                      }()},
                     0};
    TagEdit edit;
    // An empty value removes the plain comment, while the iTunNORM comment is expected to survive.
    edit.set[TagKey::comment] = QString();
    // The barcode replaces the old "upc" TXXX frame with one described as BARCODE.
    edit.set[TagKey::barcode] = QStringLiteral("0000");
    // Removing MOOD also removes the frame described "Mood", so custom keys match regardless of
    // case.
    edit.custom[QStringLiteral("MOOD")] = QString();
    edit.artwork = ArtworkChange::replace("new", QStringLiteral("image/jpeg"));
    const auto tag = buildID3(old, edit, 3);
    ASSERT_TRUE(tag);
    // Replacing artwork drops the front cover and appends the new picture at the end, while the
    // back cover keeps its place.
    EXPECT_EQ(ids(tag), (QStringList{"COMM", "APIC", "TXXX", "APIC"}));
    EXPECT_TRUE(tag->frames[0].content.contains("iTunNORM"));
    EXPECT_TRUE(tag->frames[1].content.endsWith("back"));
    EXPECT_TRUE(tag->frames[2].content.contains("BARCODE"));
    EXPECT_TRUE(tag->frames[3].content.endsWith("new"));

    // A single picture is replaced whatever its type.
    const ID3Tag onlyBack{3, {old.frames[5]}, 0};
    // When only one picture is present, its type does not protect it and it is replaced by the new
    // one.
    EXPECT_EQ(ids(buildID3(onlyBack, edit, 3)), (QStringList{"TXXX", "APIC"}));
    TagEdit strip;
    strip.stripAll = true;
    // Stripping everything leaves no tag, so buildID3 returns an empty optional.
    EXPECT_FALSE(buildID3(old, strip, 3));
}

TEST(ID3Builder, ID3v1Layout) {
    FileMetadata meta(QStringLiteral("/x.mp3"), AudioContainer::mp3);
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("Ünïcode 日本");
    edit.set[TagKey::track] = QStringLiteral("3/12");
    edit.set[TagKey::genre] = QStringLiteral("(13)");
    edit.set[TagKey::year] = QStringLiteral("2024-01-01");
    edit.set[TagKey::comment] = QString(40, QLatin1Char('c'));
    // ID3v1 is a fixed 128-byte block: "TAG", 30-byte title, artist and album, a 4-byte year at
    // 93, a 30-byte comment at 97 and the genre byte at 127.
    QByteArray v1 = id3v1(meta, edit);
    ASSERT_EQ(v1.size(), 128);
    EXPECT_EQ(v1.left(3), "TAG");
    EXPECT_EQ(static_cast<unsigned char>(v1[3]), 0xDCu);  // Ü in Latin-1
    EXPECT_EQ(v1.mid(93, 4), "2024");
    // With a track number the comment is cut to 28 bytes, so byte 125 can be zero and byte 126 can
    // hold the track, 3 taken from "3/12".
    EXPECT_EQ(v1.mid(97, 28), QByteArray(28, 'c'));
    EXPECT_EQ(v1[125], 0);
    EXPECT_EQ(v1[126], 3);
    // "(13)" is read as genre number 13.
    EXPECT_EQ(v1[127], 13);
    edit.set[TagKey::track] = QStringLiteral("300");
    edit.set[TagKey::genre] = QStringLiteral("Not a genre");
    v1 = id3v1(meta, edit);
    // 300 does not fit a byte and the text gives no genre number, so both bytes read 0xFF here.
    EXPECT_EQ(static_cast<unsigned char>(v1[126]), 0xFFu);
    EXPECT_EQ(static_cast<unsigned char>(v1[127]), 0xFFu);
    edit.set[TagKey::track] = QStringLiteral("x");
    v1 = id3v1(meta, edit);
    // A track that is not a number frees bytes 125 and 126, so all 30 comment characters are kept.
    EXPECT_EQ(v1.mid(97, 30), QByteArray(30, 'c'));
}

}  // namespace
