#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class PDFCanvas;

// Draws a document of US Letter pages (612 × 792 points) into an in-memory PDF, top to
// bottom, with a cursor `y` measured from the top edge of the current page. Each block
// (wrapped text, space, rule, banner, heading, label/value cells, tables, signature
// lines) begins a new page first when it would end below the bottom limit (734); every
// page gets the footer text at the left and "Page N" at the right of line 762.
//
// Geometry: margins of 48 on every side, so blocks start at x 48 and are 516 wide.
// A block taller than a whole page is not split: it starts a new page and runs past the
// bottom limit. Text is measured first (height rounded up to a whole point) and then
// drawn in exactly that space. It breaks into lines only at spaces (and between Chinese
// and Japanese characters): a word, number, code or amount wider than its line or cell
// is never broken, the text is set smaller until it fits.
//
// Fonts: DejaVu Sans, with Lato, Droid Sans Fallback and Symbola behind it for the
// characters it lacks (℗, CJK, emoji), at the weights regular, medium, semibold, bold and
// heavy where the family has them (the nearest weight otherwise). Needs a
// QGuiApplication; one builder is used by one thread.
class PDFBuilder {
public:
    enum class Weight { regular, medium, semibold, bold, heavy };

    // The document's colours (opaque sRGB).
    static QColor ink();      // body text, values, signature lines
    static QColor grey();     // labels, footer, captions
    static QColor magenta();  // banner title, headings, rules
    static QColor cyan();     // banner waveform, heading rules
    static QColor band();     // banner and table header background
    static QColor rowTint();  // every second table row

    static constexpr double pageWidth = 612;
    static constexpr double pageHeight = 792;
    static constexpr double margin = 48;
    static constexpr double contentWidth = 516;
    static constexpr double bottomLimit = 734;
    static constexpr double footerLine = 762;

    struct TextStyle {
        double size = 10;
        Weight weight = Weight::regular;
        QColor color = ink();
        std::optional<double> x;      // 48 when absent
        std::optional<double> width;  // 516 when absent
        bool advance = true;          // false: draw at y and leave y and the page alone
        double spacing = 4;           // added to y after the text
    };

    // Begins the first page with the cursor at 48.
    explicit PDFBuilder(const QString& footer);
    ~PDFBuilder();
    PDFBuilder(const PDFBuilder&) = delete;
    PDFBuilder& operator=(const PDFBuilder&) = delete;

    // Ends the last page and returns the document. Call it once, last.
    QByteArray finish();

    double y() const { return y_; }
    int pageNumber() const { return pageNumber_; }

    // A new page when y + height passes the bottom limit.
    void ensure(double height);
    void space(double points);
    // Wrapped text; returns its height.
    double text(const QString& text, const TextStyle& style);
    double text(const QString& text);
    // The height text() would take, without drawing.
    double textHeight(const QString& text, const TextStyle& style);
    // A line across the content width at y, then 8 points down.
    void rule(const QColor& color = magenta(), double width = 1);
    // The dark band across the top of the page with a waveform, the title and the subtitle.
    void banner(const QString& title, const QString& subtitle);
    // An upper-cased section title with a thin rule under it.
    void heading(const QString& title);
    // How far heading() moves the cursor.
    double headingHeight(const QString& title);
    // A label over its value ("—" when empty) at x; returns its height, leaves y alone.
    double field(const QString& label, const QString& value, double x = margin, double width = contentWidth);
    // Label/value cells in rows of `cols` across the content width.
    void fieldGrid(const QList<std::pair<QString, QString>>& items, int cols = 3);
    // Columns sized by the proportions of `widths`; every second row is tinted. The header
    // starts on the page of the first row, and is drawn again at the top of every page
    // the rows continue on.
    void table(const QStringList& header, const QList<double>& widths, const QList<QStringList>& rows,
               bool boldLast = false);
    // A line to sign on, one for the date, and "name — role" and "Date" under them. It
    // moves the cursor by `signatureHeight` and needs `signatureSpace` left on the page.
    void signatureLine(const QString& name, const QString& role);
    static constexpr double signatureHeight = 46;
    static constexpr double signatureSpace = 56;
    // A signature line per (name, role), the last two on one page, so that the last is
    // never alone on a page of its own.
    void signatureLines(const QList<std::pair<QString, QString>>& signers);

private:
    void newPage();
    void endPage();

    std::unique_ptr<PDFCanvas> painter_;
    QString footer_;
    double y_ = margin;
    int pageNumber_ = 0;
};
