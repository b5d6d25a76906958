#include "model/code_check.h"

#include <gtest/gtest.h>

using CodeCheck::Result;

namespace {

const Result isrcLength = Result::invalid("ISRC must be 12 characters (CC-XXX-YY-NNNNN)");
const Result isrcFormat = Result::invalid("ISRC format is 2 letters, 3 letters/digits, then 7 digits");
const Result iswcFormat = Result::invalid("ISWC format is T-123.456.789-C");
const Result upcLength = Result::invalid("UPC has 12 digits, EAN has 13");
const Result upcCheck = Result::invalid("Barcode check digit does not match");
const Result ipiWrong = Result::invalid("IPI/CAE numbers have 9 to 11 digits");

// One row of a table-driven check: the input text and the Result expected for it. On failure the
// text is printed.
struct Case {
    const char* text;
    Result expected;
};

}  // namespace

TEST(CodeCheck, ResultMessagesAndFlags) {
    EXPECT_EQ(Result::empty().message(), "Not entered");
    EXPECT_EQ(Result::valid().message(), "Valid");
    EXPECT_TRUE(Result::valid().isValid());
    EXPECT_FALSE(Result::empty().isProblem());
    EXPECT_TRUE(isrcLength.isProblem());
    EXPECT_NE(isrcLength, isrcFormat);
}

TEST(CodeCheck, Clean) {
    // clean upper-cases the text and drops dashes, dots and spaces. ß becomes SS, and é keeps its
    // accent as É.
    EXPECT_EQ(CodeCheck::clean("us-xyz-26-00123"), "USXYZ2600123");
    EXPECT_EQ(CodeCheck::clean("T-034.524.680-1"), "T0345246801");
    EXPECT_EQ(CodeCheck::clean(QString::fromUtf8("straße 1")), "STRASSE1");
    EXPECT_EQ(CodeCheck::clean(QString::fromUtf8("é-1")), QString::fromUtf8("É1"));
}

TEST(CodeCheck, Isrc) {
    // Blank input is empty, not invalid. Length is checked before layout: 11 or 13 characters fail
    // on length, while 12 characters with digits where letters belong, or a letter among the last
    // seven, fail on format.
    const Case cases[] = {
        {"", Result::empty()},
        {"   ", Result::empty()},
        {"us xyz 26 00123", Result::valid()},
        {"FR-Q9T-26-00007", Result::valid()},
        {"123456789012", isrcFormat},
        {"USXYZ260012", isrcLength},
        {"USXYZ26001234", isrcLength},
        {"USXYZ26A0123", isrcFormat},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeCheck::isrc(c.text), c.expected) << c.text;
}

TEST(CodeCheck, FormatIsrc) {
    // Formatting groups the cleaned text as 2-3-2-5 without validating it, and short input gets
    // only the groups it reaches.
    EXPECT_EQ(CodeCheck::formatISRC("frq9t2600007"), "FR-Q9T-26-00007");
    EXPECT_EQ(CodeCheck::formatISRC("us xyz 26 00123"), "US-XYZ-26-00123");
    EXPECT_EQ(CodeCheck::formatISRC("123456789012"), "12-345-67-89012");
    EXPECT_EQ(CodeCheck::formatISRC("us-xyz-26"), "US-XYZ-26");
}

TEST(CodeCheck, Iswc) {
    // A wrong check digit yields a message naming the expected digit. A letter O in place of a
    // zero, or a missing digit, fails on format.
    const Case cases[] = {
        {"T0345246801", Result::valid()},
        {"t-034.524.680-1", Result::valid()},
        {"T 034 524 680 1", Result::valid()},
        {"T0345246802", Result::invalid("ISWC check digit should be 1")},
        {"X0345246801", iswcFormat},
        {"T034524680", iswcFormat},
        {"T03452468O1", iswcFormat},
        {"T034524680\u0661", iswcFormat},  // an Arabic-Indic one counts as a number but is no 0–9 digit
        {"  ", Result::empty()},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeCheck::iswc(QString::fromUtf8(c.text)), c.expected) << c.text;
    // The output always starts with T, even for an X prefix, and nine digits give no check group.
    EXPECT_EQ(CodeCheck::formatISWC("X0345246801"), "T-034.524.680-1");
    EXPECT_EQ(CodeCheck::formatISWC("t-034.524.680"), "T-034.524.680");
}

