#pragma once

// Internal to the PDF builder: the PDF writer with its painter, and text measured and
// drawn the same way.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

class PDFCanvas {
public:
    enum class Leading { included, excluded };

    // Begins the first page of an empty Letter document at 72 units per inch, so that
    // one unit is one point and the origin is the top-left corner.
    PDFCanvas();
    ~PDFCanvas();

    void newPage();
    QByteArray finish();

    // The font of a size in points and a weight (0–1000, CSS-like).
    QFont font(double size, int weight);

    // Text is broken into lines only after spaces (and between the characters of Chinese
    // and Japanese, which use none), never inside a word, number or code: when a word is
    // wider than `width`, the whole text is set smaller until its widest word fits.

    // Height of the text laid out at `width`, rounded up to a whole point.
    double measure(const QString& text, const QFont& font, double width, Leading leading);
    // Draws the text laid out at `width` from the top-left corner (x, y).
    void draw(const QString& text, const QFont& font, const QColor& color, double x, double y, double width,
              Leading leading);
    // One line, not wrapped, with its top at y.
    void drawLine(const QString& text, const QFont& font, const QColor& color, double x, double y);
    double lineWidth(const QString& text, const QFont& font);

    void fill(const QRectF& rect, const QColor& color);
    void stroke(const QPainterPath& path, const QColor& color, double width, double opacity = 1);

private:
    // The text with every character that no font can draw replaced by U+FFFD, so that it
    // shows as a mark and the text around it stays whole (a missing glyph would otherwise
    // print as an empty box and cut the page's text short for readers of the PDF).
    QString printable(const QString& text, const QFont& font);

    // The text set in lines at `width`: the font they are set in (the given one, or smaller
    // so that no word is broken), the lines and the height of one line.
    struct Lines {
        QFont font;
        QStringList lines;
        double lineHeight = 0;
    };
    Lines layout(const QString& text, const QFont& font, double width, Leading leading);
    // The widest piece of the paragraphs that may not be broken.
    double widestPiece(const QStringList& paragraphs, const QFontMetricsF& metrics) const;

    QByteArray data_;
    QBuffer buffer_;
    QPdfWriter writer_;
    QPainter painter_;
    QHash<quint64, QFont> fonts_;
};
