/*
 * Lays out pages on top of PDFCanvas. Each block method measures its content, calls ensure() to
 * begin a new page when the block would pass bottomLimit, draws through the canvas, and moves y_
 * down. newPage() closes the previous page with its footer and number through endPage() before
 * asking the canvas for another; the constructor's first call only sets up page 1. finish() closes
 * the last page and returns the canvas's bytes. y_ and pageNumber_ are the state every block reads
 * and moves.
 */
#include "exchange/pdf/pdf_builder.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "exchange/pdf/pdf_canvas.h"

namespace {

using Leading = PDFCanvas::Leading;

// CSS numeric weights for painter_->font(). The return after the switch covers a value outside the
// five enumerators.
int cssWeight(PDFBuilder::Weight weight) {
    switch (weight) {
        case PDFBuilder::Weight::regular:
            return 400;
        case PDFBuilder::Weight::medium:
            return 500;
        case PDFBuilder::Weight::semibold:
            return 600;
        case PDFBuilder::Weight::bold:
            return 700;
        case PDFBuilder::Weight::heavy:
            return 800;
    }
    return 400;
}

// The content edges: 48 and 564.
constexpr double kLeft = PDFBuilder::margin;
constexpr double kRight = PDFBuilder::margin + PDFBuilder::contentWidth;

}  // namespace

QColor PDFBuilder::ink() { return QColor::fromRgbF(0.1f, 0.07f, 0.16f); }
QColor PDFBuilder::grey() { return QColor::fromRgbF(0.42f, 0.4f, 0.48f); }
QColor PDFBuilder::magenta() { return QColor::fromRgbF(1.0f, 0.17f, 0.84f); }
QColor PDFBuilder::cyan() { return QColor::fromRgbF(0.0f, 0.75f, 0.85f); }
QColor PDFBuilder::band() { return QColor::fromRgbF(0.07f, 0.03f, 0.15f); }
QColor PDFBuilder::rowTint() { return QColor::fromRgbF(0.96f, 0.94f, 0.99f); }

PDFBuilder::PDFBuilder(const QString& footer) : painter_(std::make_unique<PDFCanvas>()), footer_(footer) { newPage(); }

PDFBuilder::~PDFBuilder() = default;

QByteArray PDFBuilder::finish() {
    endPage();
    return painter_->finish();
}

void PDFBuilder::newPage() {
    // On the constructor's call pageNumber_ is still 0, so no footer is drawn and no extra blank
    // page is added.
    if (pageNumber_ >= 1) {
        endPage();
        painter_->newPage();
    }
    ++pageNumber_;
    y_ = margin;
}

void PDFBuilder::endPage() {
    const QFont font = painter_->font(8, cssWeight(Weight::regular));
    painter_->drawLine(footer_, font, grey(), kLeft, footerLine);
    const QString number = QStringLiteral("Page ") + QString::number(pageNumber_);
    painter_->drawLine(number, font, grey(), kRight - painter_->lineWidth(number, font), footerLine);
}

void PDFBuilder::ensure(double height) {
    // A strict test, so a block that ends exactly at 734 stays on the page. A block taller than a
    // page still starts a new page, then runs past the limit.
    if (y_ + height > bottomLimit) newPage();
}

void PDFBuilder::space(double points) { y_ += points; }

double PDFBuilder::text(const QString& text, const TextStyle& style) {
    // With advance off there is no page break and y_ stays where it is, but the height is still
    // returned, so a caller can place text beside other text.
    const double x = style.x.value_or(kLeft);
    const double width = style.width.value_or(contentWidth);
    const QFont font = painter_->font(style.size, cssWeight(style.weight));
    const double height = painter_->measure(text, font, width, Leading::included);
    if (style.advance) ensure(height);
    painter_->draw(text, font, style.color, x, y_, width, Leading::included);
    // A measured height of 13 with the default spacing of 4 moves y down 17.
    if (style.advance) y_ += height + style.spacing;
    return height;
}

double PDFBuilder::text(const QString& text) { return this->text(text, TextStyle{}); }

double PDFBuilder::textHeight(const QString& text, const TextStyle& style) {
    return painter_->measure(text, painter_->font(style.size, cssWeight(style.weight)),
                             style.width.value_or(contentWidth), Leading::included);
}

