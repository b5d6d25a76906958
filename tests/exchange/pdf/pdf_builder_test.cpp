#include "exchange/pdf/pdf_builder.h"

#include <gtest/gtest.h>

#include "exchange/pdf/pdf_tools.h"

namespace {

QList<QStringList> numberedRows(int count) {
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i) rows.append({QStringLiteral("Row %1").arg(i), QStringLiteral("value")});
    return rows;
}

TEST(PDFBuilder, AnEmptyDocumentIsOneLetterPageWithItsFooter) {
    PDFBuilder pdf(QStringLiteral("Footer text · today"));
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

TEST(PDFBuilder, ALongTableContinuesOnNumberedPagesWithoutItsHeader) {
    PDFBuilder pdf(QStringLiteral("Long table"));
    pdf.table({QStringLiteral("Header One"), QStringLiteral("Header Two")}, {2, 1}, numberedRows(120));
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
        EXPECT_EQ(text.contains(QStringLiteral("Header One")), page == 1) << page;
    }
    const QString all = pdftest::text(bytes);
    for (const char* row : {"Row 1\n", "Row 60\n", "Row 120\n"}) EXPECT_TRUE(all.contains(QLatin1String(row))) << row;
}

TEST(PDFBuilder, BlocksMoveTheCursorAsLaidDown) {
    PDFBuilder pdf(QString{});
    // A table without rows: the header band and 8 points.
    double before = pdf.y();
    pdf.table({QStringLiteral("A")}, {1}, {});
    const double emptyTable = pdf.y() - before;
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
    EXPECT_EQ(pdf.y(), before + height + 10);

    pdf.space(5);
    pdf.rule();
    EXPECT_EQ(pdf.y(), before + height + 10 + 5 + 8);

    // Two rows of a three-column grid.
    before = pdf.y();
    pdf.fieldGrid({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", ""}});
    EXPECT_EQ(pdf.y(), before + 2 * (fieldHeight + 16 + 4));

    before = pdf.y();
    pdf.signatureLine(QStringLiteral("Name"), QStringLiteral("Writer, 50%"));
    EXPECT_EQ(pdf.y(), before + 46);
    const QString text = pdftest::text(pdf.finish());
    EXPECT_TRUE(text.contains(QStringLiteral("LABEL")));
    EXPECT_TRUE(text.contains(QStringLiteral("—")));
    EXPECT_TRUE(text.contains(QStringLiteral("Name — Writer, 50%")));
}

TEST(PDFBuilder, BlocksThatDoNotFitStartANewPage) {
    PDFBuilder pdf(QString{});
    pdf.space(700);
    pdf.heading(QStringLiteral("Section"));
    EXPECT_EQ(pdf.pageNumber(), 2);
    EXPECT_GT(pdf.y(), 48 + 6);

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
    EXPECT_EQ(info.pages, 4);
}

TEST(PDFBuilder, WrapsLongTextAndLongWords) {
    PDFBuilder pdf(QString{});
    const double one = pdf.text(QStringLiteral("short"), {.advance = false});
    const double wrapped = pdf.text(QString(60, u'x') + QStringLiteral(" end"), {.width = 100, .advance = false});
    EXPECT_GE(wrapped, 3 * one - 1);
    const QString text = pdftest::text(pdf.finish());
    EXPECT_EQ(text.count(u'x'), 60);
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

}  // namespace
