/*
 * Checks the ID3 genre table of 148 names and its lookup by name. It also checks resolve, which
 * turns numeric or parenthesised genre references in tag text into names and leaves other text as
 * it stands.
 */
#include "audio/reader/core/id3_genres.h"

#include <gtest/gtest.h>

#include "audio/reader/core/qt_printers.h"

namespace {

TEST(ID3Genres, TableAndSpellings) {
    ASSERT_EQ(ID3Genres::names().size(), 148);
    const std::pair<int, const char*> spelled[] = {
        {0, "Blues"},      {7, "Hip-Hop"},      {40, "AlternRock"},  {64, "Native American"}, {67, "Psychedelic"},
        {79, "Hard Rock"}, {80, "Folk"},        {85, "Bebop"},       {90, "Avantgarde"},      {93, "Psychedelic Rock"},
        {100, "Humour"},   {123, "A Cappella"}, {125, "Dance Hall"}, {128, "Club-House"},     {129, "Hardcore Techno"},
        {146, "Jpop"},     {147, "Synthpop"},
    };
    for (const auto& [n, name] : spelled) EXPECT_EQ(ID3Genres::name(uint8_t(n)), QString::fromLatin1(name));
    EXPECT_EQ(ID3Genres::name(148), QString());
    EXPECT_EQ(ID3Genres::name(255), QString());
    // Every name maps back to its own number, so no two entries share a spelling.
    for (int n = 0; n < 148; ++n) EXPECT_EQ(ID3Genres::index(ID3Genres::name(uint8_t(n))), n);
}

TEST(ID3Genres, Index) {
    // Lookup ignores case but not punctuation; 255 means no match.
    EXPECT_EQ(ID3Genres::index(QStringLiteral("hip-hop")), 7);
    EXPECT_EQ(ID3Genres::index(QStringLiteral("HipHop")), 255);
    EXPECT_EQ(ID3Genres::index(QString()), 255);
}

TEST(ID3Genres, Resolve) {
    // Surrounding blanks are trimmed, but a leading newline is not. Numbers above 147, broken
    // brackets and lowercase rx stay as text, and text after a reference replaces it.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"13", u"Pop"},
        {u"(13)", u"Pop"},
        {u" \t(13)\u00A0 ", u"Pop"},
        {u"+13", u"Pop"},
        {u"-0", u"Blues"},
        {u"-13", u"-13"},
        {u"013", u"Pop"},
        {u"(13)Synth Pop", u"Synth Pop"},
        {u"(13) ", u"Pop"},
        {u"(RX)", u"Remix"},
        {u"(CR)", u"Cover"},
        {u"(rx)", u"(rx)"},
        {u"(200)", u"(200)"},
        {u"200", u"200"},
        {u"99999999999999999999", u"99999999999999999999"},
        {u"()", u"()"},
        {u"(13", u"(13"},
        {u"Rock", u"Rock"},
        {u"", u""},
        {u"  ", u""},
        {u"1 3", u"1 3"},
        {u"\n13", u"\n13"},
        {u"(17)(13)", u"(13)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ID3Genres::resolve(QString::fromUtf16(text)), QString::fromUtf16(expected))
            << QString::fromUtf16(text).toStdString();
}

}  // namespace
