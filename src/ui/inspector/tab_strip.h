#pragma once

#include <QAbstractButton>
#include <QList>
#include <QScrollArea>

#include "model/detail_tab.h"
#include "ui/kit/themed.h"

class InspectorTabState;

// One tab of the strip: symbol and title on a capsule, the accent gradient with a glow
// when selected, a faint capsule otherwise.
class TabButton : public QAbstractButton {
    Q_OBJECT

public:
    TabButton(DetailTab tab, QWidget* parent = nullptr);

    DetailTab tab() const { return tab_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    // The keyboard focus ring, drawn while the strip has focus and this tab is chosen.
    void setFocusRing(bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    DetailTab tab_;
    bool selected_ = false;
    bool focusRing_ = false;
    kit::Themed themed_;
};

// A chevron at one end of the strip: pressing it brings the next tab hidden beyond
// that end into view.
class StripArrow : public QAbstractButton {
    Q_OBJECT

public:
    StripArrow(Qt::ArrowType direction, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::ArrowType direction_;
    kit::Themed themed_;
};

// The inspector's nine tabs in a row that scrolls sideways when narrow (no scroll bar).
// Pressing a tab makes it the inspector's tab at once, without a transition. When the
// row is wider than the strip, chevrons at both ends bring hidden tabs into view, and
// the wheel (either direction) scrolls the row. With focus, Left and Right choose the
// neighbouring tab, Home and End the first and the last.
class TabStrip : public QScrollArea {
    Q_OBJECT

public:
    explicit TabStrip(InspectorTabState& tabs, QWidget* parent = nullptr);

    const QList<TabButton*>& buttons() const { return buttons_; }
    TabButton* button(DetailTab tab) const;

    StripArrow* backArrow() const { return back_; }
    StripArrow* forwardArrow() const { return forward_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void follow();
    void applyMetrics();
    // Shows the chevrons while the row overflows and places them at the ends.
    void placeArrows();
    // Scrolls the first tab partly hidden beyond one end fully into view.
    void reveal(int direction);
    void showFocusRing();

    InspectorTabState& tabs_;
    QWidget* row_;
    QList<TabButton*> buttons_;
    StripArrow* back_;
    StripArrow* forward_;
    kit::Themed themed_;
};
