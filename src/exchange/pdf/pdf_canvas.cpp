#include "exchange/pdf/pdf_canvas.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace {

// The families tried in order for every character: DejaVu Sans has the Latin, Greek and
// Cyrillic letters and the signs the reports print (© ⚠ · —); Lato adds ℗; Droid Sans
// Fallback the CJK ideographs and kana; Symbola, an outline font, the emoji and the
// other symbols people put in titles and names (in black and white).
const QStringList& families() {
    static const QStringList list = {QStringLiteral("DejaVu Sans"), QStringLiteral("Lato"),
                                     QStringLiteral("Droid Sans Fallback"), QStringLiteral("Symbola")};
    return list;
}

// Text is never set smaller than this, however long its words.
constexpr double kSmallestSize = 1;

bool isChineseOrJapanese(char32_t code) {
    const QChar::Script script = QChar::script(code);
    return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
}

char32_t codePointBefore(const QString& text, qsizetype at) {
    const QChar low = text[at - 1];
    if (low.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 2], low);
    return low.unicode();
}

char32_t codePointAt(const QString& text, qsizetype at) {
    const QChar high = text[at];
    if (high.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, text[at + 1]);
    return high.unicode();
}

// The positions where a line of the paragraph may end, in order, the last being its end:
// after spaces, and beside Chinese and Japanese characters where the line-breaking rules
// allow it. Not after the hyphens, slashes, commas and points inside codes and amounts,
// where those rules would allow a break too.
QList<qsizetype> lineBreaks(const QString& paragraph) {
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < paragraph.size(); at = finder.toNextBoundary()) {
        if (!(finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)) continue;
        const char32_t before = codePointBefore(paragraph, at);
        if (QChar::isSpace(before) || isChineseOrJapanese(before) || isChineseOrJapanese(codePointAt(paragraph, at)))
            ends.append(at);
    }
    ends.append(paragraph.size());
    return ends;
}

// The characters from `start` to `end` without the spaces a line ends on.
QString withoutTrailingSpaces(const QString& text, qsizetype start, qsizetype end) {
    while (end > start && text[end - 1].isSpace()) --end;
    return text.mid(start, end - start);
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

QString PDFCanvas::printable(const QString& text, const QFont& font) {
    // Latin letters and the common signs are in the first family; look only beyond them.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x250; });
    if (plain) return text;
    const QFontMetricsF metrics(font, &writer_);
    QString out;
    out.reserve(text.size());
    for (const char32_t code : text.toUcs4()) {
        const auto category = QChar::category(code);
        // Joiners, variation selectors and other marks are shaped with their neighbours.
        const bool shaped = category == QChar::Other_Format || category == QChar::Mark_NonSpacing ||
                            category == QChar::Mark_Enclosing || category == QChar::Mark_SpacingCombining;
        if (code < 0x250 || shaped || QChar::isSpace(code) || metrics.inFontUcs4(code))
            out.append(QString::fromUcs4(&code, 1));
        else
            out.append(QChar(QChar::ReplacementCharacter));
    }
    return out;
}

double PDFCanvas::widestPiece(const QStringList& paragraphs, const QFontMetricsF& metrics) const {
    double widest = 0;
    for (const QString& paragraph : paragraphs) {
        qsizetype start = 0;
        for (const qsizetype end : lineBreaks(paragraph)) {
            widest = std::max(widest, metrics.horizontalAdvance(withoutTrailingSpaces(paragraph, start, end)));
            start = end;
        }
    }
    return widest;
}

PDFCanvas::Lines PDFCanvas::layout(const QString& source, const QFont& font, double width, Leading leading) {
    Lines set{font, {}, 0};
    if (source.isEmpty()) return set;
    const QStringList paragraphs = printable(source, font).split(u'\n');
    QFontMetricsF metrics(font, &writer_);
    // Most cells and lines fit whole: they need no breaking of their own.
    const bool fits = std::all_of(paragraphs.begin(), paragraphs.end(),
                                  [&](const QString& p) { return metrics.horizontalAdvance(p) <= width; });
    if (!fits && width > 0) {
        // Glyph advances scale with the size, give or take rounding: a step or two more
        // settles that.
        double widest = widestPiece(paragraphs, metrics);
        for (int step = 0; widest > width && step < 6; ++step) {
            const double scale = width / widest * (step == 0 ? 1.0 : 0.99);
            set.font.setPointSizeF(std::max(kSmallestSize, set.font.pointSizeF() * scale));
            metrics = QFontMetricsF(set.font, &writer_);
            widest = widestPiece(paragraphs, metrics);
        }
    }
    set.lineHeight =
        metrics.ascent() + metrics.descent() + (leading == Leading::included ? std::max(0.0, metrics.leading()) : 0);
    for (const QString& paragraph : paragraphs) {
        if (fits || metrics.horizontalAdvance(paragraph) <= width) {
            set.lines.append(paragraph);
            continue;
        }
        // Greedy: each line takes as many pieces as fit, and at least one.
        qsizetype start = 0;
        qsizetype fitted = -1;
        const QList<qsizetype> ends = lineBreaks(paragraph);
        for (qsizetype i = 0; i < ends.size(); ++i) {
            if (fitted < 0 || metrics.horizontalAdvance(withoutTrailingSpaces(paragraph, start, ends[i])) <= width) {
                fitted = ends[i];
                continue;
            }
            set.lines.append(withoutTrailingSpaces(paragraph, start, fitted));
            start = fitted;
            fitted = -1;
            --i;  // the piece that did not fit begins the next line
        }
        set.lines.append(withoutTrailingSpaces(paragraph, start, paragraph.size()));
    }
    return set;
}

double PDFCanvas::measure(const QString& text, const QFont& font, double width, Leading leading) {
    const Lines set = layout(text, font, width, leading);
    return std::ceil(double(set.lines.size()) * set.lineHeight);
}

void PDFCanvas::draw(const QString& text, const QFont& font, const QColor& color, double x, double y, double width,
                     Leading leading) {
    const Lines set = layout(text, font, width, leading);
    if (set.lines.isEmpty()) return;
    painter_.setFont(set.font);
    painter_.setPen(color);
    const double ascent = QFontMetricsF(set.font, &writer_).ascent();
    for (qsizetype i = 0; i < set.lines.size(); ++i)
        painter_.drawText(QPointF(x, y + double(i) * set.lineHeight + ascent), set.lines[i]);
}

void PDFCanvas::drawLine(const QString& text, const QFont& font, const QColor& color, double x, double y) {
    if (text.isEmpty()) return;
    painter_.setFont(font);
    painter_.setPen(color);
    painter_.drawText(QPointF(x, y + QFontMetricsF(font, &writer_).ascent()), printable(text, font));
}

double PDFCanvas::lineWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font, &writer_).horizontalAdvance(printable(text, font));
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
