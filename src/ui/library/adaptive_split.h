#pragma once

#include <QWidget>
#include <functional>

#include "ui/kit/themed.h"

class QSplitter;

// The song table and the inspector pane: side by side (the user may move the divider)
// when the inspector's needed width plus 340 × zoom fits, else stacked, the table taking
// 42 % of the height (at least 150) above the inspector (at least 120), z8 apart.
class AdaptiveSplit : public QWidget {
    Q_OBJECT

public:
    // The least room the table keeps beside the inspector, at zoom 1.
    static constexpr double tableRoom = 340;

    // The width the inspector needs at a zoom to show its forms whole.
    using NeededWidth = std::function<double(double zoom)>;

    AdaptiveSplit(QWidget* table, QWidget* inspector, NeededWidth neededWidth, QWidget* parent = nullptr);

    // The inspector's width in the side-by-side layout.
    double inspectorWidth(double zoom) const;
    bool sideBySide(double available, double zoom) const;
    // The table's height in the stacked layout for a content height.
    static int stackedTableHeight(int height);

    bool isSideBySide() const { return sideBySide_; }
    QSplitter* splitter() const { return splitter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QWidget* table_;
    QWidget* inspector_;
    NeededWidth neededWidth_;
    QSplitter* splitter_;
    bool sideBySide_ = true;
    bool arranged_ = false;
    kit::Themed themed_;
};
