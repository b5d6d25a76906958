#include "ui/kit/form_parts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/paint.h"

// ---- GroupTitle ----------------------------------------------------------------------

GroupTitle::GroupTitle(const QString& text, QWidget* parent, double size, kit::Weight weight)
    : QWidget(parent), text_(text), size_(size), weight_(weight), themed_(this) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GroupTitle::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

QFont GroupTitle::font() const { return themed_.ui().font(size_, weight_); }

QSize GroupTitle::sizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 2, int(std::ceil(metrics.height())));
}

void GroupTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const QRectF textRect(0, 0, metrics.horizontalAdvance(text_) + 2, height());
    kit::paint::gradientText(p, textRect, text_, font(), themed_.theme().accentGradient(textRect));
}

// ---- FormRow and FormColumn ----------------------------------------------------------

namespace {

// The least width a field can be given without cutting it. Fields in a row ignore their
// width policy (so that a row never widens its form); their own minimum still counts.
int leastWidth(QLayoutItem* item) {
    if (const QWidget* field = item->widget()) return std::max(field->minimumSizeHint().width(), field->minimumWidth());
    return item->minimumSize().width();
}

// FormRow's placement: equal shares of the width, all fields on one line while each fits
// its share, otherwise as many lines as needed with fewer fields on each (the gap between
// lines equals the gap between fields). Height follows the width.
class EqualShareLayout : public QLayout {
public:
    EqualShareLayout(QWidget* parent, int fillers) : QLayout(parent), fillers_(fillers) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~EqualShareLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { items_ << item; }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return fillers_ > 0 ? Qt::Horizontal : Qt::Orientations(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        int width = 0, height = 0;
        const QList<QLayoutItem*> shown = shownItems();
        for (QLayoutItem* item : shown) {
            width += item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        return QSize(width + std::max<int>(0, int(shown.size()) - 1) * spacing(), height);
    }
    QSize minimumSize() const override {
        int height = 0;
        for (QLayoutItem* item : shownItems()) height = std::max(height, item->minimumSize().height());
        return QSize(0, height);
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    QList<QLayoutItem*> shownItems() const {
        QList<QLayoutItem*> shown;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty()) shown << item;
        return shown;
    }

    // Places the fields in `rect` (or only measures) and returns the height they take.
    int arrange(const QRect& rect, bool place) const {
        const QList<QLayoutItem*> shown = shownItems();
        if (shown.isEmpty()) return 0;
        const int gap = spacing();
        const auto shareFor = [&](int perLine) { return (rect.width() - (perLine - 1) * gap) / perLine; };
        int widest = 0;
        for (QLayoutItem* item : shown) widest = std::max(widest, leastWidth(item));
        int perLine = int(shown.size()) + fillers_;
        while (perLine > 1 && shareFor(perLine) < widest) --perLine;
        const int share = std::max(0, shareFor(perLine));
        int top = rect.top(), lineHeight = 0;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const int column = int(i % perLine);
            if (column == 0 && i > 0) {
                top += lineHeight + gap;
                lineHeight = 0;
            }
            QLayoutItem* item = shown[i];
            const int height = item->hasHeightForWidth() ? item->heightForWidth(share) : item->sizeHint().height();
            lineHeight = std::max(lineHeight, height);
            if (place) item->setGeometry(QRect(rect.left() + column * (share + gap), top, share, height));
        }
        return top + lineHeight - rect.top();
    }

    QList<QLayoutItem*> items_;
    int fillers_;
};

}  // namespace

FormRow::FormRow(const QList<QWidget*>& fields, QWidget* parent, int fillers, double spacing)
    : QWidget(parent), spacing_(spacing), themed_(this, [this] { layout()->setSpacing(themed_.zi(spacing_)); }) {
    auto* row = new EqualShareLayout(this, fillers);
    row->setSpacing(themed_.zi(spacing_));
    for (QWidget* field : fields) {
        field->setParent(this);
        field->setSizePolicy(QSizePolicy::Ignored, field->sizePolicy().verticalPolicy());
        row->addWidget(field);
    }
}

FormColumn::FormColumn(double spacing, QWidget* parent)
    : QWidget(parent), spacing_(spacing), themed_(this, [this] { applyMetrics(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(themed_.zi(spacing_));
    column->addStretch(1);
}

QBoxLayout* FormColumn::box() const { return static_cast<QBoxLayout*>(layout()); }

void FormColumn::add(QWidget* widget) {
    widget->setParent(this);
    box()->insertWidget(box()->count() - 1, widget);
}

void FormColumn::addSpace(double designPoints) {
    const int at = box()->count() - 1;
    box()->insertSpacing(at, themed_.zi(designPoints));
    spaces_ << std::pair{at, designPoints};
}

void FormColumn::applyMetrics() {
    box()->setSpacing(themed_.zi(spacing_));
    for (const auto& [at, points] : spaces_)
        if (QSpacerItem* spacer = box()->itemAt(at)->spacerItem())
            spacer->changeSize(0, themed_.zi(points), QSizePolicy::Minimum, QSizePolicy::Fixed);
    box()->invalidate();
}

// ---- PillButton ----------------------------------------------------------------------

PillButton::PillButton(const QString& text, Color color, QWidget* parent)
    : QAbstractButton(parent), color_(std::move(color)), themed_(this) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillButton::sizeHint() const {
    const QSizeF s = kit::paint::pillSize(text(), themed_.zoom());
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Theme& theme = themed_.theme();
    kit::paint::pill(p, QRectF(QPointF(0, 0), sizeHint()), text(), {color_(theme), false}, theme, themed_.zoom());
}

NoteLabel::NoteLabel(const QString& text, double size, QWidget* parent, kit::Weight weight, Color color)
    : QLabel(text, parent),
      size_(size),
      weight_(weight),
      color_(color ? std::move(color) : [](const Theme& t) { return t.text2; }),
      themed_(
          this, [this] { setFont(themed_.ui().font(size_, weight_)); },
          [this] { kit::setTextColor(this, color_(themed_.theme())); }) {
    setTextFormat(Qt::PlainText);
    setFont(themed_.ui().font(size_, weight_));
    kit::setTextColor(this, color_(themed_.theme()));
}

void NoteLabel::setColor(Color color) {
    color_ = std::move(color);
    kit::setTextColor(this, color_(themed_.theme()));
}
