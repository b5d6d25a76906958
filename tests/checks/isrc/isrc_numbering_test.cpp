/*
 * Tests ISRC numbering: `nextISRC` with the stored prefix, reading and clearing that prefix, and
 * `IsrcNumbering` runs over an in-memory catalogue. Each test builds a catalogue from bare ISRC
 * strings and checks the next code or the reason none can be given. Codes come back upper-cased
 * with hyphens. The parameterised cases call `setIsrcPrefix` before `nextISRC`, so the prefix is
 * shared state. The prefix test shows it is kept under the "isrcPrefix" settings key.
 */
#include "checks/isrc/isrc_numbering.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "checks/support/memory_catalog.h"
#include "model/code_check.h"

using CatalogTools::IsrcNumbering;

namespace {

// Puts each string into an otherwise default Song in one DeletedBundle. Entries can then be
// written in any spelling the numbering must read: hyphenated, compact or lower case.
MemoryCatalog catalogWith(const QStringList& isrcs) {
    DeletedBundle b;
    for (const QString& isrc : isrcs) {
        Song s;
        s.isrc = isrc;
        b.songs.push_back(s);
    }
    return MemoryCatalog(b);
}

// `name` becomes the test name through the lambda at the end of the instantiation. `skipping` is
// passed as the third argument to `nextISRC`, and its codes count as taken. In gaps_stay the
// catalogue only reaches 00003, but the skipped 00007 makes the next code 00008. `expected` is
// nullopt where no code can be made.
struct NextCase {
    const char* name;
    QString prefix;
    QStringList catalogue;
    QSet<QString> skipping;
    int year;
    std::optional<QString> expected;
};

class NextISRC : public ::testing::TestWithParam<NextCase> {};

}  // namespace

TEST_P(NextISRC, FollowsTheHighestDesignationInUse) {
    const NextCase& c = GetParam();
    // The prefix is stored globally rather than passed in, so each case overwrites the one before.
    CatalogTools::setIsrcPrefix(c.prefix);
    EXPECT_EQ(CatalogTools::nextISRC(c.year, catalogWith(c.catalogue), c.skipping), c.expected);
}

