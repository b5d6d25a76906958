/*
 * Checks TagWriter::readBackMatches, the rule for whether a value read back after a write counts
 * as the value that was asked for, against a table of wanted and got pairs per key; a failing row
 * prints its wanted and got text.
 */
#include "audio/writer/tag_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(TagWriter, ReadBackComparison) {
    struct Case {
        TagKey key;
        const char* wanted;
        const char* got;
        bool matches;
    };
    const Case cases[] = {
        {TagKey::title, "Song", "Song", true},
        {TagKey::title, "Song ", "Song", true},
        {TagKey::title, "Song\n", " Song", true},
        {TagKey::title, "Song", "song", false},
        {TagKey::year, "2024-05-17", "2024", true},
        {TagKey::year, "2024", "2024-05-17", true},
        {TagKey::year, "2024-05-17", "2023", false},
        {TagKey::year, " 2024", "2024", false},  // the year rule is final: no trimming
        {TagKey::genre, "Pop", "(13)", true},
        {TagKey::genre, "13", "Pop", true},
        {TagKey::genre, "Rock", "rock", false},
        {TagKey::genre, "Synth Pop", "(13)Synth Pop", true},
    };
    // Several rows are mirrored, such as the year and genre pairs, so the table shows the
    // comparison holds whichever side carries the fuller or numeric form.
    for (const Case& c : cases)
        EXPECT_EQ(TagWriter::readBackMatches(c.key, c.wanted, c.got), c.matches) << c.wanted << " / " << c.got;
}

}  // namespace
