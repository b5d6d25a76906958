/*
 * Lays out items in wrapping lines through two static helpers. measure computes the extent for a
 * width and serves heightForWidth and sizeHint; place computes top-left corners and serves
 * setGeometry. Items whose isEmpty() is true, such as hidden widgets, are left out of both.
 * stretchAt_ records where addStretch was called, and setGeometry turns it into an index among the
 * shown items so place can push the trailing items right. The layout deletes its items in the
 * destructor.
 */
#include "ui/kit/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace {

// An open width ("as wide as it likes") is measured against this limit.
constexpr int openWidth = 600;

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

QSize FlowLayout::measure(const QList<QSize>& items, int width, int spacing) {
    // long long keeps sums of many widths from overflowing int before the result is capped.
    long long x = 0, y = 0, lineHeight = 0, widest = 0;
    for (const QSize& s : items) {
        // x > 0 stops a wrap before a line's first item, so an item wider than the space sits
        // alone. Example: width 100, spacing 6, two 60-wide items: the first ends at x = 66, and
        // 66 + 60 > 100, so the second starts a new line.
        if (x > 0 && x + s.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        // x includes the gap after each item, so widest counts one trailing gap. Example: a single
        // 60-wide item measures 66 wide.
        x += s.width() + spacing;
        lineHeight = std::max<long long>(lineHeight, s.height());
        widest = std::max(widest, x);
    }
    // The height is the bottom of the last line; an empty list measures 0.
    return QSize(int(std::min<long long>(width, widest)), int(y + lineHeight));
}

QList<QPoint> FlowLayout::place(const QList<QSize>& items, const QRect& bounds, int spacing, int trailingFrom) {
    QList<QPoint> points;
    long long x = bounds.left(), y = bounds.top(), lineHeight = 0;
    const long long right = bounds.left() + (long long)bounds.width();
    for (const QSize& s : items) {
        // This is the same wrapping rule as measure, so placement matches the measured height.
        if (x + s.width() > right && x > bounds.left()) {
            x = bounds.left();
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        points << QPoint(int(x), int(y));
        x += s.width() + spacing;
        lineHeight = std::max<long long>(lineHeight, s.height());
    }
    if (trailingFrom < 0) return points;
    // The trailing items end each line they are on: move them by the room left on it.
    for (qsizetype last = points.size() - 1; last >= trailingFrom;) {
        // Walks back to the first item that shares the last item's top, which is the start of its
        // line.
        qsizetype first = last;
        while (first > 0 && points[first - 1].y() == points[last].y()) --first;
        // The room is the space between the line's last item and the right edge. Example: right
        // 300, last item at x 200 and 60 wide: room 40, and each trailing item on that line moves
        // 40 right, keeping its gaps. An item wider than the line gives a negative room, and
        // nothing moves.
        const long long room = right - (points[last].x() + (long long)items[last].width());
        // Items on the same line that come before trailingFrom stay where they are.
        for (qsizetype i = std::max<qsizetype>(first, trailingFrom); i <= last && room > 0; ++i)
            points[i].rx() += int(room);
        last = first - 1;
    }
    return points;
}

// Records how many items come before the stretch; later addItem calls land after it.
void FlowLayout::addStretch() { stretchAt_ = items_.size(); }

void FlowLayout::setFlowSpacing(int spacing) {
    spacing_ = spacing;
    invalidate();
}

void FlowLayout::setCentredLines(bool centred) {
    centred_ = centred;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    // Removing an item before the stretch shifts the stretch down with it, so it stays before the
    // same item.
    if (index < stretchAt_) --stretchAt_;
    return items_.takeAt(index);
}

QList<QSize> FlowLayout::itemSizes() const {
    QList<QSize> sizes;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) sizes << item->sizeHint();
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // Margins are taken off the width before measuring and added back to the height.
    return measure(itemSizes(), width - m.left() - m.right(), spacing_).height() + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    // An unconstrained width is measured against openWidth, so a long row's hint is its height
    // wrapped at 600.
    return measure(itemSizes(), openWidth, spacing_) + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest single item; the height follows from heightForWidth.
    QSize widest;
    for (const QSize& s : itemSizes()) widest = widest.expandedTo(s);
    const QMargins m = contentsMargins();
    return widest + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem*> shown;
    int trailingFrom = -1;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        // stretchAt_ counts all items, hidden ones too; here it becomes an index among the shown
        // ones. A stretch after every item is never matched, so trailingFrom stays -1 and nothing
        // moves.
        if (i == stretchAt_) trailingFrom = int(shown.size());
        if (!items_[i]->isEmpty()) shown << items_[i];
    }
    QList<QSize> sizes;
    for (QLayoutItem* item : shown) sizes << item->sizeHint();
    QList<QPoint> points = place(sizes, bounds, spacing_, trailingFrom);
    if (centred_) {
        // The items of a line share its top: move each lower one down to the line's middle.
        for (qsizetype first = 0; first < points.size();) {
            qsizetype end = first;
            int height = 0;
            while (end < points.size() && points[end].y() == points[first].y()) height = std::max(height, sizes[end++].height());
            // Each item moves down by half the difference. Example: in a 30-tall line, a 20-tall
            // item moves 5 down.
            for (qsizetype i = first; i < end; ++i) points[i].ry() += (height - sizes[i].height()) / 2;
            first = end;
        }
    }
    for (qsizetype i = 0; i < shown.size(); ++i) shown[i]->setGeometry(QRect(points[i], sizes[i]));
}
