#include "model/fmt.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <ctime>
#include <limits>
#include <vector>

#include "model/money_sum.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

class FmtTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// Local midnight of a day in the pinned time zone.
Date localDay(int y, int m, int d) { return Date::fromQDateTime(QDate(y, m, d).startOfDay()); }

}  // namespace

TEST_F(FmtTest, DurationText) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "—"},      {-3, "—"},         {notANumber, "—"},   {inf, "—"},        {59.5, "1:00"},
        {187, "3:07"}, {3599.4, "59:59"}, {3599.5, "1:00:00"}, {3723, "1:02:03"}, {360000, "100:00:00"},
        {1e300, "—"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt::duration(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST_F(FmtTest, ParseDuration) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"", 0},       {"abc", 0},    {"1:2:3:4", 0},    {" 4 : 05 ", 245}, {"1::30", 90},      {"3:07.5", 187.5},
        {"1:75", 135}, {"1:-30", 30}, {"1:02:03", 3723}, {"\t42", 42},      {"+5", 5},          {"inf", 0},
        {"nan", 0},    {"1e400", 0},  {"3abc", 0},       {"3:abc", 180},    {"1e308:1e308", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Fmt::parseDuration(c.text), c.seconds) << c.text;
}

// Read strictly, a text with any piece that is no number reads as none, not as 0.
TEST_F(FmtTest, ReadDurationTakesNoUnreadablePiece) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {" 4 : 05 ", 245}, {"1:02:03", 3723}, {"0:00", 0},         {"-1:00", -60},  {"99999999:00", 5'999'999'940},
        {"", {}},          {"abc", {}},       {"3:abc", {}},       {"1:2:3:4", {}}, {"nan", {}},
        {"inf", {}},       {"1e400", {}},     {"1e308:1e308", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt::readDuration(c.text), c.seconds) << c.text;
}

TEST_F(FmtTest, ParseDateReadsEveryPatternAsTheSameLocalDay) {
    const Date expected = localDay(2026, 3, 5);
    for (const char* text : {"2026-03-05", "2026/03/05", "03/05/2026", "3/5/2026", "05.03.2026", "  2026-03-05\t"})
        EXPECT_EQ(Fmt::parseDate(text), expected) << text;
    EXPECT_EQ(Fmt::parseDate("05/06/2026"), localDay(2026, 5, 6));  // month first
    EXPECT_EQ(Fmt::parseDate("2026-03"), localDay(2026, 3, 1));
    EXPECT_EQ(Fmt::parseDate("2026"), localDay(2026, 1, 1));
    EXPECT_EQ(Fmt::parseDate("2026-03-05T10:00:00+0000"), Date{1772704800});
    EXPECT_EQ(Fmt::parseDate("2026-03-05T10:00:00-0500"), Date{1772704800 + 5 * 3600});
    for (const char* text : {"March 5", "", "   ", "2026-02-30", "2026-13", "13/45/2026", "2026-03-05x"})
        EXPECT_FALSE(Fmt::parseDate(text)) << text;
}

TEST_F(FmtTest, DayAndDateTexts) {
    EXPECT_EQ(Fmt::day(std::nullopt), "");
    EXPECT_EQ(Fmt::date(std::nullopt), "—");
    EXPECT_EQ(Fmt::day(localDay(2026, 3, 5)), "2026-03-05");
    // 03:00 UTC on March 5 is still March 4 in New York.
    EXPECT_EQ(Fmt::day(Date{1772679600}), "2026-03-04");
    EXPECT_EQ(Fmt::day(Date{inf}), "");

    // The medium date names the local day in the user's language.
    const QString medium = Fmt::date(Date{1772679600});
    EXPECT_TRUE(medium.contains("2026")) << medium.toStdString();
    EXPECT_TRUE(medium.contains("4")) << medium.toStdString();
    EXPECT_EQ(Fmt::date(Date{inf}), "—");
}

TEST_F(FmtTest, MoneyAndCompactMoney) {
    EXPECT_EQ(Fmt::currencySymbol("USD"), "$");
    EXPECT_EQ(Fmt::currencySymbol("CAD"), "$");
    EXPECT_EQ(Fmt::currencySymbol("EUR"), "€");
    EXPECT_EQ(Fmt::currencySymbol("GBP"), "£");
    EXPECT_EQ(Fmt::currencySymbol("JPY"), "¥");
    EXPECT_EQ(Fmt::currencySymbol("usd"), "usd ");

    EXPECT_EQ(Fmt::compactMoney(1234567, "USD"), "$1.2M");
    EXPECT_EQ(Fmt::compactMoney(12345, "EUR"), "€12.3K");
    EXPECT_EQ(Fmt::compactMoney(999999, "USD"), "$1.0M");
    EXPECT_EQ(Fmt::compactMoney(10000, "USD"), "$10.0K");
    EXPECT_EQ(Fmt::compactMoney(-20000, "USD"), "$-20.0K");
    EXPECT_EQ(Fmt::compactMoney(12345, "CHF"), "CHF 12.3K");
    EXPECT_EQ(Fmt::compactMoney(9999, "USD"), Fmt::money(9999, "USD"));
}