void PDFBuilder::rule(const QColor& color, double width) {
    // Needs 6 points of room but moves the cursor by 8.
    ensure(6);
    QPainterPath path;
    path.moveTo(kLeft, y_);
    path.lineTo(kRight, y_);
    painter_->stroke(path, color, width);
    y_ += 8;
}

void PDFBuilder::banner(const QString& title, const QString& subtitle) {
    // The band begins 48 above the cursor and is 116 tall across the full page width, margins
    // ignored: with y at 48 it spans 0 to 116. No ensure() is made, so it is drawn wherever the
    // cursor stands.
    painter_->fill(QRectF(0, y_ - 48, pageWidth, 116), band());
    QPainterPath bars;
    // 55 vertical bars, 5 points apart, from x 318.24 to 588.24. Their half-heights come from two
    // sines taken as absolute values (at most 22) and are centred 48 below the cursor.
    for (int i = 0; i < 55; ++i) {
        const double x = 318.24 + 5.0 * i;
        const double half = std::fabs(14 * std::sin(0.9 * i) + 8 * std::sin(0.37 * i));
        bars.moveTo(x, y_ + 48 - half);
        bars.lineTo(x, y_ + 48 + half);
    }
    painter_->stroke(bars, cyan(), 2.2, 0.7);
    painter_->drawLine(title, painter_->font(24, cssWeight(Weight::heavy)), magenta(), kLeft, y_);
    painter_->drawLine(subtitle, painter_->font(10, cssWeight(Weight::medium)), QColor::fromRgbF(0.85f, 0.85f, 0.85f),
                       kLeft, y_ + 32);
    // A fixed advance, whatever the length of the title and subtitle.
    y_ += 78;
}

double PDFBuilder::headingHeight(const QString& title) {
    // Mirrors heading(): 6 before the title, the title's height, 2 after it, and the rule's 8.
    return 6 +
           painter_->measure(title.toUpper(), painter_->font(11, cssWeight(Weight::bold)), contentWidth,
                             Leading::included) +
           2 + 8;
}

void PDFBuilder::heading(const QString& title) {
    // Asks for 40 points first, so a heading is not left at the foot of a page; the second
    // ensure() covers a title that wraps taller.
    ensure(40);
    y_ += 6;
    const QString upper = title.toUpper();
    const QFont font = painter_->font(11, cssWeight(Weight::bold));
    const double height = painter_->measure(upper, font, contentWidth, Leading::included);
    ensure(height);
    painter_->draw(upper, font, magenta(), kLeft, y_, contentWidth, Leading::included);
    y_ += height + 2;
    QColor ruleColor = cyan();
    ruleColor.setAlphaF(0.6f);
    rule(ruleColor, 0.6);
}

double PDFBuilder::field(const QString& label, const QString& value, double x, double width) {
    painter_->drawLine(label.toUpper(), painter_->font(7, cssWeight(Weight::semibold)), grey(), x, y_);
    // An empty value is shown as an em dash.
    const QString shown = value.isEmpty() ? QStringLiteral("\u2014") : value;
    const QFont font = painter_->font(10, cssWeight(Weight::medium));
    // The value wraps 6 points narrower than the cell, leaving a gutter between neighbouring
    // cells. It is drawn 10 below the label, and 16 is added to its height for the label and the
    // gap.
    const double height = painter_->measure(shown, font, width - 6, Leading::excluded);
    painter_->draw(shown, font, ink(), x, y_ + 10, width - 6, Leading::excluded);
    return height + 16;
}

void PDFBuilder::fieldGrid(const QList<std::pair<QString, QString>>& items, int cols) {
    if (items.isEmpty()) return;
    // A column count below 1 is raised to 1, which also keeps the division from being by zero.
    cols = std::max(1, cols);
    const double columnWidth = contentWidth / cols;
    for (qsizetype start = 0; start < items.size(); start += cols) {
        // Only 34 points of room are asked for per row, so a taller row can pass the bottom limit.
        ensure(34);
        double tallest = 0;
        for (qsizetype c = 0; c < cols && start + c < items.size(); ++c) {
            const auto& [label, value] = items[start + c];
            tallest = std::max(tallest, field(label, value, kLeft + double(c) * columnWidth, columnWidth));
        }
        // The 16 comes on top of the 16 already in field()'s height: a value 12 tall returns 28
        // and moves the row down by 48.
        y_ += tallest + 16 + 4;
    }
}

