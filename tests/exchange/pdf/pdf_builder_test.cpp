/*
 * Tests PDFBuilder from two sides: its cursor, read through y() and pageNumber() while blocks are
 * laid down, and its finished bytes, read back by the pdftest tools. Cursor checks fix how far
 * each kind of block moves y and when a block that does not fit goes to a new page. Output checks
 * cover page count and size, footer and page numbers, table headers repeated per page, wrapping,
 * numeric values kept whole, signature lines kept together, and characters from accented Latin to
 * emoji. Positions are in points from the top of the page, the same frame as pdftest word boxes.
 */
#include "exchange/pdf/pdf_builder.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <optional>

#include "exchange/pdf/pdf_tools.h"

namespace {

// Labels run from "Row 1" to "Row <count>", each with the same second cell, so a row's label tells
// which row it is.
QList<QStringList> numberedRows(int count) {
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i) rows.append({QStringLiteral("Row %1").arg(i), QStringLiteral("value")});
    return rows;
}

TEST(PDFBuilder, AnEmptyDocumentIsOneLetterPageWithItsFooter) {
    PDFBuilder pdf(QStringLiteral("Footer text · today"));
    // A new builder starts its cursor at 48 points from the top, the same y that later tests
    // expect at the top of each new page.
    EXPECT_EQ(pdf.y(), 48);
    const QByteArray bytes = pdf.finish();
    const pdftest::Info info = pdftest::inspect(bytes);
    EXPECT_TRUE(info.checked) << info.error.toStdString();
    EXPECT_EQ(info.pages, 1);
    EXPECT_TRUE(info.pageSize.startsWith(QStringLiteral("612 x 792 pts"))) << info.pageSize.toStdString();
    const QString text = pdftest::text(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("Footer text · today")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
}

TEST(PDFBuilder, ALongTableContinuesOnNumberedPagesUnderItsHeader) {
    PDFBuilder pdf(QStringLiteral("Long table"));
    // Weights {2, 1} make the first column twice as wide as the second, and 120 rows are enough to
    // fill at least three pages.
    pdf.table({QStringLiteral("Header One"), QStringLiteral("Header Two")}, {2, 1}, numberedRows(120));
    // Read before finish(); the test then expects pdfinfo to count the same number of pages, so
    // finishing must not add one.
    const int pages = pdf.pageNumber();
    ASSERT_GE(pages, 3);
    const QByteArray bytes = pdf.finish();
    const pdftest::Info info = pdftest::inspect(bytes);
    EXPECT_TRUE(info.checked) << info.error.toStdString();
    EXPECT_EQ(info.pages, pages);
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdftest::text(bytes, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(page))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Long table"))) << page;
        // Exactly once per page: the header is drawn again on each continuation page, never twice
        // on one.
        EXPECT_EQ(text.count(QStringLiteral("Header One")), 1) << page;
        // The header comes first on the page, before any row.
        EXPECT_LT(text.indexOf(QStringLiteral("Header One")), text.indexOf(QStringLiteral("Row "))) << page;
    }
    const QString all = pdftest::text(bytes);
    // The trailing newline keeps "Row 1" from matching inside "Row 10" or "Row 120".
    for (const char* row : {"Row 1\n", "Row 60\n", "Row 120\n"}) EXPECT_TRUE(all.contains(QLatin1String(row))) << row;
}

TEST(PDFBuilder, ATableHeaderDoesNotStandAloneAtTheFootOfAPage) {
    PDFBuilder pdf(QString{});
    // From y = 48 this adds bottomLimit - 73, leaving the cursor 25 points above bottomLimit.
    pdf.space(PDFBuilder::bottomLimit - 48 - 25);  // room for the header band, not for a row under it
    pdf.table({QStringLiteral("Header")}, {1}, {{QStringLiteral("First row")}});
    // The header would fit but the row under it would not, so the whole table starts on page 2 and
    // page 1 keeps no header.
    EXPECT_EQ(pdf.pageNumber(), 2);
    const QByteArray bytes = pdf.finish();
    EXPECT_FALSE(pdftest::text(bytes, 1).contains(QStringLiteral("Header")));
    EXPECT_TRUE(pdftest::text(bytes, 2).contains(QStringLiteral("Header")));
}