// A sum that overflowed (two lines of 1e308 once made the sidebar read "$infM") shows as no
// amount, in every money form and currency.
TEST_F(FmtTest, MoneyThatIsNotFiniteShowsNoFigure) {
    for (const double amount : {inf, -inf, notANumber}) {
        for (const char* code : {"USD", "EUR", "JPY", "CHF", ""}) {
            EXPECT_EQ(Fmt::money(amount, code), "—") << amount << code;
            EXPECT_EQ(Fmt::compactMoney(amount, code), "—") << amount << code;
        }
    }
}

// Every figure up to what a statement line can hold (a trillion either way) reads in a few
// digits with the unit it reaches; a million million dollars once read "$1000000.0M".
TEST_F(FmtTest, CompactMoneyTakesTheUnitTheAmountReaches) {
    const struct {
        double amount;
        const char* code;
        const char* text;
    } cases[] = {
        {9'999, "USD", "$9,999"},
        {10'000, "USD", "$10.0K"},
        {-10'000, "USD", "$-10.0K"},
        {1'000'000, "USD", "$1.0M"},
        {-2'500'000, "EUR", "€-2.5M"},
        {999'000'000, "USD", "$999.0M"},
        {1e9, "USD", "$1.0B"},
        {-1e9, "GBP", "£-1.0B"},
        {123'456'789'012, "USD", "$123.5B"},
        {999e9, "USD", "$999.0B"},
        {1e12, "USD", "$1.0T"},
        {-1e12, "USD", "$-1.0T"},
        {1e12, "CHF", "CHF 1.0T"},
        {2.5e13, "JPY", "¥25.0T"},
        {999'950, "USD", "$1.0M"},
        {999'949, "USD", "$999.9K"},
        {999'999'999'999, "USD", "$1.0T"},
        {-999'999, "USD", "$-1.0M"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt::compactMoney(c.amount, c.code), QString::fromUtf8(c.text)) << c.amount;
}

TEST_F(FmtTest, MoneyDropsDecimalsFromAThousand) {
    // Digits only, so the check holds in any locale the machine runs.
    const auto decimals = [](const QString& text) {
        const QString sep = QLocale().decimalPoint();
        const qsizetype at = text.lastIndexOf(sep);
        if (at < 0) return 0;
        qsizetype n = 0;
        for (qsizetype i = at + sep.size(); i < text.size() && text[i].isDigit(); ++i) ++n;
        return int(n);
    };
    EXPECT_EQ(decimals(Fmt::money(999.5, "USD")), 2);
    EXPECT_EQ(decimals(Fmt::money(-999.5, "USD")), 2);
    EXPECT_EQ(decimals(Fmt::money(1234.56, "USD")), 0);
    EXPECT_EQ(decimals(Fmt::money(-1000, "USD")), 0);
    EXPECT_TRUE(Fmt::money(1234.56, "USD").contains("235"));
    // A negative amount carries the minus sign, never accounting brackets.
    const QString negative = Fmt::money(-999.5, "USD");
    EXPECT_TRUE(negative.startsWith(QLocale().negativeSign())) << negative.toStdString();
    EXPECT_FALSE(negative.contains('(')) << negative.toStdString();
    EXPECT_FALSE(Fmt::money(5, "USD").startsWith(QLocale().negativeSign()));
}

// A total that comes to nothing, or to less than half the last digit shown, below zero reads
// as nothing: 0.30 - 0.10 - 0.20 added as doubles is about -2.8e-17, never "-$0.00".
TEST_F(FmtTest, MoneyThatRoundsToZeroHasNoSign) {
    for (const double amount : {-0.0, 0.30 - 0.10 - 0.20, -0.004, -0.0049, -1e-300}) {
        for (const char* code : {"USD", "EUR", "JPY", "CHF"}) {
            const QString text = Fmt::money(amount, code);
            EXPECT_EQ(text, Fmt::money(0, code)) << amount << code;
            EXPECT_FALSE(text.contains(QLocale().negativeSign())) << text.toStdString();
        }
    }
    // Just past the half keeps its sign.
    EXPECT_TRUE(Fmt::money(-0.006, "USD").startsWith(QLocale().negativeSign()));
}

// The symbol leads in every locale, also where the system has none set (the C locale,
// whose own currency format puts it after the digits);
// the digits take the locale's marks.
TEST_F(FmtTest, MoneyIsLedByTheCurrencySymbolInEveryLocale) {
    const struct {
        QLocale locale;
        const char* zero;
        const char* thousands;
        const char* negative;
        const char* euros;
    } cases[] = {
        {QLocale::c(), "$0.00", "$1234568", "-$12.50", "€12.50"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "$0.00", "$1,234,568", "-$12.50", "€12.50"},
        {QLocale(QLocale::German, QLocale::Germany), "$0,00", "$1.234.568", "-$12,50", "€12,50"},
        {QLocale(QLocale::French, QLocale::France), "$0,00", "$1\u202F234\u202F568", "-$12,50", "€12,50"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        const std::string name = c.locale.name().toStdString();
        EXPECT_EQ(Fmt::money(0, "USD"), QString::fromUtf8(c.zero)) << name;
        EXPECT_EQ(Fmt::money(1234567.8, "USD"), QString::fromUtf8(c.thousands)) << name;
        EXPECT_EQ(Fmt::money(-12.5, "USD"), QString::fromUtf8(c.negative)) << name;
        EXPECT_EQ(Fmt::money(12.5, "EUR"), QString::fromUtf8(c.euros)) << name;
        EXPECT_TRUE(Fmt::money(3, "CHF").startsWith(QStringLiteral("CHF\u00A0"))) << name;
        EXPECT_TRUE(Fmt::money(3, "CAD").startsWith(QStringLiteral("CA$"))) << name;
    }
    // The locale's own currency takes the locale's symbol.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Canada));
    EXPECT_EQ(Fmt::money(3, "CAD"), "$3.00");
}

// One medium style for every date shown: the text and the pickers' pattern agree, and
// the year has four digits.
TEST_F(FmtTest, OneDateStyleInEveryLocale) {
    const Date day = localDay(2026, 12, 13);
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale(QLocale::C), "Dec 13, 2026"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Dec 13, 2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "Dec 13, 2026"},
        {QLocale(QLocale::German, QLocale::Germany), "13.12.2026"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(Fmt::date(day), QString::fromUtf8(c.text)) << c.locale.name().toStdString();
        EXPECT_EQ(QLocale().toString(QDate(2026, 12, 13), Fmt::datePattern()), QString::fromUtf8(c.text));
    }
}

TEST_F(FmtTest, CountsTakeTheSingularForExactlyOne) {
    EXPECT_EQ(Fmt::count(0, "song", "songs"), "0 songs");
    EXPECT_EQ(Fmt::count(1, "song", "songs"), "1 song");
    EXPECT_EQ(Fmt::count(2, "song", "songs"), "2 songs");
    EXPECT_EQ(Fmt::count(100000, "deal", "deals"), "100,000 deals");
    EXPECT_EQ(Fmt::count(-1, "line", "lines"), "-1 lines");
    // The noun follows the whole, not the part.
    EXPECT_EQ(Fmt::countOf(3968, 10000, "song", "songs"), "3,968 of 10,000 songs");
    EXPECT_EQ(Fmt::countOf(1, 2, "file", "files"), "1 of 2 files");
    EXPECT_EQ(Fmt::countOf(0, 1, "file", "files"), "0 of 1 file");
    EXPECT_EQ(Fmt::countOf(1, 1, "catalog record", "catalog records"), "1 of 1 catalog record");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Fmt::count(12345, "song", "songs"), "12.345 songs") << "grouped as the locale groups";
}

TEST_F(FmtTest, AClauseLowersOnlyAnOrdinaryFirstWord) {
    const struct {
        const char* sentence;
        const char* clause;
    } cases[] = {
        {"The catalog file is empty.", "the catalog file is empty."},
        {"A file beside the catalog is read-only.", "a file beside the catalog is read-only."},
        {"Another program holds the catalog.", "another program holds the catalog."},
        {"Don't panic.", "don't panic."},
        {"SQLite reported: disk I/O error.", "SQLite reported: disk I/O error."},
        {"I/O error.", "I/O error."},
        {"MP3 files only.", "MP3 files only."},
        {"Cadenzo could not read it.", "Cadenzo could not read it."},
        {"“Song.mp3” is missing.", "“Song.mp3” is missing."},
        {"already lower.", "already lower."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::clause(QString::fromUtf8(c.sentence)), QString::fromUtf8(c.clause)) << c.sentence;
}

TEST_F(FmtTest, ExactHalvesRoundToEven) {
    EXPECT_EQ(Fmt::bpm(127.25), "127.2");
    EXPECT_EQ(Fmt::bpm(127.75), "127.8");
    EXPECT_EQ(Fmt::percent(12.125), "12.12%");
    EXPECT_EQ(Fmt::percent(-0.375), "-0.38%");
}

// Money rounds the decimal an amount stands for, halves away from zero, in every form: the
// double nearest 0.305 lies just below it and once read "$0.30", while 0.005 read "$0.01";
// exact halves such as 0.125 and 12,250 went to the even digit.
TEST_F(FmtTest, MoneyRoundsTheDecimalHalfAwayFromZero) {
    const struct {
        double amount;
        const char* code;
        const char* money;
        const char* compact;
    } cases[] = {
        {0.305, "USD", "$0.31", "$0.31"},      {0.015, "USD", "$0.02", "$0.02"},
        {0.005, "USD", "$0.01", "$0.01"},      {-0.005, "USD", "-$0.01", "-$0.01"},
        {0.0049, "USD", "$0.00", "$0.00"},     {0.125, "USD", "$0.13", "$0.13"},
        {1.005, "USD", "$1.01", "$1.01"},      {2.675, "EUR", "€2.68", "€2.68"},
        {-2.675, "EUR", "-€2.68", "-€2.68"},   {500.125, "JPY", "¥500.13", "¥500.13"},
        {1234.5, "USD", "$1,235", "$1,235"},   {-1234.5, "USD", "-$1,235", "-$1,235"},
        {12250, "USD", "$12,250", "$12.3K"},   {-12250, "USD", "-$12,250", "$-12.3K"},
        {12350, "USD", "$12,350", "$12.4K"},   {1'250'000, "EUR", "€1,250,000", "€1.3M"},
        {999'950, "USD", "$999,950", "$1.0M"}, {999'949.99, "USD", "$999,950", "$999.9K"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fmt::money(c.amount, c.code), QString::fromUtf8(c.money)) << c.amount;
        EXPECT_EQ(Fmt::compactMoney(c.amount, c.code), QString::fromUtf8(c.compact)) << c.amount;
    }
}

// A total shows the decimal sum of its lines: 0.1 + 0.205 is 0.305, which reads "$0.31" as the
// same amount on one line does; lines that cancel out read "$0.00".
TEST_F(FmtTest, TotalsShowTheDecimalSumOfTheirLines) {
    const struct {
        std::vector<double> lines;
        const char* money;
    } cases[] = {
        {{0.1, 0.205}, "$0.31"},      {{0.1, 0.2, 0.005}, "$0.31"}, {{0.01, 0.005}, "$0.02"},
        {{0.3, -0.1, -0.2}, "$0.00"}, {{-0.1, -0.205}, "-$0.31"},   {{1000.1, 234.4}, "$1,235"},
    };
    for (const auto& c : cases) {
        MoneySum total;
        for (const double line : c.lines) total += line;
        EXPECT_EQ(Fmt::money(total.value(), "USD"), QString::fromUtf8(c.money)) << c.money;
    }
}

TEST_F(FmtTest, YenShowFractionsOnlyWhereTheAmountHasThem) {
    const auto fraction = [](const QString& text) {
        const QString sep = QLocale().decimalPoint();
        const qsizetype at = text.lastIndexOf(sep);
        QString digits;
        for (qsizetype i = at + sep.size(); at >= 0 && i < text.size() && text[i].isDigit(); ++i) digits += text[i];
        return digits;
    };
    EXPECT_EQ(fraction(Fmt::money(500, "JPY")), "");
    EXPECT_EQ(fraction(Fmt::money(500.5, "JPY")), "5");
    EXPECT_EQ(fraction(Fmt::money(500.25, "JPY")), "25");
    EXPECT_EQ(fraction(Fmt::money(500.125, "JPY")), "13") << "at most two, halves away from zero";
    EXPECT_EQ(fraction(Fmt::money(1500.5, "JPY")), "");
    EXPECT_EQ(fraction(Fmt::money(500, "USD")), "00") << "currencies with cents keep both digits";
    EXPECT_EQ(fraction(Fmt::money(0.125, "USD")), "13");
    EXPECT_TRUE(Fmt::money(500, "JPY").contains("500"));
}

TEST_F(FmtTest, TempoAndPercent) {
    const struct {
        double value;
        const char* bpm;
        const char* percent;
    } cases[] = {
        {120, "120", "120%"},
        {120.5, "120.5", "120.50%"},
        {0, "—", "0%"},
        {-5, "—", "-5%"},
        {33.333, "33.3", "33.33%"},
        {notANumber, "—", "—"},
        {inf, "—", "—"},
        {1e20, "100000000000000000000", "100000000000000000000%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fmt::bpm(c.value), QString::fromUtf8(c.bpm)) << c.value;
        EXPECT_EQ(Fmt::percent(c.value), QString::fromUtf8(c.percent)) << c.value;
    }
}