TEST(CodeCheck, CheckDigits) {
    // A check digit is given only for exactly nine body digits, whether or not T and punctuation
    // are present. Ten or eight digits give none.
    EXPECT_EQ(CodeCheck::iswcCheckDigit("034.524.680"), 1);
    EXPECT_EQ(CodeCheck::iswcCheckDigit("T-034.524.680"), 1);
    EXPECT_EQ(CodeCheck::iswcCheckDigit("T-034.524.680-1"), std::nullopt);
    EXPECT_EQ(CodeCheck::iswcCheckDigit("12345678"), std::nullopt);
    // For 03600029145, odd positions sum to 14 (times 3 is 42) and even positions to 16, 58 in
    // all, so the check digit is 2.
    EXPECT_EQ(CodeCheck::gtinCheck("03600029145"), 2);
    EXPECT_EQ(CodeCheck::gtinCheck("400638133393"), 1);  // EAN-13 4006381333931
    EXPECT_EQ(CodeCheck::gtinCheck(""), std::nullopt);
    EXPECT_EQ(CodeCheck::gtinCheck("0360002914A"), std::nullopt);
}

TEST(CodeCheck, Upc) {
    // Spaces and a "UPC " prefix are skipped. Spaces and tabs alone count as empty, but a lone
    // newline fails on length, as does text with no digits.
    const Case cases[] = {
        {"036000291452", Result::valid()},
        {"0 36000 29145 2", Result::valid()},
        {"UPC 036000291452", Result::valid()},
        {"4006381333931", Result::valid()},
        {"036000291453", upcCheck},
        {"03600029145", upcLength},
        {"  \t", Result::empty()},
        {"\n", upcLength},
        {"ABC", upcLength},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeCheck::upc(c.text), c.expected) << c.text;
}

TEST(CodeCheck, Ipi) {
    // Spaces and a dash are accepted, but dots fail even with 11 digits. Anything outside 9 to 11
    // digits fails.
    const Case cases[] = {
        {"00052 210 04-1", Result::valid()},
        {"123456789", Result::valid()},
        {"12345678901", Result::valid()},
        {"00052.210.04.1", ipiWrong},
        {"12345678", ipiWrong},
        {"123456789012", ipiWrong},
        {" ", Result::empty()},
        {"\n", ipiWrong},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeCheck::ipi(c.text), c.expected) << c.text;
}

TEST(CodeCheck, CopyrightRegistration) {
    // The allowed prefixes are passed in, and the failure message joins them with "or", using the
    // first as the example. A bare prefix, letters after it, or a prefix from the other list all
    // fail.
    const QStringList sr = {"SR", "SRU"};
    const QStringList pa = {"PA", "PAU"};
    EXPECT_EQ(CodeCheck::copyrightReg("SRU0000123", sr), Result::valid());
    EXPECT_EQ(CodeCheck::copyrightReg("SR 1-234-567", sr), Result::valid());
    EXPECT_EQ(CodeCheck::copyrightReg("  ", sr), Result::empty());
    EXPECT_EQ(CodeCheck::copyrightReg("SR", sr),
              Result::invalid("Expected SR or SRU followed by digits (e.g. SR 0000123456)"));
    EXPECT_EQ(CodeCheck::copyrightReg("SR12A", sr),
              Result::invalid("Expected SR or SRU followed by digits (e.g. SR 0000123456)"));
    EXPECT_EQ(CodeCheck::copyrightReg("SR123", pa),
              Result::invalid("Expected PA or PAU followed by digits (e.g. PA 0000123456)"));
}
