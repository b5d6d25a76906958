/*
 * Lays out its visible items in lines of equal shares of the width, with the count per line chosen
 * from the widest item's need. perLine picks that count. arrange splits the width into that many
 * shares and stacks the lines with spacing() between them; it only measures for heightForWidth and
 * places items for setGeometry. The two kinds differ in what an item needs, how the count falls as
 * the width shrinks, and whether items take their line's height. The layout deletes the items it
 * holds when it is destroyed.
 */
#include "ui/kit/share_layout.h"

#include <QWidget>
#include <algorithm>

ShareLayout::ShareLayout(QWidget* parent, Kind kind, int fillers) : QLayout(parent), kind_(kind), fillers_(fillers) {
    // Starts without margins; every size computation still adds contentsMargins(), so a caller may
    // set some.
    setContentsMargins(0, 0, 0, 0);
}

ShareLayout::~ShareLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ShareLayout::addItem(QLayoutItem* item) { items_ << item; }

// QList::value gives null past the end, which ends a caller's walk over itemAt.
QLayoutItem* ShareLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* ShareLayout::takeAt(int index) {
    // An out-of-range index gives null, which stops the destructor's loop once the list is empty.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations ShareLayout::expandingDirections() const {
    // Tiles and field rows with fillers claim horizontal stretch; a field row without fillers does
    // not.
    return kind_ == Kind::tiles || fillers_ > 0 ? Qt::Horizontal : Qt::Orientations();
}

QList<QLayoutItem*> ShareLayout::shownItems() const {
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown << item;
    return shown;
}

int ShareLayout::neededWidth(QLayoutItem* item) const {
    const QWidget* widget = item->widget();
    if (kind_ == Kind::tiles) return widget ? widget->sizeHint().width() : item->sizeHint().width();
    // Fields ignore their width policy (so that a row never widens its form); their own
    // minimum still counts.
    return widget ? std::max(widget->minimumSizeHint().width(), widget->minimumWidth()) : item->minimumSize().width();
}

int ShareLayout::perLine(int width) const {
    const QList<QLayoutItem*> shown = shownItems();
    if (shown.isEmpty()) return 1;
    const int gap = spacing();
    // The share for n items on a line: at width 400 with gap 10, three on a line get (400 - 20) /
    // 3 = 126 each.
    const auto shareFor = [&](int perLine) { return (width - (perLine - 1) * gap) / perLine; };
    int widest = 0;
    for (QLayoutItem* item : shown) widest = std::max(widest, neededWidth(item));
    const int items = int(shown.size());
    if (kind_ == Kind::fields) {
        // Counting the fillers narrows each share to what a fuller row would give. The count then
        // drops by one until the widest field fits or one is left: 2 fields and 1 filler at width
        // 400, gap 10, widest 150 gives 3 with share 126, too narrow, then 2 with share 195.
        int fit = items + fillers_;
        while (fit > 1 && shareFor(fit) < widest) --fit;
        return fit;
    }
    // Even lines: one line, then two, three…, each as full as the first.
    for (int lines = 1; lines < items; ++lines) {
        // Items per line for that many lines, rounded up: four items give 4, then 2 for both two
        // and three lines.
        const int fit = (items + lines - 1) / lines;
        if (shareFor(fit) >= widest) return fit;
    }
    // When no count fits, one item goes on each line, even if its share is still narrower than it
    // needs.
    return 1;
}

int ShareLayout::arrange(const QRect& rect, bool place) const {
    const QList<QLayoutItem*> shown = shownItems();
    if (shown.isEmpty()) return 0;
    const int gap = spacing();
    const int fit = perLine(rect.width());
    // Clamped at zero so a width smaller than the gaps never gives a negative share.
    const int share = std::max(0, (rect.width() - (fit - 1) * gap) / fit);
    const auto heightOf = [share](QLayoutItem* item) {
        // Items whose height follows their width are measured at the share they will get.
        return item->hasHeightForWidth() ? item->heightForWidth(share) : item->sizeHint().height();
    };
    int top = rect.top();
    for (qsizetype first = 0; first < shown.size(); first += fit) {
        const qsizetype end = std::min<qsizetype>(first + fit, shown.size());
        int lineHeight = 0;
        for (qsizetype i = first; i < end; ++i) lineHeight = std::max(lineHeight, heightOf(shown[i]));
        if (place)
            for (qsizetype i = first; i < end; ++i) {
                // Tiles stretch to the tallest on their line; fields keep their own height at the
                // top of the line.
                const int height = kind_ == Kind::tiles ? lineHeight : heightOf(shown[i]);
                shown[i]->setGeometry(QRect(rect.left() + int(i - first) * (share + gap), top, share, height));
            }
        // A gap is added only between lines, none after the last, so the returned height is exact.
        top += lineHeight + (end < shown.size() ? gap : 0);
    }
    return top - rect.top();
}

int ShareLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // Measures with place false, so asking for a height moves nothing.
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize ShareLayout::sizeHint() const {
    int width = 0, height = 0;
    const QList<QLayoutItem*> shown = shownItems();
    for (QLayoutItem* item : shown) {
        // The hint is every shown item on one line with gaps between them, as high as the tallest.
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + std::max<int>(0, int(shown.size()) - 1) * spacing() + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

QSize ShareLayout::minimumSize() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : shownItems()) {
        height = std::max(height, item->minimumSize().height());
        // Fields add no width, so the row's minimum never forces its form wider; tiles require the
        // widest tile's minimum.
        if (kind_ == Kind::tiles) width = std::max(width, item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void ShareLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // Items are placed inside the margins.
    arrange(rect.marginsRemoved(contentsMargins()), true);
}
