#include "exchange/pdf/pdf_canvas.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace {

// The families tried in order for every character: DejaVu Sans has the Latin, Greek and
// Cyrillic letters and the signs the reports print (© ⚠ · —); Lato adds ℗; Droid Sans
// Fallback the CJK ideographs and kana.
const QStringList& families() {
    static const QStringList list = {QStringLiteral("DejaVu Sans"), QStringLiteral("Lato"),
                                     QStringLiteral("Droid Sans Fallback")};
    return list;
}

}  // namespace

PDFCanvas::PDFCanvas() : buffer_(&data_), writer_(&buffer_) {
    buffer_.open(QIODevice::WriteOnly);
    writer_.setResolution(72);
    writer_.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer_.setCreator(QString());
    writer_.setTitle(QString());
    painter_.begin(&writer_);
    painter_.setRenderHint(QPainter::Antialiasing);
}

PDFCanvas::~PDFCanvas() {
    if (painter_.isActive()) painter_.end();
}

void PDFCanvas::newPage() { writer_.newPage(); }

QByteArray PDFCanvas::finish() {
    painter_.end();
    buffer_.close();
    return data_;
}

QFont PDFCanvas::font(double size, int weight) {
    const quint64 key = (quint64(std::llround(size * 100)) << 16) | quint64(weight);
    auto it = fonts_.constFind(key);
    if (it != fonts_.constEnd()) return *it;
    QFont font;
    font.setFamilies(families());
    font.setPointSizeF(size);
    font.setWeight(QFont::Weight(weight));
    fonts_.insert(key, font);
    return font;
}

template <class LineFn>
double PDFCanvas::layout(const QString& text, const QFont& font, double width, Leading leading, LineFn&& line) {
    if (text.isEmpty()) return 0;
    const QFontMetricsF metrics(font, &writer_);
    const double lineHeight =
        metrics.ascent() + metrics.descent() + (leading == Leading::included ? std::max(0.0, metrics.leading()) : 0);
    double top = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        // Most cells and lines fit: they need no layout of their own.
        if (metrics.horizontalAdvance(paragraph) <= width) {
            line(paragraph, top);
            top += lineHeight;
            continue;
        }
        QTextLayout layout(paragraph, font, &writer_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            line(paragraph.mid(l.textStart(), l.textLength()), top);
            top += lineHeight;
        }
        layout.endLayout();
    }
    return std::ceil(top);
}

double PDFCanvas::measure(const QString& text, const QFont& font, double width, Leading leading) {
    return layout(text, font, width, leading, [](const QString&, double) {});
}

void PDFCanvas::draw(const QString& text, const QFont& font, const QColor& color, double x, double y, double width,
                     Leading leading) {
    painter_.setFont(font);
    painter_.setPen(color);
    const double ascent = QFontMetricsF(font, &writer_).ascent();
    layout(text, font, width, leading,
           [&](const QString& line, double top) { painter_.drawText(QPointF(x, y + top + ascent), line); });
}

void PDFCanvas::drawLine(const QString& text, const QFont& font, const QColor& color, double x, double y) {
    if (text.isEmpty()) return;
    painter_.setFont(font);
    painter_.setPen(color);
    painter_.drawText(QPointF(x, y + QFontMetricsF(font, &writer_).ascent()), text);
}

double PDFCanvas::lineWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font, &writer_).horizontalAdvance(text);
}

void PDFCanvas::fill(const QRectF& rect, const QColor& color) { painter_.fillRect(rect, color); }

void PDFCanvas::stroke(const QPainterPath& path, const QColor& color, double width, double opacity) {
    painter_.save();
    painter_.setOpacity(opacity);
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
    painter_.restore();
}
