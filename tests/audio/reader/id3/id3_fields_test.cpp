/*
 * Runs ID3Parser::fields and fieldsV1 on frames built in memory, without reading a file. frame()
 * fills an ID3Frame, fieldsOf() puts frames into a tag of a chosen major version and runs the
 * parser, and raw() turns literals with NUL bytes into byte arrays of a set length. Tests compare
 * each TagField as a whole, and each Picture, against expected values. The index expected is the
 * frame's position among earlier frames with the same id, counting frames that yield no field.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "audio/reader/core/byte_count.h"
#include "audio/reader/core/byte_views.h"
#include "audio/reader/core/qt_printers.h"
#include "audio/reader/id3/id3_parser.h"

namespace {

// An opaque frame is expected to show only its size with a kept-unchanged note, as the TALB case
// shows.
ID3Frame frame(const char* id, const QByteArray& content, bool opaque = false) {
    ID3Frame f;
    f.id = QString::fromLatin1(id);
    f.content = content;
    f.opaque = opaque;
    return f;
}

// Major 3 gives the source "ID3v2.3", which is expectField's default.
ID3Parser::Fields fieldsOf(QList<ID3Frame> frames, uint8_t major = 3) {
    ID3Tag tag;
    tag.major = major;
    tag.frames = std::move(frames);
    return ID3Parser::fields(tag);
}

// Bytes of a literal that holds NULs; the size may cut the literal short, never run past it.
template <std::size_t N>
QByteArray raw(const char (&data)[N], qsizetype size) {
    // N - 1 leaves out the literal's closing NUL. A size past it throws instead of reading beyond
    // the array, while a shorter size just cuts the literal.
    if (size < 0 || static_cast<std::size_t>(size) > N - 1)
        throw std::logic_error("fixture size runs past its literal");
    return QByteArray(data, size);
}

// What one frame shows, compared as a whole.
struct Expected {
    QString key;
    // nullopt means the field has no descriptor at all, while an empty QString means one that is
    // present but empty, as with a TXXX without a description.
    std::optional<QString> descriptor;
    QString value;
    QString label;
    std::optional<TagKey> tagKey;
    // The frame's position among frames with the same id, not among the fields produced.
    int index;
    bool editable;
};

// Every check names the key, so a failure points to the frame in the list.
void expectField(const TagField& f, const Expected& e, const QString& source = QStringLiteral("ID3v2.3")) {
    EXPECT_EQ(f.source, source);
    EXPECT_EQ(f.key, e.key);
    EXPECT_EQ(f.descriptor, e.descriptor) << e.key.toStdString();
    EXPECT_EQ(f.value, e.value) << e.key.toStdString();
    EXPECT_EQ(f.label, e.label) << e.key.toStdString();
    EXPECT_EQ(f.tagKey, e.tagKey) << e.key.toStdString();
    EXPECT_EQ(f.index, e.index) << e.key.toStdString();
    EXPECT_EQ(f.editable, e.editable) << e.key.toStdString();
}

TEST(ID3Fields, OneFieldPerFrameInOrder) {
    const QString dot = QStringLiteral(" \u00B7 ");
    // The major version is 3. Multiple text values are joined with "; ", and a TXXX with an empty
    // description is labelled "Custom text". A COMM descriptor is description|language, so an
    // empty description gives "|eng". The three-byte COMM yields nothing but takes index 1. USLT
    // uses encoding 1 with a byte-order mark. TPE1 uses encoding 3 and splits at NUL. A frame
    // holding only its encoding byte gives an empty value, and the unknown TXYZ is labelled by its
    // id.
    const ID3Parser::Fields out = fieldsOf({
        frame("TXXX", raw("\0BARCODE\0"
                          "0123",
                          13)),
        frame("TXXX", raw("\0Mood\0Calm\0Warm", 15)),
        frame("TXXX", raw("\0\0x", 3)),
        frame("COMM", raw("\0eng\0Nice\0", 10)),
        frame("COMM", raw("\0eng", 3)),  // too short: no field, yet it counts for the index
        frame("COMM", raw("\0engiTunNORM\0 0000", 18)),
        frame("USLT", raw("\1XXX\xFF\xFE"
                          "d\0\0\0\xFF\xFE"
                          "L\0a\0\0\0",
                          18)),
        frame("TCON", raw("\0(13)\0(17)Indie", 15)),
        frame("TPE1", raw("\3One\0Two", 8)),
        frame("TIT3", raw("\0", 1)),
        frame("TYER", raw("\0"
                          "1999",
                          5)),
        frame("TXYZ", raw("\0odd", 4)),
        frame("WXXX", raw("\0Home\0http://x.y/\xC3\xA9", 19)),
        frame("WOAR", raw("\0http://a.b\0", 12)),
        frame("PRIV", raw("owner\0"
                          "12345",
                          11)),
        frame("GEOB", raw("\0mime\0abc", 9)),
        frame("UFID", raw("\0"
                          "12",
                          3)),
        frame("POPM", raw("\0\xC4\0\0\0\1", 6)),
        frame("POPM", raw("a@b\0\x10", 5)),
        frame("PCNT", raw("\0\0\0\7", 4)),
        frame("TALB", raw("xx", 2), true),
    });
    // The WXXX bytes C3 A9 are expected as é, so URLs decode as UTF-8 even under encoding byte 0.
    // URL, PRIV, UFID, POPM and PCNT fields are not editable. PRIV shows owner and data size.
    // POPM's rating byte 0xC4 shows as 196/255, and an email, when present, is both descriptor and
    // suffix. PCNT shows its size and a hex dump. Apart from the description-keyed COMM, the
    // comments with a TagKey are editable.
    const QList<Expected> expected = {
        {"TXXX", QStringLiteral("BARCODE"), "0123", "BARCODE", TagKey::barcode, 0, true},
        {"TXXX", QStringLiteral("Mood"), "Calm; Warm", "Mood", std::nullopt, 1, true},
        {"TXXX", QString(), "x", "Custom text", std::nullopt, 2, true},
        {"COMM", QStringLiteral("|eng"), "Nice", "Comment", TagKey::comment, 0, true},
        {"COMM", QStringLiteral("iTunNORM|eng"), " 0000", "Comment (iTunNORM)", std::nullopt, 2, false},
        {"USLT", QStringLiteral("d|XXX"), "La", "Lyrics (d)", TagKey::lyrics, 0, true},
        {"TCON", std::nullopt, "Pop; Indie", "Genre", TagKey::genre, 0, true},
        {"TPE1", std::nullopt, "One; Two", "Artist", TagKey::artist, 0, true},
        {"TIT3", std::nullopt, "", "Subtitle", std::nullopt, 0, true},
        {"TYER", std::nullopt, "1999", "Year", TagKey::year, 0, true},
        {"TXYZ", std::nullopt, "odd", "TXYZ", std::nullopt, 0, true},
        {"WXXX", QStringLiteral("Home"), "http://x.y/\u00E9", "URL (Home)", std::nullopt, 0, false},
        {"WOAR", std::nullopt, "http://a.b", "Artist URL", std::nullopt, 0, false},
        {"PRIV", QStringLiteral("owner"), "owner" + dot + "5 bytes", "Private data", std::nullopt, 0, false},
        {"GEOB", QString(), "8 bytes", "Embedded object", std::nullopt, 0, false},  // encoding byte read as owner
        {"UFID", QString(), "2 bytes", "Unique file ID", std::nullopt, 0, false},
        {"POPM", QString(), "196/255", "Popularimeter (rating)", std::nullopt, 0, false},
        {"POPM", QStringLiteral("a@b"), "16/255" + dot + "a@b", "Popularimeter (rating)", std::nullopt, 1, false},
        {"PCNT", std::nullopt, "4 bytes \u00B7 00 00 00 07", "Play counter", std::nullopt, 0, false},
        {"TALB", std::nullopt, "(compressed or encrypted, 2 bytes \u2014 kept unchanged)", "Album", std::nullopt, 0,
         false},
    };
    // There is one field per frame that has enough bytes, so the 21 frames give 20 fields, and
    // APIC is absent, so there are no pictures.
    ASSERT_EQ(out.fields.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) expectField(out.fields[i], expected[i]);
    EXPECT_TRUE(out.pictures.isEmpty());
}

TEST(ID3Fields, GEOBOwnerIsTheEncodingByteAndTheFirstText) {
    // Kept as it is, GEOB is shown like PRIV: its first text (here the encoding byte 1) is the owner.
    const ID3Parser::Fields out = fieldsOf({frame("GEOB", raw("\1mime\0abc", 9))});
    ASSERT_EQ(out.fields.size(), 1);
    EXPECT_EQ(out.fields[0].descriptor, QStringLiteral("\u0001mime"));
}

// Major 4 gives the source "ID3v2.4". The second frame stores an empty MIME, yet its Picture says
// image/jpeg, while its field shows the empty string. The third and fourth frames yield nothing
// but still count, so the last field has index 4. Type 21 has no name and is shown as "Type 21".
// Sizes are the picture data: 8 + 2000 = 2008.
TEST(ID3Fields, Pictures) {
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(2000, 'p');
    const ID3Parser::Fields out = fieldsOf(
        {
            frame("APIC", raw("\0image/png\0\3Front\0", 18) + png),
            frame("APIC", raw("\3\0\4\xC3\xA9\0", 6) + "JPEGDATA"),
            frame("APIC", raw("\0image/png\0", 11)),  // nothing after the MIME type: neither field nor picture
            frame("APIC", QByteArray()),
            frame("APIC", raw("\1image/gif\0\x15\xFF\xFE"
                              "d\0\0\0GIF",
                              21)),
        },
        4);
    ASSERT_EQ(out.pictures.size(), 3);
    EXPECT_EQ(out.pictures[0], (Picture{QStringLiteral("image/png"), 3, QStringLiteral("Front"), png}));
    EXPECT_EQ(out.pictures[1], (Picture{QStringLiteral("image/jpeg"), 4, QStringLiteral("\u00E9"), "JPEGDATA"}));
    EXPECT_EQ(out.pictures[2], (Picture{QStringLiteral("image/gif"), 21, QStringLiteral("d"), "GIF"}));
    ASSERT_EQ(out.fields.size(), 3);
    const QString dot = QStringLiteral(" \u00B7 ");
    expectField(out.fields[0],
                {"APIC", QStringLiteral("Front"), "Front cover" + dot + "image/png" + dot + ByteCount::fileStyle(2008),
                 "Picture", std::nullopt, 0, false},
                QStringLiteral("ID3v2.4"));
    // The stored (empty) MIME type is what the value shows.
    EXPECT_EQ(out.fields[1].value, "Back cover" + dot + dot + ByteCount::fileStyle(8));
    EXPECT_EQ(out.fields[1].index, 1);
    EXPECT_EQ(out.fields[2].value, "Type 21" + dot + "image/gif" + dot + ByteCount::fileStyle(3));
    EXPECT_EQ(out.fields[2].index, 4);
}

// A picture's bytes are the frame's own, not a copy of them, in every text encoding.
TEST(ID3Fields, PictureBytesStayInTheFrame) {
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(30000, 'j');
    // The descriptions are Latin-1 "Cover", UTF-16 "C" with a byte-order mark, and an empty UTF-8
    // one. Each must leave the data pointing into the frame content.
    const QByteArray contents[] = {
        raw("\0image/jpeg\0\3Cover\0", 19) + jpeg,
        raw("\1image/jpeg\0\3\xFF\xFE"
            "C\0\0\0",
            19) +
            jpeg,
        raw("\3image/jpeg\0\3\0", 14) + jpeg,
    };
    for (const QByteArray& content : contents) {
        const ID3Parser::Fields out = fieldsOf({frame("APIC", content)});
        ASSERT_EQ(out.pictures.size(), 1);
        EXPECT_EQ(out.pictures[0].data, jpeg);
        EXPECT_TRUE(liesWithin(out.pictures[0].data, content));
    }
}

TEST(ID3Fields, SourceFollowsTheVersion) {
    // The source string is built from the major version alone.
    for (uint8_t major : {2, 3, 4}) {
        const ID3Parser::Fields out = fieldsOf({frame("TIT2", raw("\0T", 2))}, major);
        ASSERT_EQ(out.fields.size(), 1);
        EXPECT_EQ(out.fields[0].source, QStringLiteral("ID3v2.") + QString::number(major));
    }
}

// The five text fields are produced even when empty. Track and Genre are added only once they are
// set. The test expects genre 17 to show as "Rock" and genre 200 to show as an empty value.
TEST(ID3Fields, ID3v1) {
    ID3v1Tag tag;
    tag.title = QStringLiteral("T");
    const QList<TagField> five = ID3Parser::fieldsV1(tag);
    ASSERT_EQ(five.size(), 5);
    const char* keys[] = {"Title", "Artist", "Album", "Year", "Comment"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(five[i].key, QString::fromLatin1(keys[i]));
        EXPECT_EQ(five[i].source, QStringLiteral("ID3v1"));
        EXPECT_TRUE(five[i].editable);
    }
    EXPECT_EQ(five[0].value, QStringLiteral("T"));
    EXPECT_EQ(five[4].tagKey, TagKey::comment);
    tag.track = 5;
    tag.genre = 17;
    const QList<TagField> seven = ID3Parser::fieldsV1(tag);
    ASSERT_EQ(seven.size(), 7);
    expectField(seven[5], {"Track", std::nullopt, "5", "Track number", TagKey::track, 0, true}, "ID3v1");
    expectField(seven[6], {"Genre", std::nullopt, "Rock", "Genre", TagKey::genre, 0, true}, "ID3v1");
    tag.genre = 200;  // beyond the table: shown empty
    EXPECT_EQ(ID3Parser::fieldsV1(tag)[6].value, QString());
}

TEST(ID3Fields, Tables) {
    // The name table has 78 entries and the v2.2 map 52. The map turns three-letter v2.2 ids into
    // four-letter ones, as IPL becomes IPLS.
    EXPECT_EQ(ID3Parser::frameNames().size(), 78);
    EXPECT_EQ(ID3Parser::v22Map().size(), 52);
    EXPECT_EQ(ID3Parser::frameNames().value(QStringLiteral("TDAT")), QStringLiteral("Date (DDMM)"));
    EXPECT_EQ(ID3Parser::v22Map().value(QStringLiteral("IPL")), QStringLiteral("IPLS"));
}

}  // namespace
