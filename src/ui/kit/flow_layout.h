#pragma once

#include <QLayout>
#include <QList>

// Places its items side by side in order and starts a new line whenever the next item
// would cross the right edge, like words in a paragraph. Items keep their size hints
// (never shrunk or stretched); a line's items share its top edge (or its middle, with
// setCentredLines); the gap between
// neighbours equals the gap between lines. An item wider than the space is placed
// alone at the start of its line. Height follows the width (heightForWidth). After a
// flexible space (addStretch), the items stand at the right edge of their line instead.
class FlowLayout : public QLayout {
    Q_OBJECT

public:
    // `spacing` in logical pixels (callers pass a zoomed value).
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    // The measured size for an available width: the widest line's end including one
    // trailing gap (capped at `width`), and the bottom of the last line.
    static QSize measure(const QList<QSize>& items, int width, int spacing);
    // Top-left corners for items placed inside `bounds`; the items from `trailingFrom` on
    // are moved to the right edge of their lines (none when it is -1).
    static QList<QPoint> place(const QList<QSize>& items, const QRect& bounds, int spacing, int trailingFrom = -1);

    // A flexible space before the items added after it.
    void addStretch();

    void setFlowSpacing(int spacing);
    int flowSpacing() const { return spacing_; }
    // Items lower than their line stand on its middle instead of at its top.
    void setCentredLines(bool centred);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem*> items_;
    int spacing_;
    // The number of items before the flexible space; -1 without one.
    qsizetype stretchAt_ = -1;
    bool centred_ = false;
};
