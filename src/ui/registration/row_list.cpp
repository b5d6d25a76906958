#include "ui/registration/row_list.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

// Widgets kept aside for rows that scroll into view, beyond those in view.
constexpr size_t kSpareWidgets = 4;

}  // namespace

RowList::RowList(Rows rows, QWidget* parent)
    : QAbstractScrollArea(parent), rows_(std::move(rows)), themed_(this, [this] { measured_ = false; }) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, 0);
}

void RowList::showRows(qsizetype count) {
    count_ = std::max<qsizetype>(count, 0);
    ++generation_;
    // The rows in view first, so measuring finds them shown; a shorter list then moves the
    // scroll bar back, which places the rows again.
    place();
    measureAt(width() > 0 ? width() : measuredWidth_);
    place();
    updateGeometry();
}

void RowList::setSpacing(int spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    measured_ = false;
    schedulePlace();
}

void RowList::scrollToRow(qsizetype row) {
    if (!measured_) measureAt(width() > 0 ? width() : measuredWidth_);
    verticalScrollBar()->setValue(int(std::clamp<qsizetype>(row, 0, fitsAll_ ? 0 : lastFirst_)));
}

std::vector<QWidget*> RowList::shownWidgets() const {
    std::vector<QWidget*> widgets;
    widgets.reserve(shown_.size());
    for (const auto& [row, shown] : shown_) widgets.push_back(shown.widget);
    return widgets;
}

qsizetype RowList::rowOf(const QWidget* widget) const {
    for (const auto& [row, shown] : shown_)
        if (shown.widget == widget) return row;
    return -1;
}

int RowList::heightForWidth(int width) const {
    if (!measured_ || width != measuredWidth_) const_cast<RowList*>(this)->measureAt(width);
    return natural_;
}

QSize RowList::sizeHint() const { return QSize(themed_.zi(300), heightForWidth(std::max(width(), 1))); }

// The list gives way to the page: it scrolls when there is less room than its rows need.
QSize RowList::minimumSizeHint() const { return QSize(themed_.zi(120), 0); }

void RowList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) measured_ = false;
    schedulePlace();
}

void RowList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    watchPage();
    schedulePlace();
}

void RowList::scrollContentsBy(int, int) {
    first_ = verticalScrollBar()->value();
    place();
}

bool RowList::viewportEvent(QEvent* event) {
    // A row asks for another height (new text, another zoom): measure again.
    if (event->type() == QEvent::LayoutRequest && !placing_) {
        measured_ = false;
        schedulePlace();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool RowList::eventFilter(QObject* watched, QEvent* event) {
    if (page_ && watched == page_->viewport() && event->type() == QEvent::Resize) {
        measured_ = false;
        updateGeometry();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void RowList::watchPage() {
    if (page_) return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            page_ = area;
            area->viewport()->installEventFilter(this);
            measured_ = false;
            updateGeometry();
            return;
        }
    }
}

int RowList::tallest() const {
    const int least = themed_.zi(240);
    if (!page_) return std::max(least, themed_.zi(600));
    return std::max(least, page_->viewport()->height() * 17 / 20);
}

int RowList::rowHeight(QWidget* widget, int width) const {
    widget->ensurePolished();
    // As a column layout would: the height for the width (the minimum size hint of a row
    // that wraps is its height at its narrowest), within a minimum or maximum set on it.
    const int wanted = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::clamp(wanted, widget->minimumHeight(), widget->maximumHeight());
}

QWidget* RowList::widgetFor(qsizetype row, std::map<qsizetype, Shown>& taken) {
    Shown shown;
    if (const auto it = taken.find(row); it != taken.end()) {
        shown = it->second;
        taken.erase(it);
    } else if (!spare_.empty()) {
        shown.widget = spare_.back();
        spare_.pop_back();
    } else {
        shown.widget = rows_.make();
        shown.widget->setParent(viewport());
    }
    if (shown.generation != generation_) {
        rows_.show(shown.widget, row);
        shown.generation = generation_;
    }
    shown_[row] = shown;
    return shown.widget;
}

QWidget* RowList::probe() {
    if (!probe_) {
        probe_ = rows_.make();
        probe_->setParent(viewport());
        probe_->hide();
    }
    return probe_;
}

int RowList::measuredHeight(qsizetype row, int width) {
    if (const auto it = shown_.find(row); it != shown_.end() && it->second.generation == generation_)
        return rowHeight(it->second.widget, width);
    QWidget* widget = probe();
    rows_.show(widget, row);
    return rowHeight(widget, width);
}

// How tall the rows are from the top (do they all fit in tallest()?) and from the end
// (which row is first in view when scrolled to the end), at the list's `width`. Rows out of
// view are measured in a widget kept aside for it; at most a screen of rows is looked at
// from either end.
void RowList::measureAt(int width) {
    measured_ = true;
    measuredWidth_ = width;
    width = std::max(width, 1);
    const int limit = tallest();
    int sum = 0;
    fitsAll_ = true;
    for (qsizetype row = 0; row < count_; ++row) {
        sum += measuredHeight(row, width) + (row > 0 ? spacing_ : 0);
        if (sum > limit) {
            fitsAll_ = false;
            break;
        }
    }
    natural_ = fitsAll_ ? sum : limit;
    lastFirst_ = 0;
    if (!fitsAll_) {
        // Beside the scroll bar.
        const int rowWidth = std::max(1, width - verticalScrollBar()->sizeHint().width());
        int tail = 0;
        qsizetype row = count_;
        for (; row > 0; --row) {
            const int height = measuredHeight(row - 1, rowWidth) + (row < count_ ? spacing_ : 0);
            if (tail + height > limit) break;
            tail += height;
        }
        lastFirst_ = std::min(row, count_ - 1);
    }
    verticalScrollBar()->setRange(0, int(fitsAll_ ? 0 : lastFirst_));
}

void RowList::place() {
    if (placing_) return;
    placing_ = true;
    first_ = std::clamp<qsizetype>(verticalScrollBar()->value(), 0, std::max<qsizetype>(count_ - 1, 0));
    const int width = viewport()->width();
    const int height = viewport()->height();
    std::map<qsizetype, Shown> taken;
    taken.swap(shown_);
    int y = 0;
    for (qsizetype row = first_; row < count_ && y < height; ++row) {
        QWidget* widget = widgetFor(row, taken);
        const int rowHeight = this->rowHeight(widget, width);
        widget->setGeometry(0, y, width, rowHeight);
        widget->show();
        y += rowHeight + spacing_;
    }
    for (auto& [row, shown] : taken) {
        shown.widget->hide();
        spare_.push_back(shown.widget);
    }
    while (spare_.size() > kSpareWidgets) {
        delete spare_.back();
        spare_.pop_back();
    }
    verticalScrollBar()->setPageStep(std::max(1, int(shown_.size())));
    placing_ = false;
}

void RowList::schedulePlace() {
    if (placeQueued_) return;
    placeQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        placeQueued_ = false;
        const int before = natural_;
        if (!measured_) measureAt(width() > 0 ? width() : measuredWidth_);
        place();
        if (natural_ != before) updateGeometry();
    });
}
