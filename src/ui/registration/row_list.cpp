#include "ui/registration/row_list.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace {

// Widgets kept aside for rows that scroll into view, beyond those in view.
constexpr size_t kSpareWidgets = 4;
// Widths whose row heights are kept: the layout asks at a few while it settles.
constexpr size_t kWidthsKept = 4;
// Lists of up to this many screens of rows are measured from the end at once.
constexpr qsizetype kMeasuredAtOnce = 4;

}  // namespace

RowList::RowList(Rows rows, QWidget* parent)
    : QAbstractScrollArea(parent), rows_(std::move(rows)), themed_(this, [this] {
          forgetHeights();
          schedulePlace();
      }) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The bar counts rows, not pixels: said for whoever reasons about its range.
    setProperty("scrollsPerRow", true);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, 0);
}

void RowList::showRows() {
    seenCount_ = count();
    forgetContent();
    // A list out of sight has no size of its own yet (a list a new plan fills is shown
    // after it takes the plan): its rows are placed as it is shown, at the size the layout
    // gives it then, not first at another.
    if (!isVisible()) {
        updateGeometry();
        return;
    }
    // The rows in view first, so measuring finds them shown; a shorter list then moves the
    // scroll bar back, which places the rows again.
    place();
    useMeasure(measureAt(width(), nearTheEnd(first_)));
    place();
    updateGeometry();
}

void RowList::setSpacing(int spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    measures_.clear();
    schedulePlace();
}

void RowList::scrollToRow(qsizetype row) {
    useMeasure(measureAt(width(), nearTheEnd(row)));
    verticalScrollBar()->setValue(int(std::clamp<qsizetype>(row, 0, current_.fitsAll ? 0 : current_.lastFirst)));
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
    const Measure& measure = const_cast<RowList*>(this)->measureAt(width);
    if (measure.fitsAll) return measure.natural;
    // Scrolled a row at a time, a row taller than the list would never show whole: the
    // list grows to the tallest row in view, and the page scrolls over it.
    const int rowWidth = besideBar(width);
    int tallestRow = 0;
    for (const auto& [row, shown] : shown_) tallestRow = std::max(tallestRow, rowHeight(shown.widget, rowWidth));
    return std::max(measure.natural, tallestRow);
}

QSize RowList::sizeHint() const { return QSize(themed_.zi(300), heightForWidth(std::max(width(), 1))); }

// The list gives way to the page: it scrolls when there is less room than its rows need.
QSize RowList::minimumSizeHint() const { return QSize(themed_.zi(120), 0); }

void RowList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    schedulePlace();
}

void RowList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    watchPage();
    // The layout gave the list its size as it was shown: its rows are placed before the
    // frame that shows it is painted, not a turn later.
    placeNow();
}

void RowList::scrollContentsBy(int, int) {
    first_ = verticalScrollBar()->value();
    // Near the end, the end is measured: the bar's range becomes exact, which may move it
    // back (and scroll again, to the last row that can be first in view).
    if (!current_.endKnown && nearTheEnd(first_)) useMeasure(measureAt(width(), true));
    place();
}

