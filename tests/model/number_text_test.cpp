/*
 * Checks NumberText's readers: decimal and integer take only a bare signed number, amount reads
 * amounts as statements write them, with currency marks, either grouping convention and negatives
 * in brackets or with a trailing minus, count reads whole numbers with words after them, and
 * otherNotation picks out formulas, fractions and hexadecimal.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, PlainNumbers) {
    EXPECT_EQ(NumberText::decimal("92.5"), 92.5);
    EXPECT_EQ(NumberText::decimal("+120"), 120);
    EXPECT_EQ(NumberText::decimal("-5"), -5);
    // decimal turns down anything around the number, a leading space as much as a unit, a comma as
    // decimal mark, the words inf and nan, and a value too large for a double.
    for (const char* bad : {"", "fast", "120 bpm", "1,5", "inf", "nan", " 12", "1e400"})
        EXPECT_FALSE(NumberText::decimal(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(NumberText::integer("+7"), 7);
    EXPECT_EQ(NumberText::integer("-3"), -3);
    for (const char* bad : {"", "7.0", "7 ", "x", "99999999999999999999"})
        EXPECT_FALSE(NumberText::integer(QString::fromLatin1(bad))) << bad;
}

TEST(NumberText, StatementAmounts) {
    // A lone comma before exactly three digits is grouping, 1,234 giving 1234, while a lone dot is
    // a decimal point, 1.234 giving 1.234. With both marks the last one is decimal, and a mark
    // that repeats is grouping.
    const struct {
        const char* text;
        std::optional<double> amount;
    } cases[] = {
        {"$1,234.56", 1234.56},
        {"1.234,56", 1234.56},
        {"1 234,56 €", 1234.56},
        {"1'234.50", 1234.5},
        {"12,5", 12.5},
        {"1,234", 1234},
        {"1.234", 1.234},
        {"1,234,567.8", 1234567.8},
        {"1.234.567", 1234567},
        {"1,23,456.00", 123456},
        {"-12.00", -12},
        {"(12.00)", -12},
        {"USD (1,000.10)", -1000.1},
        {"12.00-", -12},
        {"0.0042", 0.0042},
        {".5", 0.5},
        {"n/a", std::nullopt},
        {"", std::nullopt},
        {"2025-03", std::nullopt},
        {"1.2.3,4,5", std::nullopt},
        {"1,2345", 1.2345},
        {"12,34,5", std::nullopt},
        {"--5", std::nullopt},
        {"€1.234,56", 1234.56},
        {"1 234,56", 1234.56},
        {"12.50-", -12.5},
        {"USD 12.50", 12.5},
        {"+12.50", 12.5},
        // Scientific notation is the number it writes; anything not finite is unreadable.
        {"1.5E+03", 1500},
        {"1E3", 1000},
        {"2.5e-2", 0.025},
        {"-1.5E3", -1500},
        {"1,5E3", 1500},
        {"1.500E3", 1500},
        {"1e308", 1e308},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        // Formulas, fractions and coded numbers are no amounts.
        {"=SUM(B2:B3)", std::nullopt},
        {"=1+1", std::nullopt},
        {"1+1", std::nullopt},
        {"12.50+", std::nullopt},
        {"1/2", std::nullopt},
        {"2025/03", std::nullopt},
        {"0x1F", std::nullopt},
        {"0x1E3", std::nullopt},
        {"1e3e4", std::nullopt},
        {"2*3", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::amount(QString::fromUtf8(c.text)), c.amount) << c.text;
}

TEST(NumberText, StatementCounts) {
    const struct {
        const char* text;
        // Unlike amount, a dot before three digits groups here, 1.234 giving 1234. A fraction or
        // exponent is taken only when the result is whole, and 1e19 lies past the largest signed
        // 64-bit value.
        std::optional<std::int64_t> count;
    } cases[] = {
        {"12,345 streams", 12345},
        {"1.234", 1234},
        {"1 234", 1234},
        {"12.00", 12},
        {"-3", -3},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.5E+03", 1500},
        {"1.500E3", 1500},
        {"1E3 plays", 1000},
        {"1.5E0", std::nullopt},
        {"1e19", std::nullopt},
        {"=2*3", std::nullopt},
        {"0x1F", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::count(QString::fromUtf8(c.text)), c.count) << c.text;
}

// Plain amounts, counts, unreadable words and empty text are not other notations, so this tells a
// number written some other way apart from text that is no number at all.
TEST(NumberText, OtherNotations) {
    for (const char* other : {"=SUM(B2:B3)", "=2*3", "1/2", "0x1F", "4 \u00f7 2"})
        EXPECT_TRUE(NumberText::otherNotation(QString::fromUtf8(other))) << other;
    for (const char* plain : {"1.5E+03", "USD 12.50", "(12.00)", "12,345 streams", "n/a", ""})
        EXPECT_FALSE(NumberText::otherNotation(QString::fromUtf8(plain))) << plain;
}

}  // namespace
