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
    long long x = 0, y = 0, lineHeight = 0, widest = 0;
    for (const QSize& s : items) {
        if (x > 0 && x + s.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        x += s.width() + spacing;
        lineHeight = std::max<long long>(lineHeight, s.height());
        widest = std::max(widest, x);
    }
    return QSize(int(std::min<long long>(width, widest)), int(y + lineHeight));
}

QList<QPoint> FlowLayout::place(const QList<QSize>& items, const QRect& bounds, int spacing) {
    QList<QPoint> points;
    long long x = bounds.left(), y = bounds.top(), lineHeight = 0;
    const long long right = bounds.left() + (long long)bounds.width();
    for (const QSize& s : items) {
        if (x + s.width() > right && x > bounds.left()) {
            x = bounds.left();
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        points << QPoint(int(x), int(y));
        x += s.width() + spacing;
        lineHeight = std::max<long long>(lineHeight, s.height());
    }
    return points;
}

void FlowLayout::setFlowSpacing(int spacing) {
    spacing_ = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QSize> FlowLayout::itemSizes() const {
    QList<QSize> sizes;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) sizes << item->sizeHint();
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return measure(itemSizes(), width - m.left() - m.right(), spacing_).height() + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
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
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown << item;
    QList<QSize> sizes;
    for (QLayoutItem* item : shown) sizes << item->sizeHint();
    const QList<QPoint> points = place(sizes, bounds, spacing_);
    for (qsizetype i = 0; i < shown.size(); ++i) shown[i]->setGeometry(QRect(points[i], sizes[i]));
}
