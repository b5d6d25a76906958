#include "ui/kit/screen_header.h"

#include <QLayout>
#include <algorithm>

#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"

namespace {

// ScreenHeader's placement: the first item is the title, the others the controls.
class ScreenHeaderLayout : public QLayout {
public:
    explicit ScreenHeaderLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~ScreenHeaderLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { items_ << item; }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }

    QSize sizeHint() const override {
        const QSize title = titleItem() ? titleItem()->sizeHint() : QSize();
        const QList<QSize> controls = controlSizes();
        int height = title.height();
        for (const QSize& control : controls) height = std::max(height, control.height());
        return QSize(title.width() + (controls.isEmpty() ? 0 : spacing() + rowWidth(controls, 0, controls.size())),
                     height);
    }
    QSize minimumSize() const override {
        // As narrow as the title's least or the widest control; the height follows the width.
        QSize least = titleItem() ? titleItem()->minimumSize() : QSize();
        for (const QSize& control : controlSizes()) least = least.expandedTo(control);
        return least;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

    // How many of the controls stand beside the title at `width`: of the counts of leading
    // controls that fit beside the title's least width, the one that makes the header least
    // tall (the subtitle on fewer lines, or the controls on fewer lines under it); the most
    // controls beside it when two are as tall.
    qsizetype besideTitle(int width) const {
        const QList<QSize> sizes = controlSizes();
        const auto* title = titleItem() ? static_cast<const SectionTitle*>(titleItem()->widget()) : nullptr;
        if (!title) return sizes.size();
        const int titleWidth = title->leastWidth();  // measures the title's text
        qsizetype fit = 0;
        while (fit < sizes.size() && titleWidth + spacing() + rowWidth(sizes, 0, fit + 1) <= width) ++fit;
        qsizetype best = fit;
        for (qsizetype beside = fit - 1; beside >= 0; --beside)
            if (heightWith(beside, sizes, width) < heightWith(best, sizes, width)) best = beside;
        return best;
    }
    bool below(int width) const { return besideTitle(width) < controlSizes().size(); }

private:
    QLayoutItem* titleItem() const { return items_.value(0); }
    QList<QLayoutItem*> controls() const {
        QList<QLayoutItem*> shown;
        for (qsizetype i = 1; i < items_.size(); ++i)
            if (!items_[i]->isEmpty()) shown << items_[i];
        return shown;
    }
    QList<QSize> controlSizes() const {
        QList<QSize> sizes;
        for (QLayoutItem* item : controls()) sizes << item->sizeHint();
        return sizes;
    }
    // The width of controls [first, end) side by side.
    int rowWidth(const QList<QSize>& sizes, qsizetype first, qsizetype end) const {
        int width = 0;
        for (qsizetype i = first; i < end; ++i) width += sizes[i].width();
        return width + std::max<int>(0, int(end - first) - 1) * spacing();
    }

    // The title's width and height with `beside` controls beside it (its subtitle wraps in
    // the width they leave).
    QSize titleSize(qsizetype beside, const QList<QSize>& sizes, int width) const {
        const int titleWidth = std::max(0, width - (beside > 0 ? rowWidth(sizes, 0, beside) + spacing() : 0));
        QLayoutItem* title = titleItem();
        return QSize(titleWidth,
                     title->hasHeightForWidth() ? title->heightForWidth(titleWidth) : title->sizeHint().height());
    }
    // The height of the band of the controls beside the title.
    static int bandHeight(qsizetype beside, const QList<QSize>& sizes) {
        int height = 0;
        for (qsizetype i = 0; i < beside; ++i) height = std::max(height, sizes[i].height());
        return height;
    }
    // The header's height at `width` with `beside` controls beside the title.
    int heightWith(qsizetype beside, const QList<QSize>& sizes, int width) const {
        const int lineHeight = std::max(titleSize(beside, sizes, width).height(), bandHeight(beside, sizes));
        if (beside == sizes.size()) return lineHeight;
        return lineHeight + spacing() + FlowLayout::measure(sizes.mid(beside), width, spacing()).height();
    }

    // Places the title and the controls in `rect` (or only measures); returns the height.
    int arrange(const QRect& rect, bool place) const {
        QLayoutItem* title = titleItem();
        if (!title) return 0;
        const QList<QSize> sizes = controlSizes();
        const qsizetype beside = besideTitle(rect.width());
        if (!place) return heightWith(beside, sizes, rect.width());
        const QList<QLayoutItem*> shown = controls();
        const int gap = spacing();
        const int right = rect.left() + rect.width();
        // The title's line: the title, then the controls beside it, level on one middle (a
        // button, with room for its glow around it, is taller than a drop-down field), their
        // band at the title's bottom.
        const QSize titleBox = titleSize(beside, sizes, rect.width());
        const int band = bandHeight(beside, sizes);
        const int lineHeight = std::max(titleBox.height(), band);
        title->setGeometry(QRect(QPoint(rect.left(), rect.top() + lineHeight - titleBox.height()), titleBox));
        int x = right - (beside > 0 ? rowWidth(sizes, 0, beside) : 0);
        const int bandTop = rect.top() + lineHeight - band;
        for (qsizetype i = 0; i < beside; ++i) {
            shown[i]->setGeometry(QRect(QPoint(x, bandTop + (band - sizes[i].height()) / 2), sizes[i]));
            x += sizes[i].width() + gap;
        }
        // The others under it, in lines as the width allows, each at the trailing edge and
        // level on its line's middle.
        const QList<QSize> rest = sizes.mid(beside);
        const QRect room(rect.left(), rect.top() + lineHeight + gap, rect.width(), 0);
        const QList<QPoint> points = FlowLayout::place(rest, room, gap);
        for (qsizetype first = 0; first < rest.size();) {
            qsizetype end = first;
            int height = 0;
            while (end < rest.size() && points[end].y() == points[first].y())
                height = std::max(height, rest[end++].height());
            const int shift = std::max(0, right - (points[end - 1].x() + rest[end - 1].width()));
            for (qsizetype i = first; i < end; ++i) {
                const QSize size(std::min(rest[i].width(), rect.width()), rest[i].height());
                shown[beside + i]->setGeometry(
                    QRect(QPoint(points[i].x() + shift, points[i].y() + (height - size.height()) / 2), size));
            }
            first = end;
        }
        return heightWith(beside, sizes, rect.width());
    }

    QList<QLayoutItem*> items_;
};

}  // namespace

ScreenHeader::ScreenHeader(SectionTitle* title, QWidget* parent)
    : QWidget(parent), title_(title), themed_(this, [this] { layout()->setSpacing(themed_.zi(10)); }) {
    // A subtitle beside the controls goes on a second line rather than lose its end.
    title_->setSubtitleWraps(true);
    auto* header = new ScreenHeaderLayout(this);
    header->setSpacing(themed_.zi(10));
    header->addWidget(title_);
}

void ScreenHeader::addControl(QWidget* control) { layout()->addWidget(control); }

bool ScreenHeader::controlsBelow() const {
    return static_cast<const ScreenHeaderLayout*>(layout())->below(contentsRect().width());
}
