#include "model/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberText, PlainNumbers) {
    EXPECT_EQ(NumberText::decimal("92.5"), 92.5);
    EXPECT_EQ(NumberText::decimal("+120"), 120);
    EXPECT_EQ(NumberText::decimal("-5"), -5);
    for (const char* bad : {"", "fast", "120 bpm", "1,5", "inf", "nan", " 12", "1e400"})
        EXPECT_FALSE(NumberText::decimal(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(NumberText::integer("+7"), 7);
    EXPECT_EQ(NumberText::integer("-3"), -3);
    for (const char* bad : {"", "7.0", "7 ", "x", "99999999999999999999"})
        EXPECT_FALSE(NumberText::integer(QString::fromLatin1(bad))) << bad;
}

TEST(NumberText, StatementAmounts) {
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
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::amount(QString::fromUtf8(c.text)), c.amount) << c.text;
}

TEST(NumberText, StatementCounts) {
    const struct {
        const char* text;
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
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::count(QString::fromUtf8(c.text)), c.count) << c.text;
}

}  // namespace
