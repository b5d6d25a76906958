#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "ui/kit/themed.h"

class GlassPanel;

// A widget that paints the shadows of the glass panels inside it, underneath all its
// children, from cached nine-slice pixmaps: shadows take no layout space and cost no
// graphics effect. Widgets between the host and a panel must not fill their background.
class PanelHost : public QWidget {
    Q_OBJECT

public:
    explicit PanelHost(QWidget* parent = nullptr);
    ~PanelHost() override;

    // Panels register themselves with their nearest host when shown.
    void addPanel(GlassPanel* panel);
    void removePanel(GlassPanel* panel);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the registered panels' shadows; subclasses call it after their own fill.
    void paintShadows(QPainter& painter);
    // Tells every glass panel inside that this widget is going, while it still is what it
    // says: the panels get hide events during the destruction of the base classes and must
    // not call back into a half-destroyed host. Each destructor of the chain calls it.
    void releasePanels();

private:
    // Where `panel`'s shadow may fall: the host, less what lies outside the views of the
    // scroll areas the panel is in.
    QRect shadowRoom(const GlassPanel& panel) const;

    std::vector<QPointer<GlassPanel>> panels_;
    kit::Themed themed_;
};

// The window background: the theme's gradient, two blurred lights and the wave band,
// drawn from a pixmap cached per theme, size and device pixel ratio. After a resize the
// old pixmap is stretched until the size has settled for 100 ms. Also hosts the glass
// panels' shadows and provides their blurred "material".
class BackgroundWidget : public PanelHost {
    Q_OBJECT

public:
    explicit BackgroundWidget(QWidget* parent = nullptr);
    ~BackgroundWidget() override;

    // The background blurred (made at 1/materialScale of the size), for glass panels;
    // covers this widget as it was last built. Null before the first paint.
    const QPixmap& material() const { return material_; }
    static constexpr int materialScale = 4;

signals:
    void materialChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QString cacheKey() const;

    QPixmap pixmap_;
    QPixmap material_;
    QString key_;
    QTimer settle_;
};

// A rounded translucent glass panel for any group of controls: the blurred background
// behind it, the theme's panel fill, a sheen on the upper half and a gradient border;
// its shadow (or glow) is painted by the nearest PanelHost. The corner radius is in
// design points (zoomed). Give it a layout for its content.
class GlassPanel : public QWidget {
    Q_OBJECT

public:
    explicit GlassPanel(QWidget* parent = nullptr, double cornerRadius = 16, bool glow = false);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double designPoints);
    bool glow() const { return glow_; }
    void setGlow(bool glow);
    // The radius at the current zoom, in logical pixels.
    double radiusPx() const { return themed_.z(cornerRadius_); }
    // Forgets `widget` as host or background: it is being destroyed.
    void release(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void attach();
    void hostUpdate();
    // Repaints the host under the panel and its shadow at `rect` (in the parent's coordinates).
    void hostUpdate(const QRect& rect);

    double cornerRadius_;
    bool glow_;
    QPointer<PanelHost> host_;
    QPointer<BackgroundWidget> background_;
    kit::Themed themed_;
};
