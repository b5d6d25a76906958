/*
 * Checks that normalize reads keys written as names, shorthand, wheel codes or with sharp and flat
 * signs into one spelling per key, and that the wheel order, codes, display form, sort key and
 * compatible codes agree with that spelling.
 */
#include "model/music_key.h"

#include <gtest/gtest.h>

// Enharmonic pairs settle on one spelling: C# major and Db major both become Db major, yet C#
// minor stays C# minor. A lowercase b after a letter is a flat and a capital B is not, so eb is Eb
// major while EB is E major.
TEST(MusicKey, NormalizeWrittenKeys) {
    const struct {
        const char* written;
        const char* canonical;  // nullptr: no key
    } cases[] = {
        {"a minor", "A minor"},
        {"Am", "A minor"},
        {"amin", "A minor"},
        {"8A", "A minor"},
        {"8 a", "A minor"},
        {"C", "C major"},
        {"CM", "C major"},
        {"C major", "C major"},
        {"Cmaj7", "C major"},
        {"8B", "C major"},
        {"C#", "Db major"},
        {"C#m", "C# minor"},
        {"Db minor", "C# minor"},
        {"Gb major", "F# major"},
        {"F♯", "F# major"},
        {"A#m", "Bb minor"},
        {"Bbm", "Bb minor"},
        {"B♭ minor", "Bb minor"},
        {"3A", "Bb minor"},
        {"12 B", "E major"},
        {"  F#  minor \n", "F# minor"},
        {"eb", "Eb major"},
        {"EB", "E major"},
        {"Cm", "C minor"},
        {"C dorian", "C major"},
        {"C-", "C major"},
        {"C mixolydian", "C minor"},
        {"C##", "Db major"},
        {"Cb", "B major"},
        {"B#", "C major"},
        {"H", nullptr},
        {"08A", nullptr},
        {"13B", nullptr},
        {"minor", nullptr},
        {"", nullptr},
        {" \t", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = MusicKey::normalize(QString::fromUtf8(c.written));
        if (c.canonical) {
            EXPECT_EQ(got, QString::fromUtf8(c.canonical)) << c.written;
        } else {
            // A key found where none was expected fails with the text it was read as; value_or
            // keeps the message from reading an empty optional.
            EXPECT_FALSE(got) << c.written << " gave " << got.value_or("").toStdString();
        }
    }
}

TEST(MusicKey, WheelOrderAndCamelotCodes) {
    const QStringList& keys = MusicKey::allKeys();
    ASSERT_EQ(keys.size(), 24);
    EXPECT_EQ(keys[0], "G# minor");
    EXPECT_EQ(keys[1], "B major");
    EXPECT_EQ(keys[22], "C# minor");
    EXPECT_EQ(keys[23], "E major");
    for (int i = 0; i < 24; ++i) {
        // Position i carries code i/2+1, with A on even positions and B on odd ones: 0 is 1A, G#
        // minor, and 23 is 12B, E major.
        const QString code = QString::number(i / 2 + 1) + (i % 2 ? "B" : "A");
        EXPECT_EQ(MusicKey::camelot(keys[i]), code) << keys[i].toStdString();
        EXPECT_EQ(MusicKey::normalize(code), keys[i]);
        EXPECT_EQ(MusicKey::normalize(keys[i]), keys[i]);  // saving twice changes nothing
    }
    EXPECT_FALSE(MusicKey::camelot("Jazz"));
}

TEST(MusicKey, PrettySortKeyAndCompatibleCodes) {
    EXPECT_EQ(MusicKey::pretty("bbm"), QString::fromUtf8("B♭ minor"));
    EXPECT_EQ(MusicKey::pretty("F#"), QString::fromUtf8("F♯ major"));
    EXPECT_EQ(MusicKey::pretty("whatever"), "whatever");

    // The number is padded to two digits so that text order follows the wheel, 1B as 01B before 2A
    // as 02A; anything that is no key gives zz, which sorts after every code.
    EXPECT_EQ(MusicKey::sortKey("Am"), "08A");
    EXPECT_EQ(MusicKey::sortKey("E major"), "12B");
    EXPECT_EQ(MusicKey::sortKey(""), "zz");
    EXPECT_EQ(MusicKey::sortKey("no key"), "zz");
    EXPECT_LT(MusicKey::sortKey("1B"), MusicKey::sortKey("2A"));

    // The list is the code itself, then the next and previous numbers on the same letter, wrapping
    // between 12 and 1, then the same number on the other letter.
    EXPECT_EQ(MusicKey::compatible("8A"), (QStringList{"8A", "9A", "7A", "8B"}));
    EXPECT_EQ(MusicKey::compatible("12B"), (QStringList{"12B", "1B", "11B", "12A"}));
    EXPECT_EQ(MusicKey::compatible("1A"), (QStringList{"1A", "2A", "12A", "1B"}));
    EXPECT_TRUE(MusicKey::compatible("").isEmpty());
    EXPECT_TRUE(MusicKey::compatible("A").isEmpty());
    EXPECT_TRUE(MusicKey::compatible("xA").isEmpty());
    // The largest number still gives four codes instead of overflowing.
    EXPECT_EQ(MusicKey::compatible("9223372036854775807A").size(), 4);
}