// Only codes with the requested two-digit year count. In after_highest, 00090 belongs to year 25,
// so year 26 continues from 00041 to 00042. In letters_in_designation neither entry has a
// five-digit numeric designation, so numbering starts at 00001.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextISRC,
    ::testing::Values(
        NextCase{"first_code", "gbXYZ", {}, {}, 2026, "GB-XYZ-26-00001"},
        NextCase{"after_highest", "GBXYZ", {"GB-XYZ-26-00041", "GBXYZ2500090"}, {}, 2026, "GB-XYZ-26-00042"},
        NextCase{"year_change", "GBXYZ", {"GB-XYZ-26-00041"}, {}, 2027, "GB-XYZ-27-00001"},
        NextCase{"two_digit_year", "GBXYZ", {}, {}, 2005, "GB-XYZ-05-00001"},
        NextCase{"gaps_stay", "GBXYZ", {"GBXYZ2600003"}, {"GBXYZ2600007"}, 2026, "GB-XYZ-26-00008"},
        NextCase{"same_code_other_case", "GBXYZ", {"gb-xyz-26-00012"}, {}, 2026, "GB-XYZ-26-00013"},
        NextCase{"prefix_with_hyphen", "GB-XYZ", {}, {}, 2026, "GB-XYZ-26-00001"},
        NextCase{"letters_in_designation", "GBXYZ", {"GBXYZ26ABCDE", "GBXYZ260000"}, {}, 2026, "GB-XYZ-26-00001"},
        NextCase{"prefix_too_short", "GB-XY", {}, {}, 2026, std::nullopt},
        NextCase{"prefix_too_long", "GBXYZ1", {}, {}, 2026, std::nullopt},
        NextCase{"no_prefix", "", {}, {}, 2026, std::nullopt},
        NextCase{"non_ascii_letter", "\u00C4BXYZ", {}, {}, 2026, std::nullopt},
        NextCase{"full_width_letters", "\uFF27\uFF22\uFF38\uFF39\uFF3A", {}, {}, 2026, std::nullopt},
        NextCase{"year_used_up", "GBXYZ", {"GBXYZ2699999"}, {}, 2026, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsrcPrefix, StoredUpperCasedAsTyped) {
    CatalogTools::setIsrcPrefix("gb-xyz ");
    EXPECT_EQ(CatalogTools::isrcPrefix(), "GB-XYZ ");
    CatalogTools::setIsrcPrefix("");
    EXPECT_EQ(CatalogTools::isrcPrefix(), "");
    // Removing the key directly checks that a missing setting reads as an empty prefix, the same
    // as one set empty.
    QSettings().remove("isrcPrefix");
    EXPECT_EQ(CatalogTools::isrcPrefix(), "");
}

// One run never hands out a code twice, across years, and continues where it left off.
TEST(IsrcNumbering, CodesOfOneRunNeverRepeat) {
    // Each year counts on from its own highest code: 00002 for 26 and 00010 for 27. The year 2126
    // maps to 26 and shares that counter with 2026.
    const MemoryCatalog catalog = catalogWith({"GBXYZ2600002", "GBXYZ2700010"});
    IsrcNumbering numbering(catalog, "gb-xyz");
    EXPECT_TRUE(numbering.prefixProblem().isEmpty());
    EXPECT_EQ(numbering.next(2026).code, "GB-XYZ-26-00003");
    EXPECT_EQ(numbering.next(2027).code, "GB-XYZ-27-00011");
    EXPECT_EQ(numbering.next(2026).code, "GB-XYZ-26-00004");
    EXPECT_EQ(numbering.next(2126).code, "GB-XYZ-26-00005");  // the same two-digit year
}

// A run that cannot number says why, once per reason.
TEST(IsrcNumbering, SaysWhyThereIsNoCode) {
    const MemoryCatalog catalog = catalogWith({"GBXYZ2699998"});
    IsrcNumbering numbering(catalog, "GBXYZ");
    EXPECT_EQ(numbering.next(2026).code, "GB-XYZ-26-99999");
    // Once 99999 is handed out the year is full. The next call gives no code but a problem text,
    // while another year still numbers from 00001.
    const auto full = numbering.next(2026);
    EXPECT_FALSE(full.code);
    EXPECT_EQ(full.problem, "No ISRC is left for 2026 under GB-XYZ: every number up to 99999 is taken.");
    EXPECT_EQ(numbering.next(2025).code, "GB-XYZ-25-00001");

    IsrcNumbering shortPrefix(catalog, "GB-XY");
    EXPECT_EQ(shortPrefix.prefixProblem(),
              "The ISRC prefix \u201CGB-XY\u201D must have 5 letters or digits: 2 for the country and 3 for the "
              "registrant.");
    EXPECT_EQ(shortPrefix.next(2026).problem, shortPrefix.prefixProblem());
    EXPECT_EQ(IsrcNumbering(catalog, "\u00C9BXYZ").prefixProblem(),
              "The ISRC prefix \u201C\u00C9BXYZ\u201D can only use the letters A\u2013Z and the digits 0\u20139.");
    // A prefix with no letters or digits at all still yields a problem.
    EXPECT_FALSE(IsrcNumbering(catalog, " - ").prefixProblem().isEmpty());
}

// Each way a prefix can be wrong has its own message, which quotes what was typed (cut
// short) and never asks for a prefix that is there. A usable prefix numbers codes that the
// ISRC check accepts.
TEST(IsrcNumbering, PrefixMessages) {
    const MemoryCatalog catalog = catalogWith({});
    const QString setFirst =
        "Set your ISRC prefix first: the 2-letter country code and your 3-character registrant code.";
    const QString country =
        "must begin with the 2-letter country code (such as US or GB), then the 3-character registrant code.";
    const struct {
        QString typed;
        QString problem;  // empty: usable
    } cases[] = {
        {"", setFirst},
        {" \t", setFirst},
        {"../..",
         "The ISRC prefix \u201C../..\u201D must have 5 letters or digits: 2 for the country and 3 for the "
         "registrant."},
        {"12ABC", "The ISRC prefix \u201C12ABC\u201D " + country},
        {"G1-ABC", "The ISRC prefix \u201CG1-ABC\u201D " + country},
        {QString(10'000, u'A'),
         "The ISRC prefix \u201CAAAAAAAAAAAA\u2026\u201D must have 5 letters or digits: 2 for "
         "the country and 3 for the registrant."},
        {"us-zk8", {}},
        {"GB123", {}},
    };
    // Quoted prefixes are cut to twelve characters plus an ellipsis. A code must exist exactly
    // when no problem is reported, and any code must pass `CodeCheck::isrc`.
    for (const auto& c : cases) {
        IsrcNumbering numbering(catalog, c.typed);
        // `left(20)` keeps the failure message short for the 10,000-character prefix.
        EXPECT_EQ(numbering.prefixProblem(), c.problem) << c.typed.left(20).toStdString();
        const auto first = numbering.next(2026);
        EXPECT_EQ(first.code.has_value(), c.problem.isEmpty());
        if (first.code) {
            EXPECT_TRUE(CodeCheck::isrc(*first.code).isValid()) << first.code->toStdString();
        }
    }
}
