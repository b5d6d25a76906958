/*
 * Collects one readable line per layout fault for a widget and everything under it, for tests that
 * run on real widgets. layoutFaults gathers the root and its descendants and skips any widget that
 * belongs to another window, is hidden in this one, is a part of a scroll area, or sits on an item
 * view's viewport. Each remaining widget goes through the checks in turn: reach, size, then the
 * label, list and scrolling checks where they apply. All checks append to the same list, and each
 * comparison allows kSlack pixels of rounding.
 */
#include "layout_faults.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <vector>

namespace {

// Geometry is in whole pixels; a pixel of rounding is not a fault.
constexpr int kSlack = 1;

// Builds the name used in every fault line: the class name, then "#objectName" when one is set,
// then up to 40 characters of label or button text in quotes, for example QPushButton#save "Save
// changes".
QString nameOf(const QWidget& w) {
    QString name = QString::fromLatin1(w.metaObject()->className());
    if (!w.objectName().isEmpty()) name += u'#' + w.objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&w)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) text = button->text();
    if (!text.isEmpty()) name += QStringLiteral(" \"") + text.left(40) + u'"';
    return name;
}

// Formats a size as width×height, for example 120×30.
QString sizeText(const QSize& size) { return QString::number(size.width()) + u'×' + QString::number(size.height()); }

// The scroll area whose viewport this is, if any.
const QAbstractScrollArea* areaOfViewport(const QWidget* w) {
    // Returns null for a null widget, and also for a child of a scroll area that is not its
    // viewport, such as a scroll bar container.
    const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w ? area : nullptr;
}

// Scroll bars, their containers and viewports are the scroll area's own parts.
bool isScrollPart(const QWidget& w) {
    // A direct child of a scroll area that has its own direct QScrollBar child counts as a scroll
    // bar container.
    if (qobject_cast<const QScrollBar*>(&w) || areaOfViewport(&w)) return true;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w.parentWidget());
    return area && w.findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// Widgets an item view puts on its viewport (editors) belong to the view.
bool insideItemView(const QWidget& w, const QWidget& window) {
    // The walk stops at the window, so ancestors above it are never looked at; any ancestor that
    // is an item view's viewport puts the widget inside the view.
    for (const QWidget* p = w.parentWidget(); p && p != &window; p = p->parentWidget())
        if (const QAbstractScrollArea* area = areaOfViewport(p); area && qobject_cast<const QAbstractItemView*>(area))
            return true;
    return false;
}

