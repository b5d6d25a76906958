/*
 * Checks the IFF piece builders on their own, without the write pipeline: chunk framing in both
 * byte orders, the INFO list rebuilt from a file's existing items and an edit, and the patching of
 * bext text fields. itemsOf parses a built list back into (id, text) pairs while checking its
 * header, so the cases compare items rather than raw bytes.
 */
#include "audio/writer/riff/iff_tag_builder.h"

#include <gtest/gtest.h>

#include "audio/reader/core/byte_reader.h"

namespace {

using namespace TagWriter;

TEST(IFFPieces, ChunkLengthAndPadInBothByteOrders) {
    // Little-endian gives size 3 and a zero pad after the odd body; big-endian gives size 4 and no
    // pad. Both come to 12 bytes.
    EXPECT_EQ(chunk("abcd", "xyz", false), QByteArray("abcd\x03\x00\x00\x00xyz\x00", 12));
    EXPECT_EQ(chunk("abcd", "wxyz", true), QByteArray("abcd\x00\x00\x00\x04wxyz", 12));
}

// Metadata of a WAV whose only content is the given INFO items.
FileMetadata wavWithInfo(QList<TextPair> items) {
    FileMetadata meta(QStringLiteral("/x.wav"), AudioContainer::wav);
    meta.riffInfo = std::move(items);
    return meta;
}

// The (id, text) items of a LIST INFO chunk.
QList<TextPair> itemsOf(const std::optional<QByteArray>& list) {
    QList<TextPair> out;
    if (!list) return out;
    const ByteReader r(*list);
    EXPECT_EQ(r.ascii(0, 4), QStringLiteral("LIST"));
    // The LIST size counts everything after its 8-byte header.
    EXPECT_EQ(r.le32(4), static_cast<std::uint32_t>(list->size() - 8));
    EXPECT_EQ(r.ascii(8, 4), QStringLiteral("INFO"));
    std::int64_t at = 12;
    // Each item is a 4-byte id, a little-endian size, the value, and a pad byte when the size is
    // odd. A size of 5 therefore advances 14 bytes.
    while (at + 8 <= r.size()) {
        const std::uint32_t size = r.le32(at + 4);
        const QByteArray value = r.slice(at + 8, size);
        // Every value must end in its zero, which is removed before the text is compared.
        EXPECT_TRUE(value.endsWith('\0'));
        out.append({r.ascii(at, 4), QString::fromUtf8(value.chopped(1))});
        at += 8 + size + (size % 2);
    }
    return out;
}

TEST(IFFPieces, InfoListSetsClearsAndRemovesDuplicates) {
    struct Case {
        const char* name;
        QList<TextPair> items;
        std::map<TagKey, QString> set;
        bool strip;
        QList<TextPair> expected;
    };
    const std::vector<Case> cases = {
        {"append when missing", {}, {{TagKey::title, "Song"}}, false, {{"INAM", "Song"}}},
        {"duplicates collapse",
         {{"INAM", "a"}, {"ISFT", "x"}, {"INAM", "b"}},
         {{TagKey::title, "new"}},
         false,
         {{"INAM", "new"}, {"ISFT", "x"}}},
        {"clear removes every item", {{"INAM", "a"}, {"INAM", "b"}}, {{TagKey::title, ""}}, false, {}},
        {"composer clears IWRI too", {{"IWRI", "w"}, {"IMUS", "m"}}, {{TagKey::composer, ""}}, false, {}},
        // "Written by" stays when the composer is set, behind it so that the composer reads first.
        {"composer keeps IWRI", {{"IWRI", "w"}}, {{TagKey::composer, "c"}}, false, {{"IMUS", "c"}, {"IWRI", "w"}}},
        {"composer moves before IWRI",
         {{"IWRI", "w"}, {"ISFT", "x"}, {"IMUS", "m"}},
         {{TagKey::composer, "c"}},
         false,
         {{"IMUS", "c"}, {"IWRI", "w"}, {"ISFT", "x"}}},
        {"strip keeps only the edit", {{"ISFT", "x"}}, {{TagKey::artist, "A"}}, true, {{"IART", "A"}}},
        {"keys without an INFO id are not written", {}, {{TagKey::albumArtist, "AA"}}, false, {}},
    };
    for (const Case& c : cases) {
        TagEdit edit;
        edit.set = c.set;
        edit.stripAll = c.strip;
        // infoList gives nothing when no items are left, so an empty expectation also means no
        // list at all.
        const auto list = infoList(wavWithInfo(c.items), edit);
        EXPECT_EQ(itemsOf(list), c.expected) << c.name;
        EXPECT_EQ(list.has_value(), !c.expected.isEmpty()) << c.name;
    }
    // A value of three bytes takes four with its zero and needs no pad; four takes five and a pad.
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("abc");
    // 12 bytes go to "LIST", the size and "INFO", and 8 to the item header. "abc" plus its zero is
    // 4 bytes, giving 24. "abcd" plus its zero is 5, padded to 6, giving 26.
    EXPECT_EQ(infoList(wavWithInfo({}), edit)->size(), 12 + 8 + 4);
    edit.set[TagKey::title] = QStringLiteral("abcd");
    EXPECT_EQ(infoList(wavWithInfo({}), edit)->size(), 12 + 8 + 6);
}

TEST(IFFPieces, PatchedBextWritesOnlyTheTextFields) {
    // The body is filled with 0x01, so bytes the patch leaves alone stand apart from the zero fill
    // it writes.
    QByteArray body(602, '\x01');
    const QByteArray patched = patchedBext(body, {{QStringLiteral("Description"), QString(300, QLatin1Char('d'))},
                                                  {QStringLiteral("OriginationDate"), QStringLiteral("2024-")},
                                                  {QStringLiteral("Originator"), QStringLiteral("Zoë")},
                                                  {QStringLiteral("CodingHistory"), QStringLiteral("ignored")}});
    ASSERT_EQ(patched.size(), body.size());
    // A 300-character description is cut to the 256-byte field.
    EXPECT_EQ(patched.left(256), QByteArray(256, 'd'));
    // The originator field starts at 256 and takes "Zoë" one byte per character, with ë as 0xEB,
    // then zero fill up to its end at 288.
    EXPECT_EQ(patched.mid(256, 4), QByteArray("Zo\xEB\x00", 4));
    EXPECT_EQ(patched.mid(260, 28), QByteArray(28, '\0'));
    // The date field at 320 is 10 bytes; a shorter value is zero-filled.
    EXPECT_EQ(patched.mid(320, 10), QByteArray("2024-\0\0\0\0\0", 10));
    // Everything from 330 on, including the coding history, stays untouched.
    EXPECT_EQ(patched.mid(330), body.mid(330));
    // A body too short for a field leaves that field alone.
    EXPECT_EQ(patchedBext(QByteArray(270, 'x'), {{QStringLiteral("Originator"), QStringLiteral("o")}}),
              QByteArray(270, 'x'));
}

}  // namespace
