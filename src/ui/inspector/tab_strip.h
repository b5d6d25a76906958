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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    DetailTab tab_;
    bool selected_ = false;
    kit::Themed themed_;
};

// The inspector's nine tabs in a row that scrolls sideways when narrow (no scroll bar).
// Pressing a tab makes it the inspector's tab at once, without a transition.
class TabStrip : public QScrollArea {
    Q_OBJECT

public:
    explicit TabStrip(InspectorTabState& tabs, QWidget* parent = nullptr);

    const QList<TabButton*>& buttons() const { return buttons_; }
    TabButton* button(DetailTab tab) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void follow();
    void applyMetrics();

    InspectorTabState& tabs_;
    QWidget* row_;
    QList<TabButton*> buttons_;
    kit::Themed themed_;
};
