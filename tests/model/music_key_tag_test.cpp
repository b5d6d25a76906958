/*
 * tagValue shortens keys: a minor key becomes its root plus m, a major key its root alone, wheel
 * codes included; text that is no key, spaces and empty text too, comes back unchanged.
 */
#include "model/music_key_tag.h"

#include <gtest/gtest.h>

namespace {

TEST(MusicKeyTag, KeysBecomeShortTagText) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"A minor", u"Am"},          {u"a min", u"Am"},    {u"F# major", u"F#"}, {u"8A", u"Am"}, {u"8B", u"C"},
        {u"not a key", u"not a key"}, {u"  x  ", u"  x  "}, {u"", u""},
    };
    for (const auto& [key, tag] : cases)
        EXPECT_EQ(MusicKey::tagValue(QString::fromUtf16(key)), QString::fromUtf16(tag))
            << QString::fromUtf16(key).toStdString();
}

}  // namespace
