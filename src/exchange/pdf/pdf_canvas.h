#pragma once

// Internal to the PDF builder: the PDF writer with its painter, and text measured and
// drawn the same way.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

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

    // Height of the text wrapped to `width`, rounded up to a whole point.
    double measure(const QString& text, const QFont& font, double width, Leading leading);
    // Draws the text wrapped to `width` from the top-left corner (x, y).
    void draw(const QString& text, const QFont& font, const QColor& color, double x, double y, double width,
              Leading leading);
    // One line, not wrapped, with its top at y.
    void drawLine(const QString& text, const QFont& font, const QColor& color, double x, double y);
    double lineWidth(const QString& text, const QFont& font);

    void fill(const QRectF& rect, const QColor& color);
    void stroke(const QPainterPath& path, const QColor& color, double width, double opacity = 1);

private:
    // Calls line(text of the line, top of the line) for each wrapped line; returns the height.
    template <class LineFn>
    double layout(const QString& text, const QFont& font, double width, Leading leading, LineFn&& line);

    QByteArray data_;
    QBuffer buffer_;
    QPdfWriter writer_;
    QPainter painter_;
    QHash<quint64, QFont> fonts_;
};