// The smallest size a layout gives the widget (Qt's rule: the minimum size if set, else
// the minimum hint for a policy that may shrink and the size hint for one that may not).
QSize smallestAllowed(const QWidget& w) {
    // For example, Preferred carries ShrinkFlag and gives the minimum hint, while Fixed lacks it:
    // with hint 80 and minimum hint 60 that gives 80. Ignored leaves 0 in that dimension.
    const QSizePolicy policy = w.sizePolicy();
    const QSize hint = w.sizeHint();
    const QSize minHint = w.minimumSizeHint();
    QSize out(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        out.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? minHint.width()
                                                                         : std::max(hint.width(), minHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        out.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? minHint.height()
                                                                        : std::max(hint.height(), minHint.height()));
    // An explicit minimum replaces the policy result in its own dimension.
    if (w.minimumWidth() > 0) out.setWidth(w.minimumWidth());
    if (w.minimumHeight() > 0) out.setHeight(w.minimumHeight());
    // Capping at the maximum size means a widget is never asked to be bigger than it is allowed to
    // be. Clamping at zero turns invalid hints of -1 into 0.
    return out.boundedTo(w.maximumSize()).expandedTo(QSize(0, 0));
}

void checkSize(const QWidget& w, QStringList& faults) {
    const QSize need = smallestAllowed(w);
    // The height-for-width check runs only when the plain size passes, so each widget gives at
    // most one size fault. For example, 100 px wide and 20 px high with heightForWidth(100) = 40
    // fails because 21 < 40.
    if (w.width() + kSlack < need.width() || w.height() + kSlack < need.height())
        faults << nameOf(w) + QStringLiteral(" is ") + sizeText(w.size()) + QStringLiteral(", needs ") + sizeText(need);
    else if (w.hasHeightForWidth() && w.height() + kSlack < w.heightForWidth(w.width()))
        faults << nameOf(w) + QStringLiteral(" is ") + QString::number(w.height()) +
                      QStringLiteral(" high, its lines need ") + QString::number(w.heightForWidth(w.width()));
}

void checkLabel(const QLabel& label, QStringList& faults) {
    // Only plain one-line text is measured, because horizontalAdvance of a rich-text string would
    // count its markup.
    if (label.wordWrap() || label.text().isEmpty() || Qt::mightBeRichText(label.text())) return;
    const int wide = label.fontMetrics().horizontalAdvance(label.text());
    // contentsRect leaves out the margins and the frame, so the text is compared with the room it
    // is drawn in.
    if (wide > label.contentsRect().width() + kSlack)
        faults << nameOf(label) + QStringLiteral(" is cut: ") + QString::number(label.contentsRect().width()) +
                      QStringLiteral(" of ") + QString::number(wide) + QStringLiteral(" px");
}

// An item view with rows has room for at least two of its shortest rows.
void checkList(const QAbstractItemView& view, QStringList& faults) {
    const QAbstractItemModel* model = view.model();
    // A view with no model counts as having no rows, and rows are counted under the view's root
    // index.
    const int rows = model ? model->rowCount(view.rootIndex()) : 0;
    if (rows == 0) return;
    std::vector<int> heights;
    // At most 50 rows are measured. A row whose visual rectangle has no height falls back to the
    // row's size hint.
    for (int row = 0; row < std::min(rows, 50); ++row) {
        const QRect rect = view.visualRect(model->index(row, 0, view.rootIndex()));
        heights.push_back(rect.height() > 0 ? rect.height() : view.sizeHintForRow(row));
    }
    std::sort(heights.begin(), heights.end());
    // For example, heights 24, 18 and 30 sort to 18, 24, 30, so two rows need 42. With one row,
    // its own height is enough.
    const int need = heights[0] + (heights.size() > 1 ? heights[1] : 0);
    if (view.viewport()->height() + kSlack < need)
        faults << nameOf(view) + QStringLiteral(" shows ") + QString::number(view.viewport()->height()) +
                      QStringLiteral(" px of its rows, two need ") + QString::number(need);
}

// Whether the scroll area can bring every part of its content into view.
void checkScrolling(const QAbstractScrollArea& area, const QWidget& content, QStringList& faults) {
    const QSize view = area.viewport()->size();
    // A direction is out of reach when the content overshoots by more than the slack and its bar
    // is forced off, absent, or too short. For example, content 900 high in a 600 view overshoots
    // by 300; a bar maximum of 250 fails because 251 < 300.
    const auto unreachable = [&](Qt::ScrollBarPolicy policy, const QScrollBar* bar, int excess) {
        return excess > kSlack && (policy == Qt::ScrollBarAlwaysOff || !bar || bar->maximum() + kSlack < excess);
    };
    if (unreachable(area.horizontalScrollBarPolicy(), area.horizontalScrollBar(), content.width() - view.width()))
        faults << nameOf(content) + QStringLiteral(" is ") + QString::number(content.width()) +
                      QStringLiteral(" wide in a ") + QString::number(view.width()) +
                      QStringLiteral("-px view that cannot scroll sideways to all of it");
    if (unreachable(area.verticalScrollBarPolicy(), area.verticalScrollBar(), content.height() - view.height()))
        faults << nameOf(content) + QStringLiteral(" is ") + QString::number(content.height()) +
                      QStringLiteral(" high in a ") + QString::number(view.height()) +
                      QStringLiteral("-px view that cannot scroll down to all of it");
}

// Walks from the widget up to the window: at each level it lies inside its parent, or is
// the content of a scroll area (whose scrolling is checked on its own).
void checkReach(const QWidget& w, const QWidget& window, QStringList& faults) {
    // The rectangle starts in the widget's own coordinates and is moved by each child's position
    // into its parent's coordinates.
    QRect rect = w.rect();
    const QWidget* child = &w;
    while (child != &window && child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        rect.translate(child->pos());
        // Content may lie outside a viewport, since checkScrolling judges that. The walk goes on
        // from the scroll area's own rectangle, which the next pass moves by the area's position.
        if (const QAbstractScrollArea* area = areaOfViewport(parent)) {
            child = area;
            rect = area->rect();
            continue;
        }
        // The parent's rectangle is grown by one pixel on each side before the test.
        if (!parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(rect)) {
            faults << nameOf(w) + QStringLiteral(" lies outside ") + nameOf(*parent) + QStringLiteral(" (") +
                          sizeText(rect.size()) + QStringLiteral(" at ") + QString::number(rect.x()) + u',' +
                          QString::number(rect.y()) + QStringLiteral(" in ") + sizeText(parent->size()) + u')';
            // Only the first level that fails is reported, so one misplaced widget does not repeat
            // for every ancestor.
            return;
        }
        child = parent;
    }
}

}  // namespace

QStringList layoutFaults(const QWidget& root, const QWidget& window) {
    QStringList faults;
    // The root is added by hand, since findChildren returns only descendants, searched
    // recursively.
    QList<const QWidget*> widgets{&root};
    for (const QWidget* w : root.findChildren<QWidget*>()) widgets << w;
    for (const QWidget* w : widgets) {
        // Widgets in other top-level windows, such as popups, are skipped. Visibility is judged
        // against the window, not the screen.
        if (w->window() != &window || !w->isVisibleTo(&window) || isScrollPart(*w) || insideItemView(*w, window))
            continue;
        checkReach(*w, window, faults);
        checkSize(*w, faults);
        if (const auto* label = qobject_cast<const QLabel*>(w)) checkLabel(*label, faults);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) checkList(*view, faults);
        // The content of a scroll area is the widget whose parent is that area's viewport.
        if (const QAbstractScrollArea* area = areaOfViewport(w->parentWidget())) checkScrolling(*area, *w, faults);
    }
    return faults;
}
