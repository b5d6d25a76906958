#pragma once

#include <QWidget>

#include "ui/kit/panels.h"
#include "ui/kit/themed.h"

class AppShell;
class CatalogFigures;
class HealthRing;
class QAbstractButton;
class QLabel;
class QListView;
class QVBoxLayout;
class SidebarModel;

// The product's mark and name at the top of the sidebar: a dark rounded tile with a
// small waveform, "Cadenzo" in the accent gradient and the maker under it.
class LogoHeader : public QWidget {
    Q_OBJECT

public:
    explicit LogoHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF makerRect(double width) const;
    QFont makerFont(double width) const;

    kit::Themed themed_;
};

// The glass card at the foot of the sidebar: the catalogue's health ring and verdict
// (opens "Catalog Health"; no score until the first health pass is in) and the lifetime
// earnings (opens "Royalties").
class SidebarFooter : public GlassPanel {
    Q_OBJECT

public:
    SidebarFooter(AppShell& app, CatalogFigures& figures, QWidget* parent = nullptr);

    // "Looking sharp" from 85, "A few gaps to fill" from 60, "Needs attention" below.
    static QString verdict(int score);

    QAbstractButton* healthButton() const { return health_; }
    QAbstractButton* earningsButton() const { return earnings_; }
    QString verdictText() const;  // empty while the score is not known
    QString lifetimeText() const;
    const HealthRing* ring() const { return ring_; }

private:
    void refresh();
    void applyMetrics();
    void applyTheme();

    AppShell& app_;
    CatalogFigures& figures_;
    QAbstractButton* health_;
    QAbstractButton* earnings_;
    HealthRing* ring_;
    QLabel* healthTitle_;
    QLabel* verdict_;
    QWidget* dollar_;
    QLabel* lifetimeLabel_;
    QLabel* lifetime_;
    kit::Themed themed_;
};

// The left column of the main window: the logo header, the eight sections with their
// count badges, and the footer card. Choosing a row sets AppState::section; a click
// beside the rows keeps the current section. Its widths follow the zoom (see
// minimumWidthAt() and kin); the main window's splitter applies them.
class Sidebar : public PanelHost {
    Q_OBJECT

public:
    Sidebar(AppShell& app, CatalogFigures& figures, QWidget* parent = nullptr);

    // The column's widths at a zoom: minimum max(z190, 210) capped at 470, ideal z240,
    // maximum max(z360, 360).
    static int minimumWidthAt(double zoom);
    static int idealWidthAt(double zoom);
    static int maximumWidthAt(double zoom);
    // The width the window gives the column: the ideal, narrowed (down to the minimum) in a
    // window that would leave the sections' screens less than screenRoomAt(zoom). Every screen
    // fits in that room, so none takes width from the sidebar: it keeps one width from
    // section to section.
    static int widthIn(double zoom, int windowWidth);
    // z450: the width every section's screen fits in.
    static int screenRoomAt(double zoom);

    QListView* list() const { return list_; }
    SidebarModel* model() const { return model_; }
    SidebarFooter* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followSection();
    void applyMetrics();

    AppShell& app_;
    LogoHeader* header_;
    QVBoxLayout* headerInset_;
    QListView* list_;
    SidebarModel* model_;
    SidebarFooter* footer_;
    QVBoxLayout* footerInset_;
    kit::Themed themed_;
};