TEST(PDFBuilder, BlocksMoveTheCursorAsLaidDown) {
    PDFBuilder pdf(QString{});
    // A table without rows: the header band and 8 points.
    double before = pdf.y();
    pdf.table({QStringLiteral("A")}, {1}, {});
    const double emptyTable = pdf.y() - before;
    // With 8 points below the band, these bounds put the header band itself between 8 and 20
    // points tall.
    EXPECT_GT(emptyTable, 8 + 8);
    EXPECT_LT(emptyTable, 8 + 8 + 12);

    // A field reports its height and leaves the cursor alone.
    before = pdf.y();
    const double fieldHeight = pdf.field(QStringLiteral("Label"), QString());
    EXPECT_EQ(pdf.y(), before);
    EXPECT_GT(fieldHeight, 16);

    // Text that does not advance leaves the cursor; text that does adds its height and spacing.
    const double height = pdf.text(QStringLiteral("Side note"), {.advance = false});
    EXPECT_EQ(pdf.y(), before);
    pdf.text(QStringLiteral("Body"), {.spacing = 10});
    // The single line "Body" has the same height as the single line "Side note" measured above, so
    // the cursor moves by that height plus the spacing of 10.
    EXPECT_EQ(pdf.y(), before + height + 10);

    pdf.space(5);
    pdf.rule();
    // space() adds exactly its argument and the rule takes 8 points.
    EXPECT_EQ(pdf.y(), before + height + 10 + 5 + 8);

    // Two rows of a three-column grid.
    before = pdf.y();
    // Four fields in a grid of three columns make two rows; the fourth, with an empty value, still
    // takes a full row, and each row advances by the field height plus 20.
    pdf.fieldGrid({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", ""}});
    EXPECT_EQ(pdf.y(), before + 2 * (fieldHeight + 16 + 4));

    before = pdf.y();
    pdf.signatureLine(QStringLiteral("Name"), QStringLiteral("Writer, 50%"));
    EXPECT_EQ(pdf.y(), before + 46);
    const QString text = pdftest::text(pdf.finish());
    // Field labels print in capitals, and an empty value prints as a dash.
    EXPECT_TRUE(text.contains(QStringLiteral("LABEL")));
    EXPECT_TRUE(text.contains(QStringLiteral("—")));
    // A signature line joins the name and the role with an em dash.
    EXPECT_TRUE(text.contains(QStringLiteral("Name — Writer, 50%")));
}

TEST(PDFBuilder, BlocksThatDoNotFitStartANewPage) {
    PDFBuilder pdf(QString{});
    // This puts the cursor at 748, where the heading does not fit, so it goes to page 2 and the
    // cursor ends below it there.
    pdf.space(700);
    pdf.heading(QStringLiteral("Section"));
    EXPECT_EQ(pdf.pageNumber(), 2);
    EXPECT_GT(pdf.y(), 48 + 6);

    // Brings the cursor to 680 on page 2. A 46-point signature line would end at 726, so it moves
    // whole to page 3 and ends at 48 + 46.
    pdf.space(680 - pdf.y());
    pdf.signatureLine(QStringLiteral("Writer"), QStringLiteral("Share"));
    EXPECT_EQ(pdf.pageNumber(), 3);
    EXPECT_EQ(pdf.y(), 48 + 46);

    // Taller than a page: drawn whole from the top of a new page, past the bottom limit.
    QString tall;
    for (int i = 0; i < 80; ++i) tall += QStringLiteral("Line %1\n").arg(i);
    pdf.text(tall);
    EXPECT_EQ(pdf.pageNumber(), 4);
    EXPECT_GT(pdf.y(), PDFBuilder::bottomLimit);
    const pdftest::Info info = pdftest::inspect(pdf.finish());
    // finish() adds no empty page after the overrun: pdfinfo counts exactly the 4 pages.
    EXPECT_EQ(info.pages, 4);
}

TEST(PDFBuilder, WrapsLongTextAtSpacesAndSetsALongWordSmaller) {
    PDFBuilder pdf(QString{});
    // With advance false each call only measures, so all three heights are taken from the same
    // cursor position.
    const double one = pdf.text(QStringLiteral("short"), {.advance = false});
    const double wrapped =
        pdf.text(QStringLiteral("one two three four five six seven eight nine ten"), {.width = 60, .advance = false});
    // Ten words in 60 points must take at least the height of three single lines, less one point.
    EXPECT_GE(wrapped, 3 * one - 1);
    // Sixty letters in 100 points: one line, smaller.
    const double word = pdf.text(QString(60, u'x'), {.width = 100, .advance = false});
    EXPECT_LT(word, one);
    const QByteArray bytes = pdf.finish();
    const QString text = pdftest::text(bytes);
    EXPECT_TRUE(text.contains(QString(60, u'x'))) << text.toStdString();
    for (const pdftest::Word& w : pdftest::words(bytes, 1)) {
        // Words at or below bottomLimit belong to the footer, not to the width-limited text.
        if (w.top >= PDFBuilder::bottomLimit) continue;  // the footer
        // The text starts at x = 48 here, so a width of 100 must end by x = 148; the half point
        // allows for rounding in pdftotext's boxes.
        EXPECT_LE(w.right, 48 + 100 + 0.5) << w.text.toStdString();
        if (w.text.startsWith(u'x')) {
            // Any word starting with x must be the whole 60-letter run, which shows it was set
            // smaller rather than broken.
            EXPECT_EQ(w.text, QString(60, u'x'));
        }
    }
}

// Cells narrower than their values: every number, code and amount stays whole, on one
// line and inside its cell; prose breaks only between words.
TEST(PDFBuilder, NumbersCodesAndAmountsAreNeverBroken) {
    const QStringList values = {
        QStringLiteral("116.67%"),     QStringLiteral("33.34%"),          QStringLiteral("$1,234,568"),
        QStringLiteral("00012345678"), QStringLiteral("US-ABC-25-00001"), QStringLiteral("T-034.524.680-1"),
        QStringLiteral("128.5")};
    const QString prose = QStringLiteral("Jo Rivera & The Night Shift Orchestra of Supercalifragilistic Sound");
    QStringList row = values;
    row.append(prose);
    // Every value is wider than its cell (the cell's width less 8).
    const QList<double> widths = {0.6, 0.6, 1, 1, 1, 1, 0.5, 3.3};
    // edges[c] and edges[c + 1] bound column c, starting at the left margin; the last edge is the
    // table's right side.
    QList<double> edges = {PDFBuilder::margin};
    for (const double w : widths) edges.append(edges.last() + w / 9 * PDFBuilder::contentWidth);

    PDFBuilder pdf(QString{});
    const double top = pdf.y();
    pdf.table({QStringLiteral("A")}, widths, {row});
    const double tableEnd = pdf.y();
    // The last argument asks for eight columns of contentWidth / 8 each; the five empty fields
    // fill out the row, so the three values get that narrow width.
    pdf.fieldGrid({{QStringLiteral("ISWC"), QStringLiteral("T-034.524.680-1")},
                   {QStringLiteral("IPI"), QStringLiteral("00012345678")},
                   {QStringLiteral("Total"), QStringLiteral("$123,456,789")},
                   {QStringLiteral("A"), {}},
                   {QStringLiteral("B"), {}},
                   {QStringLiteral("C"), {}},
                   {QStringLiteral("D"), {}},
                   {QStringLiteral("E"), {}}},
                  8);
    const double bottom = pdf.y();
    const QList<pdftest::Word> words = pdftest::words(pdf.finish(), 1);
    // The word whose top is in [from, to).
    const auto find = [&](const QString& text, double from, double to) -> const pdftest::Word* {
        for (const pdftest::Word& w : words)
            if (w.text == text && w.top >= from && w.top < to) return &w;
        return nullptr;
    };

    std::optional<double> line;
    // Each value must share the first value's line (within 1 point) and stay inside its cell's
    // 4-point insets, give or take half a point.
    for (qsizetype c = 0; c < values.size(); ++c) {
        const pdftest::Word* w = find(values[c], top, tableEnd);
        ASSERT_NE(w, nullptr) << values[c].toStdString();
        if (!line) line = w->top;
        EXPECT_NEAR(w->top, *line, 1) << values[c].toStdString();  // all on the row's one line
        EXPECT_GE(w->left, edges[c] + 4 - 0.5) << values[c].toStdString();
        EXPECT_LE(w->right, edges[c + 1] - 4 + 0.5) << values[c].toStdString();
    }
    QSet<int> proseLines;
    for (const QString& word : prose.split(u' ')) {
        const pdftest::Word* w = find(word, top, tableEnd);
        ASSERT_NE(w, nullptr) << word.toStdString();
        EXPECT_LE(w->right, edges.last() - 4 + 0.5) << word.toStdString();
        // Tops are rounded to whole points so that words on one line count once; the prose must
        // wrap to exactly two lines.
        proseLines.insert(int(std::lround(w->top)));
    }
    EXPECT_EQ(proseLines.size(), 2);

    const double fieldColumn = PDFBuilder::contentWidth / 8;
    const QStringList fields = {QStringLiteral("T-034.524.680-1"), QStringLiteral("00012345678"),
                                QStringLiteral("$123,456,789")};
    for (qsizetype c = 0; c < fields.size(); ++c) {
        const pdftest::Word* w = find(fields[c], tableEnd, bottom);
        ASSERT_NE(w, nullptr) << fields[c].toStdString();
        // Each value ends at least 6 points inside its column's right edge, within half a point;
        // for c = 0 that edge is margin + contentWidth / 8 - 6.
        EXPECT_LE(w->right, PDFBuilder::margin + double(c + 1) * fieldColumn - 6 + 0.5) << fields[c].toStdString();
    }
}

TEST(PDFBuilder, TheLastSignatureLineNeverStandsAlone) {
    PDFBuilder pdf(QString{});
    // Room for two of the three lines on this page.
    pdf.space(600 - pdf.y());
    pdf.signatureLines({{QStringLiteral("First"), QStringLiteral("Writer, 30%")},
                        {QStringLiteral("Second"), QStringLiteral("Writer, 30%")},
                        {QStringLiteral("Third"), QStringLiteral("Writer, 40%")}});
    // Two lines fit from y = 600, but the third would then stand alone, so the second moves with
    // it. Page 1 keeps one line and page 2 gets two, ending at 48 + 2 * signatureHeight.
    EXPECT_EQ(pdf.pageNumber(), 2);
    EXPECT_EQ(pdf.y(), 48 + 2 * PDFBuilder::signatureHeight);
    const QByteArray bytes = pdf.finish();
    const QString first = pdftest::text(bytes, 1);
    const QString second = pdftest::text(bytes, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("First — Writer, 30%")));
    EXPECT_TRUE(second.contains(QStringLiteral("Second — Writer, 30%")));
    EXPECT_TRUE(second.contains(QStringLiteral("Third — Writer, 40%")));

    // Lines that fit stay where they are.
    PDFBuilder fits(QString{});
    fits.signatureLines(
        {{QStringLiteral("One"), QStringLiteral("Writer")}, {QStringLiteral("Two"), QStringLiteral("Writer")}});
    EXPECT_EQ(fits.pageNumber(), 1);
    EXPECT_EQ(fits.y(), 48 + 2 * PDFBuilder::signatureHeight);
}

TEST(PDFBuilder, PrintsEveryCharacterOfTheReports) {
    const QString samples[] = {
        QStringLiteral("© 2025 Ardenholt"),        QStringLiteral("℗ 2025 Ardenholt"),
        QStringLiteral("Shares ⚠ warning"),        QStringLiteral("Artist · Version — Role"),
        QStringLiteral("Ünïcödé Çafé Straße Ærø"), QStringLiteral("夜のドライブ 夜行"),
    };
    PDFBuilder pdf(QStringLiteral("Footer · ℗ ©"));
    pdf.banner(QStringLiteral("BANNER TITLE"), QStringLiteral("Subtitle · ©"));
    for (const QString& sample : samples) pdf.text(sample);
    // The table header and a table cell are checked as well as body text, banner and footer.
    pdf.table({QStringLiteral("Col ℗")}, {1}, {{samples[5]}});
    const QByteArray bytes = pdf.finish();
    const pdftest::Info info = pdftest::inspect(bytes);
    EXPECT_TRUE(info.checked) << info.error.toStdString();
    const QString text = pdftest::text(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("BANNER TITLE")));
    EXPECT_TRUE(text.contains(QStringLiteral("Subtitle · ©")));
    EXPECT_TRUE(text.contains(QStringLiteral("Footer · ℗ ©")));
    EXPECT_TRUE(text.contains(QStringLiteral("Col ℗")));
    for (const QString& sample : samples)
        EXPECT_TRUE(text.contains(sample)) << sample.toStdString() << "\n" << text.toStdString();
}

