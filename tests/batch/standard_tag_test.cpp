// Custom tag names that are the standard tags of a format, in every format's spelling, and
// the field that sets each instead.
#include "batch/standard_tag.h"

#include <gtest/gtest.h>

namespace {

TEST(StandardTags, NamesOfEveryFormatAreStandard) {
    struct Case {
        const char* name;
        std::optional<TagKey> key;
        std::optional<BatchField> field = std::nullopt;
        bool syncCode = false;
    };
    const Case cases[] = {
        {"TITLE", TagKey::title, std::nullopt, true},  // Vorbis comment
        {"title", TagKey::title, std::nullopt, true},  // in any case
        {" Artist\t", TagKey::artist, BatchField::artist},
        {"TIT2", TagKey::title, std::nullopt, true},  // ID3v2 frame ids
        {"tpe1", TagKey::artist, BatchField::artist},
        {"TYER", TagKey::year, BatchField::year},
        {"INAM", TagKey::title, std::nullopt, true},  // RIFF INFO
        {"ICOP", TagKey::copyright, BatchField::copyright},
        {"NAME", TagKey::title, std::nullopt, true},  // AIFF text chunks
        {"(c)", TagKey::copyright, BatchField::copyright},
        {"LABEL", TagKey::publisher, BatchField::publisher},  // aliases
        {"YEAR", TagKey::year, BatchField::year},
        {"UPC", TagKey::barcode, std::nullopt, true},  // the barcode's TXXX description
        {"ISRC", TagKey::isrc, std::nullopt, true},
        {"TRACKNUMBER", TagKey::track},  // no batch value sets it
        {"LABELCODE", std::nullopt},
        {"MOOD", std::nullopt},
        {"Title page", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<StandardTag> tag = StandardTags::named(QString::fromUtf8(c.name));
        ASSERT_EQ(tag.has_value(), c.key.has_value()) << c.name;
        if (!tag) continue;
        EXPECT_EQ(tag->key, *c.key) << c.name;
        EXPECT_EQ(tag->batchField, c.field) << c.name;
        EXPECT_EQ(tag->syncCode, c.syncCode) << c.name;
    }
}

}  // namespace
