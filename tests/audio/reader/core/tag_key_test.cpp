/*
 * Checks the TagKeys tables that map each TagKey to its raw value, label, ID3 frame name, Vorbis
 * comment name and RIFF INFO or AIFF chunk name, along with the reverse lookups fromVorbis and
 * fromID3. The first test walks every case and requires each name to map back to its key and to be
 * unique. The other tests pin single entries, the aliases the reverse lookups accept and the
 * inputs they refuse.
 */
#include "audio/reader/core/tag_key.h"

#include <gtest/gtest.h>

#include <QSet>

#include "audio/reader/core/qt_printers.h"

namespace {

using TagKeys::fromID3;
using TagKeys::fromVorbis;

TEST(TagKey, AllCasesAndRawValues) {
    const auto& all = TagKeys::allCases();
    // The list holds 21 keys, with title first and language last. Adding a key means changing this
    // count and the three set sizes below.
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all.front(), TagKey::title);
    EXPECT_EQ(all.back(), TagKey::language);
    QSet<QString> raws, id3s, vorbisNames;
    for (TagKey key : all) {
        // Each key must survive a round trip through its raw value and through its Vorbis name,
        // and its id must equal its raw value.
        EXPECT_EQ(TagKeys::fromRawValue(TagKeys::rawValue(key)), key);
        EXPECT_EQ(TagKeys::id(key), TagKeys::rawValue(key));
        EXPECT_EQ(fromVorbis(TagKeys::vorbis(key)), key);
        EXPECT_EQ(fromID3(TagKeys::id3(key)), key == TagKey::year ? TagKey::year : key);
        raws.insert(TagKeys::rawValue(key));
        id3s.insert(TagKeys::id3(key));
        vorbisNames.insert(TagKeys::vorbis(key));
        EXPECT_FALSE(TagKeys::label(key).isEmpty());
    }
    // The sets drop duplicates, so a size of 21 means no two keys share a raw value, an ID3 name
    // or a Vorbis name.
    EXPECT_EQ(raws.size(), 21);
    EXPECT_EQ(id3s.size(), 21);
    EXPECT_EQ(vorbisNames.size(), 21);
    // fromRawValue matches case exactly, so "Title" finds nothing while "albumArtist" finds its
    // key.
    EXPECT_EQ(TagKeys::fromRawValue(QStringLiteral("Title")), std::nullopt);
    EXPECT_EQ(TagKeys::fromRawValue(QStringLiteral("albumArtist")), TagKey::albumArtist);
    EXPECT_EQ(TagKeys::rawValue(TagKey::encodedBy), QStringLiteral("encodedBy"));
}

TEST(TagKey, FormatNames) {
    // A key may have no RIFF INFO or AIFF chunk name, and the lookup then gives nullopt.
    EXPECT_EQ(TagKeys::riffInfo(TagKey::albumArtist), std::nullopt);
    EXPECT_EQ(TagKeys::aiffChunk(TagKey::album), std::nullopt);
    EXPECT_EQ(TagKeys::aiffChunk(TagKey::copyright), QStringLiteral("(c) "));
    EXPECT_EQ(TagKeys::riffInfo(TagKey::encodedBy), QStringLiteral("ITCH"));
    EXPECT_EQ(TagKeys::id3(TagKey::barcode), QStringLiteral("TXXX:BARCODE"));
    EXPECT_EQ(TagKeys::vorbis(TagKey::publisher), QStringLiteral("LABEL"));
    EXPECT_EQ(TagKeys::label(TagKey::composer), QStringLiteral("Composer / songwriter"));
    int multiline = 0;
    // Each bool adds 0 or 1, so the sum counts the multiline keys: two, with lyrics among them.
    for (TagKey key : TagKeys::allCases()) multiline += TagKeys::multiline(key);
    EXPECT_EQ(multiline, 2);
    EXPECT_TRUE(TagKeys::multiline(TagKey::lyrics));
}

TEST(TagKey, FromVorbis) {
    const std::pair<const char*, std::optional<TagKey>> cases[] = {
        {"organization", TagKey::publisher},
        {"Publisher", TagKey::publisher},
        {"label", TagKey::publisher},
        {"TRACKNUMBER", TagKey::track},
        {"TRACK", std::nullopt},
        {"date", TagKey::year},
        {"year", TagKey::year},
        {"Key", TagKey::key},
        {"ean", TagKey::barcode},
        {"UPC", TagKey::barcode},
        {"unsyncedlyrics", TagKey::lyrics},
        {"Description", TagKey::comment},
        {"", std::nullopt},
        {"TITLE ", std::nullopt},
    };
    // Vorbis names match in any case and through aliases (organization, label and Publisher all
    // give publisher). They are neither trimmed ("TITLE ") nor widened ("TRACK"), and an empty
    // name finds nothing.
    for (const auto& [name, key] : cases) EXPECT_EQ(fromVorbis(QString::fromLatin1(name)), key) << name;
}

TEST(TagKey, FromID3) {
    struct Case {
        const char* id;
        std::optional<QString> desc;
        std::optional<TagKey> key;
    };
    const Case cases[] = {
        {"TDAT", std::nullopt, TagKey::year},
        {"TYER", std::nullopt, TagKey::year},
        {"TDRC", std::nullopt, TagKey::year},
        {"TXXX", QStringLiteral("upc"), TagKey::barcode},
        {"TXXX", QStringLiteral("Barcode"), TagKey::barcode},
        {"TXXX", QStringLiteral("EAN"), TagKey::barcode},
        {"TXXX", std::nullopt, std::nullopt},
        {"TXXX", QStringLiteral("CATALOGNUMBER"), std::nullopt},
        {"tit2", std::nullopt, std::nullopt},
        {"TIT3", std::nullopt, std::nullopt},
        {"TIT1", std::nullopt, TagKey::grouping},
        {"USLT", std::nullopt, TagKey::lyrics},
    };
    // TXXX resolves by its description, in any case, and gives nothing with no description or an
    // unknown one. Frame IDs match case exactly, so "tit2" is unknown, and TIT3 maps to no key.
    for (const Case& c : cases) EXPECT_EQ(fromID3(QString::fromLatin1(c.id), c.desc), c.key) << c.id;
}

}  // namespace
