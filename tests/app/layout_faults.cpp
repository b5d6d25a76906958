#include "layout_faults.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace LayoutFaults {

namespace {

// Half a pixel of rounding either way, and a little more for glyph positions.
constexpr double slack = 1.5;

QString pixels(const QRectF& rect) {
    return QStringLiteral("%1,%2 %3×%4")
        .arg(qRound(rect.x()))
        .arg(qRound(rect.y()))
        .arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

QString shortened(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.size() > 40 ? text.left(39) + QChar(0x2026) : text;
}

bool ours(const QWidget& widget) { return !QString::fromLatin1(widget.metaObject()->className()).startsWith('Q'); }

// ---- Texts drawn -------------------------------------------------------------------------

struct DrawnText {
    QString text;
    QRectF box;      // where the text's line lies, in the widget's pixels
    QRectF visible;  // the part of the widget the painter could draw into then
};

// A paint engine that draws nothing and notes every text with where it went and the clip
// around it.
class TextNotes : public QPaintEngine {
public:
    TextNotes() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        QPainter* p = painter();
        const QRectF line(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        const QTransform toDevice = p->combinedTransform();
        QRectF visible = area_;
        if (p->hasClipping()) visible &= toDevice.mapRect(p->clipBoundingRect());
        notes.push_back({item.text(), toDevice.mapRect(line), visible});
    }

    void setArea(const QRectF& area) { area_ = area; }
    std::vector<DrawnText> notes;

private:
    QRectF area_;
};

class TextNotesDevice : public QPaintDevice {
public:
    explicit TextNotesDevice(const QWidget& widget) : widget_(widget) {
        engine_.setArea(QRectF(QPointF(0, 0), widget.size()));
    }
    ~TextNotesDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<DrawnText>& notes() { return engine_.notes; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return widget_.width();
            case PdmHeight:
                return widget_.height();
            case PdmWidthMM:
                return widget_.widthMM();
            case PdmHeightMM:
                return widget_.heightMM();
            case PdmDpiX:
            case PdmPhysicalDpiX:
                return widget_.logicalDpiX();
            case PdmDpiY:
            case PdmPhysicalDpiY:
                return widget_.logicalDpiY();
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            case PdmNumColors:
                return INT_MAX;
            case PdmDepth:
                return 32;
        }
        return 0;
    }

private:
    const QWidget& widget_;
    mutable TextNotes engine_;
};

// ---- Texts shortened ---------------------------------------------------------------------

constexpr QChar ellipsis(0x2026);

// Whether a text drawn ending in "…" lost part of a number: the ellipsis comes right after a
// digit ("875/10…", "$1,2…"), or what is left has no letter at all ("$…", "12/…"). Words
// shortened after a whole number ("12 songs with…") lose no figure.
bool cutFigure(const QString& drawn) {
    if (!drawn.endsWith(ellipsis)) return false;
    const QString left = drawn.chopped(1).trimmed();
    if (left.isEmpty()) return false;
    if (left.back().isDigit()) return true;
    return std::none_of(left.begin(), left.end(), [](QChar c) { return c.isLetter(); });
}

// Whether a text drawn ending in "…" kept less than three characters: a column too narrow
// to say anything ("S…").
bool saysNothing(const QString& drawn) {
    return drawn.endsWith(ellipsis) && drawn.chopped(1).trimmed().size() < 3;
}

// The words a button says, as it was given them.
QString buttonLabel(const QWidget& widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    return button ? button->text() : QString();
}

void shortenedTexts(const QWidget& widget, const std::vector<DrawnText>& notes, QStringList& faults) {
    const QString label = buttonLabel(widget);
    for (const DrawnText& drawn : notes) {
        if (cutFigure(drawn.text))
            faults << describe(widget) + QStringLiteral(": the figure “") + shortened(drawn.text) +
                          QStringLiteral("” is shortened with …");
        // A button's words say what it does: shortened, they say something else.
        else if (!label.isEmpty() && drawn.text.endsWith(ellipsis) && !label.endsWith(ellipsis) &&
                 label.startsWith(drawn.text.chopped(1)))
            faults << describe(widget) + QStringLiteral(": its label is shortened to “") + shortened(drawn.text) +
                          QStringLiteral("”");
    }
}

// Fields the user types into scroll their text; rows are their views' to elide.
bool textIsScrolled(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QAbstractItemView*>(&widget);
}

// The texts `widget` draws, where and in what room.
std::vector<DrawnText> drawnTexts(QWidget& widget) {
    TextNotesDevice device(widget);
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return std::move(device.notes());
}

void cutTexts(QWidget& widget, QStringList& faults) {
    if (widget.width() <= 0 || widget.height() <= 0) return;
    if (textIsScrolled(widget)) {
        // A view's rows may shorten their words, never a figure.
        if (auto* view = qobject_cast<QAbstractItemView*>(&widget); view && view->viewport()->isVisible())
            for (const DrawnText& drawn : drawnTexts(*view->viewport())) {
                if (cutFigure(drawn.text))
                    faults << describe(widget) + QStringLiteral(": a row’s figure “") + shortened(drawn.text) +
                                  QStringLiteral("” is shortened with …");
                else if (saysNothing(drawn.text))
                    faults << describe(widget) + QStringLiteral(": a row’s words are shortened to “") + drawn.text +
                                  QStringLiteral("”");
            }
        return;
    }
    const std::vector<DrawnText> notes = drawnTexts(widget);
    shortenedTexts(widget, notes, faults);
    for (const DrawnText& drawn : notes) {
        if (drawn.text.trimmed().isEmpty()) continue;
        const QRectF room = drawn.visible.adjusted(-slack, -slack, slack, slack);
        if (room.contains(drawn.box)) continue;
        const bool across = drawn.box.left() < room.left() || drawn.box.right() > room.right();
        faults << describe(widget) + QStringLiteral(": its text “") + shortened(drawn.text) +
                      (across ? QStringLiteral("” is cut at the side")
                              : QStringLiteral("” is cut at the top or bottom")) +
                      QStringLiteral(" (drawn at ") + pixels(drawn.box) + QStringLiteral(", room ") +
                      pixels(drawn.visible) + QStringLiteral(")");
    }
}

// ---- Reach -------------------------------------------------------------------------------

bool isControl(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget) || qobject_cast<const QHeaderView*>(&widget)) return false;
    if (qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
        qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
        qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
        qobject_cast<const QPlainTextEdit*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget) ||
        qobject_cast<const QTabBar*>(&widget) || qobject_cast<const QProgressBar*>(&widget))
        return true;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    // The kit's painted controls: widgets of our own without widgets inside.
    return ours(widget) && widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Widgets whose insides are their own business (a view's rows, a box's buttons).