TEST(PDFBuilder, EmojiAndSymbolsPrintFromTheOutlineFallbackFont) {
    // Signs no text font has: they print from Symbola and stay in the text layer.
    const QString signs = QString::fromUcs4(U"Release \u2705 \u23F0 \u26F5 done");
    // Outside the basic plane: printed, but the PDF writer gives them no text to read back.
    const QString emoji = QString::fromUcs4(U"Night Drive \U0001F3B5 \U0001F3B8");
    PDFBuilder pdf(QString{});
    pdf.text(signs);
    pdf.table({QStringLiteral("Title")}, {1}, {{emoji}});
    const QByteArray bytes = pdf.finish();
    const QString text = pdftest::text(bytes);
    EXPECT_TRUE(text.contains(signs)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Night Drive"))) << text.toStdString();
    // No replacement character: the emoji were printed from a font and not swapped for the
    // missing-glyph mark.
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter))) << text.toStdString();
    EXPECT_TRUE(pdftest::fonts(bytes).contains(QStringLiteral("Symbola")));
}

TEST(PDFBuilder, ACharacterNoFontHasShowsAsAMarkAndKeepsTheRest) {
    PDFBuilder pdf(QString{});
    // U+10FFFD is a private-use code point that no font covers; it reads back as U+FFFD while the
    // text around it stays.
    pdf.text(QString::fromUcs4(U"Before \U0010FFFD after"));
    // U+FE0E after the warning sign selects its text form; it must not print a mark of its own,
    // which the last check rules out.
    pdf.text(QString::fromUcs4(U"\u26A0\uFE0E Shares · end"));
    const QString text = pdftest::text(pdf.finish());
    EXPECT_TRUE(text.contains(QStringLiteral("Before \uFFFD after"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Shares · end"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter) + QStringLiteral(" Shares"))) << text.toStdString();
}

}  // namespace
