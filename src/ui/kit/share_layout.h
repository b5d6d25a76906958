#pragma once

#include <QLayout>
#include <QList>

// Items side by side sharing the width equally, on as many lines as they need: all on one
// line while every share is as wide as the widest item needs, else fewer on each line. The
// gap between lines equals the gap between items (spacing()); height follows the width.
class ShareLayout : public QLayout {
    Q_OBJECT

public:
    enum class Kind {
        // Form fields: a field needs its minimum width, and a line takes one field fewer at
        // a time; each field is as high as it asks, at the top of its line. The row asks for
        // no width of its own, so it never widens its form; `fillers` empty slots keep the
        // fields as wide as in a fuller row.
        fields,
        // Stat tiles: a tile needs its size hint's width (room for all it shows), and the
        // lines are kept even (four tiles go four, two and two, then one a line); every tile
        // is as high as its line. The row is never narrower than the widest tile's minimum.
        tiles,
    };

    ShareLayout(QWidget* parent, Kind kind, int fillers = 0);
    ~ShareLayout() override;

    // How many items a line holds at `width`.
    int perLine(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> shownItems() const;
    int neededWidth(QLayoutItem* item) const;
    // Places the items in `rect` (or only measures) and returns the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    Kind kind_;
    int fillers_;
};