bool keepsItsInsides(const QWidget& widget) {
    return qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QTabBar*>(&widget) ||
           qobject_cast<const QScrollBar*>(&widget) || qobject_cast<const QMenu*>(&widget);
}

const QAbstractScrollArea* scrollAreaOfViewport(const QWidget& widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget ? area : nullptr;
}

bool scrollsPerRow(const QAbstractScrollArea& area) { return area.property("scrollsPerRow").toBool(); }

// How far up `row`, one of the rows in view of a list that scrolls per row, can move:
// each step down brings the next row to the top, so the row comes to the top when the
// steps left reach it; else the row the last step brings there is as far as it goes.
int rowSteppingShift(const QAbstractScrollArea& area, const QWidget& row) {
    const QScrollBar* v = area.verticalScrollBar();
    const int stepsLeft = area.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : v->maximum() - v->value();
    std::vector<int> tops;
    for (const QWidget* shown : area.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (shown->isVisible()) tops.push_back(shown->y());
    if (tops.empty() || stepsLeft <= 0) return 0;
    std::sort(tops.begin(), tops.end());
    const auto place = std::lower_bound(tops.begin(), tops.end(), row.y()) - tops.begin();
    return tops[size_t(std::min<qsizetype>(place, stepsLeft))] - tops.front();
}

// The part of a viewport's coordinates its scroll bars can bring into view, for its child
// `row` (in a list that scrolls per row, what the row can be brought to).
QRect scrollableExtent(const QAbstractScrollArea& area, const QWidget& row) {
    QRect extent = area.viewport()->rect();
    const QScrollBar* h = area.horizontalScrollBar();
    const QScrollBar* v = area.verticalScrollBar();
    if (area.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        extent.adjust(-h->value() + h->minimum(), 0, h->maximum() - h->value(), 0);
    if (scrollsPerRow(area))
        extent.translate(0, rowSteppingShift(area, row));
    else if (area.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        extent.adjust(0, -v->value() + v->minimum(), 0, v->maximum() - v->value());
    return extent;
}

bool inside(const QRect& outer, const QRect& inner) {
    return inner.left() >= outer.left() - 1 && inner.top() >= outer.top() - 1 && inner.right() <= outer.right() + 1 &&
           inner.bottom() <= outer.bottom() + 1;
}

void unreachable(QWidget& widget, QWidget& window, QStringList& faults) {
    QRect rect = widget.rect();
    const QWidget* child = &widget;
    for (const QWidget* parent = widget.parentWidget(); parent && child != &window;
         child = parent, parent = parent->parentWidget()) {
        rect.translate(child->pos());
        if (const QAbstractScrollArea* area = scrollAreaOfViewport(*parent)) {
            const QRect extent = scrollableExtent(*area, *child);
            if (!inside(extent, rect)) {
                faults << describe(widget) + QStringLiteral(" lies outside what ") + describe(*area) +
                              QStringLiteral(" scrolls into view (") + pixels(rect) + QStringLiteral(" in ") +
                              pixels(extent) + QStringLiteral(")");
                return;
            }
            // Scrolled into view, it shows in the viewport.
            const QRect shown = rect & parent->rect();
            rect = shown.isEmpty() ? QRect(parent->rect().topLeft(), rect.size().boundedTo(parent->size())) : shown;
        } else if (!inside(parent->rect(), rect)) {
            faults << describe(widget) + QStringLiteral(" is cut by ") + describe(*parent) + QStringLiteral(" (") +
                          pixels(rect) + QStringLiteral(" in ") + pixels(parent->rect()) + QStringLiteral(")");
            return;
        }
    }
}

// ---- Rows --------------------------------------------------------------------------------

void tooFewRows(QAbstractItemView& view, QStringList& faults) {
    if (qobject_cast<QHeaderView*>(&view) || !view.model()) return;
    if (const auto* list = qobject_cast<QListView*>(&view); list && list->flow() == QListView::LeftToRight) return;
    const int rows = view.model()->rowCount(view.rootIndex());
    if (rows == 0) return;
    int rowHeight = view.visualRect(view.model()->index(0, 0, view.rootIndex())).height();
    if (rowHeight <= 0) rowHeight = view.sizeHintForRow(0);
    if (rowHeight <= 0) return;
    // A list that scrolls by the pixel reaches all of a row taller than the view (an open
    // card): it needs room for two of its shorter rows.
    if (view.verticalScrollMode() == QAbstractItemView::ScrollPerPixel && rows > 1)
        if (const int second = view.visualRect(view.model()->index(1, 0, view.rootIndex())).height(); second > 0)
            rowHeight = std::min(rowHeight, second);
    const int wanted = std::min(rows, 2) * rowHeight;
    if (view.viewport()->height() + 1 >= wanted) return;
    faults << describe(view) + QStringLiteral(" shows ") + QString::number(view.viewport()->height()) +
                  QStringLiteral(" px of rows, less than ") + QString::number(std::min(rows, 2)) +
                  QStringLiteral(" of its ") + QString::number(rows) + QStringLiteral(" rows (") +
                  QString::number(rowHeight) + QStringLiteral(" px each)");
}

// ---- Room ----------------------------------------------------------------------------

void scrollsSideways(const QScrollArea& area, QStringList& faults) {
    // A strip that scrolls by arrows of its own shows no bar.
    const QScrollBar* bar = area.horizontalScrollBar();
    if (area.property("scrollsSideways").toBool() || !bar->isVisible() || bar->height() == 0) return;
    const int beyond = bar->maximum();
    if (beyond <= 0) return;
    faults << describe(area) + QStringLiteral(" scrolls sideways: what it holds is ") + QString::number(beyond) +
                  QStringLiteral(" px wider than its view (") + QString::number(area.viewport()->width()) +
                  QStringLiteral(" px)");
}

// The tool bar's own "»" button shows only when items did not fit beside each other.
void overflows(const QToolBar& bar, QStringList& faults) {
    const auto* more = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (!more || !more->isVisible()) return;
    QStringList hidden;
    for (QAction* action : bar.actions()) {
        const QWidget* item = bar.widgetForAction(action);
        if (item && !item->isVisible() && !action->isSeparator())
            hidden << (action->text().isEmpty() ? describe(*item) : action->text());
    }
    faults << describe(bar) + QStringLiteral(" puts ") + hidden.join(QStringLiteral(", ")) +
                  QStringLiteral(" behind its » button for want of room");
}

void look(QWidget& widget, QWidget& window, QStringList& faults) {
    if (!widget.isVisible()) return;
    if (&widget != &window) {
        if (isControl(widget)) unreachable(widget, window, faults);
        cutTexts(widget, faults);
        if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) tooFewRows(*view, faults);
        if (const auto* area = qobject_cast<const QScrollArea*>(&widget)) scrollsSideways(*area, faults);
        if (const auto* bar = qobject_cast<const QToolBar*>(&widget)) overflows(*bar, faults);
    }
    if (keepsItsInsides(widget)) return;
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) look(*child, window, faults);
}

}  // namespace

QString describe(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    if (text.isEmpty()) text = widget.accessibleName();
    if (!widget.objectName().isEmpty()) name += QLatin1Char(' ') + widget.objectName();
    if (!text.isEmpty()) name += QStringLiteral(" “") + shortened(text) + QStringLiteral("”");
    QStringList around;
    for (const QWidget* up = widget.parentWidget(); up && !up->isWindow() && around.size() < 3;
         up = up->parentWidget()) {
        const QString kind = QString::fromLatin1(up->metaObject()->className());
        if (ours(*up) && !around.contains(kind)) around << kind;
    }
    return around.isEmpty() ? name : name + QStringLiteral(" in ") + around.join(QStringLiteral(" in "));
}

QStringList shortenedTexts(QWidget& widget) {
    QStringList texts;
    for (const DrawnText& drawn : drawnTexts(widget))
        if (drawn.text.endsWith(ellipsis)) texts << drawn.text;
    return texts;
}

QStringList of(QWidget& window) {
    QStringList faults;
    look(window, window, faults);
    return faults;
}

}  // namespace LayoutFaults
