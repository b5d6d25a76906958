// Typed numbers and lengths, the lyrics counter and the split meter's texts and segments:
// pure rules, as tables.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/inspector/field_values.h"
#include "ui/inspector/lyrics_count.h"
#include "ui/inspector/split_meter.h"

namespace {

// The table pins what parseNumber reads within the bpm range: surrounding spaces are trimmed, so "
// 120.5 " gives 120.5, and zero is kept. Infinity, NaN, an overflowing "1e999", the negative -5,
// the too-large 5000, words, empty text and a thousands comma all give no value.
TEST(FieldValuesTest, NumbersThatAreNotFiniteOrAbsurdAreUnreadable) {
    const struct {
        QString text;
        std::optional<double> bpm;
    } cases[] = {{"120", 120}, {" 120.5 ", 120.5}, {"0", 0},    {"inf", {}}, {"nan", {}},  {"1e999", {}},
                 {"-5", {}},   {"5000", {}},       {"abc", {}}, {"", {}},    {"1,024", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldValues::parseNumber(c.text, FieldValues::bpmRange), c.bpm) << qPrintable(c.text);
    // The share range admits the negative -12.5, which the bpm table refuses as -5.
    EXPECT_EQ(FieldValues::parseNumber("-12.5", FieldValues::shareRange), -12.5);
    EXPECT_EQ(FieldValues::parseNumber("250", FieldValues::shareRange), 250);
    // showNumber drops a zero fraction, so 128 prints bare while 120.5 keeps its one decimal.
    EXPECT_EQ(FieldValues::showNumber(128), "128");
    EXPECT_EQ(FieldValues::showNumber(120.5), "120.5");
}

// A parseDuration failure returns 0, not an empty value, so 0 stands for both none and unreadable.
// Colon parts run up to hours, so "1:02:03" is 3600 + 120 + 3 = 3723. A bare number is seconds,
// and "1::30" reads as 90, like "1:30". Four parts, words, infinity and negatives all give 0.
TEST(FieldValuesTest, DurationsParseAndShowAsTheFieldDoes) {
    const struct {
        QString text;
        double seconds;
    } typed[] = {{"3:25", 205}, {"1:02:03", 3723}, {"95", 95}, {"1::30", 90},   {"2.5", 2.5},
                 {"word", 0},   {"1:2:3:4", 0},    {"inf", 0}, {"1e999:00", 0}, {"-5", 0}};
    for (const auto& c : typed) EXPECT_EQ(FieldValues::parseDuration(c.text), c.seconds) << qPrintable(c.text);
    const struct {
        double seconds;
        QString shown;
    } shown[] = {{0, ""}, {-3, ""}, {NAN, ""}, {59, "0:59"}, {59.6, "1:00"}, {3599, "59:59"}, {3600, "1:00:00"}};
    for (const auto& c : shown) EXPECT_EQ(FieldValues::showDuration(c.seconds), c.shown) << c.seconds;
}

// The table gives the line rule: empty lines are skipped while a line of spaces counts. So "Hello
// world\n\nSecond line\n" has 2 lines, and "\n\nx\n\n" has 1.
TEST(LyricsCountTest, WordsAndLines) {
    const struct {
        QString text;
        qsizetype words, lines;
    } cases[] = {
        {"", 0, 0},
        {"Hello world\n\nSecond line\n", 4, 2},
        {"one\ttwo\nthree\u00A0four", 4, 2},  // tabs, line feeds and no-break spaces separate
        {"rock-n-roll don't", 2, 1},
        {"first\n   \nlast", 2, 3},  // a line of spaces counts as a line
        {"a\r\nb\r\nc\r\n", 3, 3},   // CRLF breaks lines
        {"a\rb\rc", 3, 3},           // so does a lone CR
        {"\n\nx\n\n", 1, 1},
        {"e\u0301te\u0301 \U0001F3B5", 2, 1},  // combining marks and emoji are single characters
    };
    for (const auto& c : cases) {
        const LyricsCount count = LyricsCount::of(c.text);
        EXPECT_EQ(count.words, c.words) << qPrintable(c.text);
        EXPECT_EQ(count.lines, c.lines) << qPrintable(c.text);
    }
    // text() takes the singular for a count of one and joins the two counts with a middle dot.
    EXPECT_EQ(LyricsCount::of("").text(), "0 words · 0 lines");
    EXPECT_EQ(LyricsCount::of("Hello").text(), "1 word · 1 line");
}

// 100.0005 counts as complete and ready, while 100.002 does not and shows two decimals. The
// tolerance therefore lies between those two excesses.
TEST(SplitMeterTest, StatesTextsAndSegments) {
    EXPECT_EQ(SplitMeter::statusText(100.0005, 2), "100% — ready to register");
    EXPECT_EQ(SplitMeter::statusText(100.002, 2), "100.00% of 100%");
    EXPECT_EQ(SplitMeter::statusText(150, 3), "150% of 100%");
    EXPECT_EQ(SplitMeter::statusText(0, 0), "No writers");

    // Each share of 100 while the total is at most 100, of the total above it.
    EXPECT_DOUBLE_EQ(SplitMeter::segmentWidth(50, 80, 300), 150);
    // Above 100 the total scales widths: 50 of 150 across 300 px is 100 px, where under 100 it
    // would be 150 px.
    EXPECT_DOUBLE_EQ(SplitMeter::segmentWidth(50, 150, 300), 100);
    // A negative share is clamped to no width.
    EXPECT_DOUBLE_EQ(SplitMeter::segmentWidth(-10, 90, 300), 0);

    // The label keeps the name's first word, so "  Ana  Lee" becomes "Ana". No label is given at
    // 11.9 while 12 has one, and a blank name leaves only a leading space before the share.
    Credit writer;
    writer.name = "  Ana  Lee";
    writer.split = 50;
    EXPECT_EQ(SplitMeter::segmentLabel(writer), "Ana 50%");
    writer.split = 11.9;
    EXPECT_EQ(SplitMeter::segmentLabel(writer), "");
    writer.name = "   ";
    writer.split = 12;
    EXPECT_EQ(SplitMeter::segmentLabel(writer), " 12%");
}

}  // namespace