void PDFBuilder::table(const QStringList& header, const QList<double>& widths, const QList<QStringList>& rows,
                       bool boldLast) {
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    QList<double> columnX;
    QList<double> columnWidth;
    double x = kLeft;
    for (const double w : widths) {
        // Widths are proportions of the content width: {1, 3} gives columns of 129 and 387. When
        // the widths total zero or less, every column is 0 wide.
        const double width = total > 0 ? w / total * contentWidth : 0;
        columnX.append(x);
        columnWidth.append(width);
        x += width;
    }
    const qsizetype columns = widths.size();

    // Height of the tallest cell of a row, plus 8.
    const auto rowHeight = [&](const QStringList& cells, const QFont& font) {
        double tallest = 0;
        for (qsizetype c = 0; c < columns && c < cells.size(); ++c)
            tallest = std::max(tallest, painter_->measure(cells[c], font, columnWidth[c] - 8, Leading::excluded));
        return tallest + 8;
    };
    const auto drawCells = [&](const QStringList& cells, const QFont& font, const QColor& color) {
        for (qsizetype c = 0; c < columns && c < cells.size(); ++c)
            painter_->draw(cells[c], font, color, columnX[c] + 4, y_ + 4, columnWidth[c] - 8, Leading::excluded);
    };

    const QFont headerFont = painter_->font(7.5, cssWeight(Weight::bold));
    const double headerHeight = rowHeight(header, headerFont);
    const auto drawHeader = [&] {
        painter_->fill(QRectF(kLeft, y_, contentWidth, headerHeight), band());
        drawCells(header, headerFont, Qt::white);
        y_ += headerHeight;
    };

    const QFont regular = painter_->font(8.5, cssWeight(Weight::regular));
    const QFont bold = painter_->font(8.5, cssWeight(Weight::bold));
    const auto rowFont = [&](qsizetype r) -> const QFont& {
        // With boldLast set, only the final row is bold.
        return (boldLast && r == rows.size() - 1) ? bold : regular;
    };
    // The header does not stand alone at the foot of a page.
    ensure(headerHeight + (rows.isEmpty() ? 0 : rowHeight(rows.first(), rowFont(0))));
    drawHeader();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QFont& font = rowFont(r);
        const double height = rowHeight(rows[r], font);
        // A row that would pass the limit moves to a new page, and the header is drawn again above
        // it.
        if (y_ + height > bottomLimit) {
            newPage();
            drawHeader();
        }
        // Odd indices, so the second, fourth and later rows are tinted.
        if (r % 2 == 1) painter_->fill(QRectF(kLeft, y_, contentWidth, height), rowTint());
        drawCells(rows[r], font, ink());
        y_ += height;
    }
    y_ += 8;
}

void PDFBuilder::signatureLine(const QString& name, const QString& role) {
    // Asks for signatureSpace (56) of room and then moves 26 + 20, which is signatureHeight (46).
    // The signing line runs from 48 to 298 and the date line from 348 to 468.
    ensure(signatureSpace);
    y_ += 26;
    QPainterPath lines;
    lines.moveTo(kLeft, y_);
    lines.lineTo(298, y_);
    lines.moveTo(348, y_);
    lines.lineTo(468, y_);
    painter_->stroke(lines, ink(), 0.7);
    const QFont font = painter_->font(8.5, cssWeight(Weight::medium));
    painter_->drawLine(name + QStringLiteral(" \u2014 ") + role, font, grey(), kLeft, y_ + 4);
    painter_->drawLine(QStringLiteral("Date"), font, grey(), 348, y_ + 4);
    y_ += 20;
}

void PDFBuilder::signatureLines(const QList<std::pair<QString, QString>>& signers) {
    for (qsizetype i = 0; i < signers.size(); ++i) {
        // Before the second-to-last line, asks for room for both of the last two lines (46 + 56 =
        // 102), so they share a page. With a single signer this never applies.
        if (i == signers.size() - 2) ensure(signatureHeight + signatureSpace);
        signatureLine(signers[i].first, signers[i].second);
    }
}