void RowList::wheelEvent(QWheelEvent* event) {
    // A list taller than the page's view (a tall row in view) lets the page scroll first
    // while it runs past the view in the turn's direction, so that row is read to its end
    // before the list moves on.
    if (page_ && height() > page_->viewport()->height()) {
        const QRect view = page_->viewport()->rect();
        const QRect list(mapTo(page_->viewport(), QPoint(0, 0)), size());
        const int turn = event->angleDelta().y();
        if ((turn < 0 && list.bottom() > view.bottom()) || (turn > 0 && list.top() < view.top())) {
            event->ignore();
            return;
        }
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool RowList::viewportEvent(QEvent* event) {
    // A row in view asks for another height (new text, a wrap): add the rows up again.
    if (event->type() == QEvent::LayoutRequest && !placing_) {
        measures_.clear();
        schedulePlace();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool RowList::eventFilter(QObject* watched, QEvent* event) {
    if (page_ && watched == page_->viewport() && event->type() == QEvent::Resize) {
        measures_.clear();  // tallest() follows the page's view
        updateGeometry();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void RowList::watchPage() {
    if (page_ || !findPage()) return;
    // What was measured before the page was known took another height as the tallest.
    measures_.clear();
    updateGeometry();
}

QAbstractScrollArea* RowList::findPage() {
    if (page_) return page_;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            page_ = area;
            area->viewport()->installEventFilter(this);
            return area;
        }
    }
    return nullptr;
}

int RowList::tallest() const {
    const int least = themed_.zi(240);
    // The page is looked for when first needed, not only once the list is shown: the
    // layout asks a list being shown for its height before it gets the show event.
    const QAbstractScrollArea* page = const_cast<RowList*>(this)->findPage();
    if (!page) return std::max(least, themed_.zi(600));
    return std::max(least, page->viewport()->height() * 17 / 20);
}

int RowList::besideBar(int width) const { return std::max(1, width - verticalScrollBar()->sizeHint().width()); }

int RowList::rowHeight(QWidget* widget, int width) const {
    widget->ensurePolished();
    // As a column layout would: the height for the width (the minimum size hint of a row
    // that wraps is its height at its narrowest), within a minimum or maximum set on it.
    const int wanted = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::clamp(wanted, widget->minimumHeight(), widget->maximumHeight());
}

QWidget* RowList::widgetFor(qsizetype row, std::map<qsizetype, Shown>& taken) {
    const QString key = keyOf(row);
    std::optional<Shown> kept;
    // The widget of this row, unless it showed another item, which may be further on now.
    if (const auto it = taken.find(row);
        it != taken.end() && (it->second.generation == generation_ || it->second.key == key || !rows_.key)) {
        kept = it->second;
        taken.erase(it);
    } else if (rows_.key) {
        kept = takeByKey(key, taken);
    }
    Shown shown;
    if (kept) {
        shown = *kept;
    } else if (!spare_.empty()) {
        shown.widget = spare_.back();
        spare_.pop_back();
    } else {
        shown.widget = rows_.make();
        shown.widget->setParent(viewport());
    }
    if (shown.generation != generation_) {
        showRow(shown.widget, row);
        shown.generation = generation_;
        shown.key = key;
    }
    shown_[row] = shown;
    return shown.widget;
}

std::optional<RowList::Shown> RowList::takeByKey(const QString& key, std::map<qsizetype, Shown>& taken) {
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        if (it->second.key != key) continue;
        Shown shown = it->second;
        taken.erase(it);
        return shown;
    }
    return std::nullopt;
}

void RowList::showRow(QWidget* widget, qsizetype row) { rows_.show(widget, checkedRow(row)); }

QString RowList::shapeOf(qsizetype row) const {
    return rows_.shape ? rows_.shape(checkedRow(row)) : QString::number(checkedRow(row));
}

QString RowList::keyOf(qsizetype row) const { return rows_.key ? rows_.key(checkedRow(row)) : QString(); }

qsizetype RowList::checkedRow(qsizetype row) const {
    // The model's count is asked again, not the one kept: a row the list thinks exists but
    // the model no longer has would be read past the end of the model's storage, which
    // mostly goes unseen until it crashes far from here. One compare per row read.
    const qsizetype now = rows_.count();
    if (row < 0 || row >= now)
        qFatal(
            "RowList \"%s\": row %lld read, but the model has %lld rows (a count kept from before the model "
            "changed)",
            qPrintable(objectName()), static_cast<long long>(row), static_cast<long long>(now));
    return row;
}

qsizetype RowList::rowCount() {
    const qsizetype now = count();
    if (now != seenCount_) {
        seenCount_ = now;
        forgetContent();
    }
    return now;
}

void RowList::forgetContent() {
    ++generation_;
    measures_.clear();
    if (!rows_.shape) heights_.clear();  // rows are known by their place alone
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
    // A row in view is measured as it is shown; one out of view by its shape, or shown in
    // the probe when its shape is new.
    if (const auto it = shown_.find(row); it != shown_.end() && it->second.generation == generation_)
        return rowHeight(it->second.widget, width);
    const QString shape = shapeOf(row);
    QHash<QString, int>& known = heights_[width];
    if (const auto it = known.constFind(shape); it != known.constEnd()) return *it;
    showRow(probe(), row);
    return known[shape] = rowHeight(probe_, width);
}

// How tall the rows are from the top (do they all fit in tallest()?) and, for a list that
// scrolls, from the end (which row is first in view when scrolled to the end), at the
// list's `width`. Rows out of view are measured in a widget kept aside for it, each once
// per content and width; at most a screen of rows is looked at from either end. The end
// of a long list is measured only when it is `toTheEnd` (near the end, or asked for):
// the layout asks for heights at several widths, and a new plan would otherwise lay out
// two screens of rows at each before its first frame.
const RowList::Measure& RowList::measureAt(int width, bool toTheEnd) {
    width = std::max(width, 1);
    const qsizetype count = rowCount();  // first: a changed count forgets the measures
    if (const auto it = measures_.find(width);
        it != measures_.end() && (it->second.endKnown || !toTheEnd || it->second.fitsAll))
        return it->second;
    if (heights_.size() >= kWidthsKept && !heights_.contains(width)) heights_.clear();  // a few widths at most
    if (measures_.size() >= kWidthsKept && !measures_.contains(width)) measures_.clear();
    const int limit = tallest();
    Measure measure;
    int sum = 0;
    for (qsizetype row = 0; row < count; ++row) {
        sum += measuredHeight(row, width) + (row > 0 ? spacing_ : 0);
        if (sum > limit) {
            measure.fitsAll = false;
            measure.topRows = row;  // whole in the height from the top
            break;
        }
    }
    measure.natural = measure.fitsAll ? sum : limit;
    if (!measure.fitsAll) {
        // Until the end is measured, the last row may be the first in view (an upper
        // bound: the bar reaches every row, and nearTheEnd() measures before it gets there).
        measure.lastFirst = count - 1;
        measure.endKnown = false;
        if (toTheEnd || count <= kMeasuredAtOnce * std::max<qsizetype>(measure.topRows, 1)) {
            const int rowWidth = besideBar(width);
            int tail = 0;
            qsizetype row = count;
            for (; row > 0; --row) {
                const int height = measuredHeight(row - 1, rowWidth) + (row < count ? spacing_ : 0);
                if (tail + height > limit) break;
                tail += height;
            }
            measure.lastFirst = std::min(row, count - 1);
            measure.endKnown = true;
        }
    }
    return measures_[width] = measure;
}

bool RowList::nearTheEnd(qsizetype row) const {
    return !current_.fitsAll && row + 2 * std::max<qsizetype>(current_.topRows, 1) >= count();
}

void RowList::forgetHeights() {
    heights_.clear();
    measures_.clear();
}

void RowList::useMeasure(const Measure& measure) {
    current_ = measure;
    verticalScrollBar()->setRange(0, int(measure.fitsAll ? 0 : measure.lastFirst));
}

void RowList::place() {
    if (placing_) return;
    placing_ = true;
    const qsizetype count = rowCount();
    first_ = std::clamp<qsizetype>(verticalScrollBar()->value(), 0, std::max<qsizetype>(count - 1, 0));
    const int width = viewport()->width();
    const int height = viewport()->height();
    std::map<qsizetype, Shown> taken;
    taken.swap(shown_);
    int y = 0;
    for (qsizetype row = first_; row < count && y < height; ++row) {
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
    int tallestRow = 0;
    for (const auto& [row, shown] : shown_) tallestRow = std::max(tallestRow, shown.widget->height());
    if (std::exchange(tallestInView_, tallestRow) != tallestRow) updateGeometry();  // see heightForWidth()
}

void RowList::schedulePlace() {
    if (placeQueued_) return;
    placeQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (placeQueued_) placeNow();
    });
}

void RowList::placeNow() {
    placeQueued_ = false;
    const int before = current_.natural;
    useMeasure(measureAt(width(), nearTheEnd(first_)));
    place();
    if (current_.natural != before) updateGeometry();
}
