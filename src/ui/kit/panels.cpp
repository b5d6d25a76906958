#include "ui/kit/panels.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>

#include "ui/kit/blur.h"
#include "ui/kit/paint.h"

// ---- PanelHost -----------------------------------------------------------------------

PanelHost::PanelHost(QWidget* parent) : QWidget(parent), themed_(this) {}

PanelHost::~PanelHost() { releasePanels(); }

void PanelHost::releasePanels() {
    // Every panel below, not only the registered ones: a panel inside a nested host still
    // takes its material from the background.
    for (GlassPanel* panel : findChildren<GlassPanel*>()) panel->release(this);
    panels_.clear();
}

void PanelHost::addPanel(GlassPanel* panel) {
    for (const auto& p : panels_)
        if (p == panel) return;
    panels_.emplace_back(panel);  // the panel repaints where its shadow falls
}

void PanelHost::removePanel(GlassPanel* panel) {
    std::erase_if(panels_, [panel](const QPointer<GlassPanel>& p) { return !p || p == panel; });
    update();
}

void PanelHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintShadows(painter);
}

void PanelHost::paintShadows(QPainter& painter) {
    std::erase_if(panels_, [](const QPointer<GlassPanel>& p) { return !p; });
    const Theme& theme = themed_.theme();
    for (const auto& panel : panels_) {
        if (!panel->isVisibleTo(this)) continue;
        const QRectF rect(panel->mapTo(this, QPoint(0, 0)), panel->size());
        painter.save();
        painter.setClipRect(shadowRoom(*panel));
        kit::paint::glassShadow(painter, rect, panel->radiusPx(), panel->glow(), theme);
        painter.restore();
    }
}

QRect PanelHost::shadowRoom(const GlassPanel& panel) const {
    // A panel scrolled partly out of view casts its shadow only where its scroll area shows
    // it, not over what stands beside the area (a screen's header above a scrolled list).
    QRect room = rect();
    for (const QWidget* w = panel.parentWidget(); w && w != this; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            area && area->viewport() == w)
            room &= QRect(w->mapTo(this, QPoint(0, 0)), w->size());
    return room;
}

// ---- BackgroundWidget ----------------------------------------------------------------

BackgroundWidget::BackgroundWidget(QWidget* parent) : PanelHost(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    settle_.setSingleShot(true);
    settle_.setInterval(100);
    connect(&settle_, &QTimer::timeout, this, [this] {
        rebuild();
        update();
    });
    connect(&UIState::shared(), &UIState::themeChanged, this, [this] {
        rebuild();
        update();
    });
}

BackgroundWidget::~BackgroundWidget() { releasePanels(); }

QString BackgroundWidget::cacheKey() const {
    return UIState::shared().themeID() + QLatin1Char('|') + QString::number(width()) + QLatin1Char('x') +
           QString::number(height()) + QLatin1Char('@') + QString::number(devicePixelRatioF());
}

void BackgroundWidget::rebuild() {
    const QString key = cacheKey();
    if (key == key_ && !pixmap_.isNull()) return;
    const double dpr = devicePixelRatioF();
    QImage image(std::max(1, int(width() * dpr)), std::max(1, int(height() * dpr)), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    {
        QPainter p(&image);
        kit::paint::background(p, size(), UIState::shared().theme());
    }
    // The material: the background painted again at a quarter of the size (cheaper
    // than scaling the full picture down), blurred, stretched back when drawn.
    QImage small(std::max(1, image.width() / materialScale), std::max(1, image.height() / materialScale),
                 QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&small);
        p.scale(double(small.width()) / std::max(1, width()), double(small.height()) / std::max(1, height()));
        kit::paint::background(p, size(), UIState::shared().theme());
    }
    kit::blur::boxBlur(small, 12);
    pixmap_ = QPixmap::fromImage(image);
    // Stretched to full size once here, so every panel paint is a plain copy.
    material_ = QPixmap::fromImage(small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    key_ = key;
    emit materialChanged();
}

void BackgroundWidget::paintEvent(QPaintEvent* event) {
    if (pixmap_.isNull()) rebuild();
    QPainter painter(this);
    if (key_ == cacheKey())
        painter.drawPixmap(event->rect(), pixmap_,
                           QRectF(QPointF(event->rect().topLeft()) * devicePixelRatioF(),
                                  QSizeF(event->rect().size()) * devicePixelRatioF()));
    else
        painter.drawPixmap(rect(), pixmap_);  // stretched until the size settles
    paintShadows(painter);
}

void BackgroundWidget::resizeEvent(QResizeEvent* event) {
    PanelHost::resizeEvent(event);
    if (pixmap_.isNull()) return;
    settle_.start();
}

// ---- GlassPanel ----------------------------------------------------------------------

GlassPanel::GlassPanel(QWidget* parent, double cornerRadius, bool glow)
    : QWidget(parent), cornerRadius_(cornerRadius), glow_(glow), themed_(this) {
    connect(&UIState::shared(), &UIState::zoomChanged, this, [this] { hostUpdate(); });
}

void GlassPanel::setCornerRadius(double designPoints) {
    cornerRadius_ = designPoints;
    update();
    hostUpdate();
}

void GlassPanel::setGlow(bool glow) {
    glow_ = glow;
    hostUpdate();
}

void GlassPanel::attach() {
    PanelHost* host = nullptr;
    BackgroundWidget* background = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (!host) host = qobject_cast<PanelHost*>(w);
        if (!background) background = qobject_cast<BackgroundWidget*>(w);
    }
    if (host_ != host) {
        if (host_) host_->removePanel(this);
        host_ = host;
        if (host_) host_->addPanel(this);
    }
    if (background_ != background) {
        if (background_) disconnect(background_, nullptr, this, nullptr);
        background_ = background;
        if (background_) connect(background_, &BackgroundWidget::materialChanged, this, [this] { update(); });
    }
}

void GlassPanel::release(const QWidget* widget) {
    // Compared as widgets: the pointers are not turned into their own classes here.
    if (host_.get() == widget) host_.clear();
    if (background_.get() == widget) {
        disconnect(background_, nullptr, this, nullptr);
        background_.clear();
    }
}

void GlassPanel::hostUpdate() {
    if (host_) host_->update();
}

void GlassPanel::hostUpdate(const QRect& rect) {
    QWidget* parent = parentWidget();
    if (!host_ || !parent) return;
    const QRectF inHost(parent->mapTo(host_, rect.topLeft()), rect.size());
    host_->update(inHost.marginsAdded(kit::paint::glassShadowReach(glow_)).toAlignedRect().adjusted(-1, -1, 1, 1));
}

bool GlassPanel::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::ParentChange:
            attach();
            hostUpdate(geometry());
            break;
        // Only the shadow's old and new places need painting again, not the whole host.
        case QEvent::Move:
            hostUpdate(QRect(static_cast<QMoveEvent*>(event)->oldPos(), size()));
            hostUpdate(geometry());
            break;
        case QEvent::Resize:
            hostUpdate(QRect(pos(), static_cast<QResizeEvent*>(event)->oldSize()));
            hostUpdate(geometry());
            break;
        case QEvent::Hide:
            hostUpdate(geometry());
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void GlassPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double radius = radiusPx();
    if (background_ && !background_->material().isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(r, radius, radius);
        p.save();
        p.setClipPath(clip);
        // The material covers the whole background as it was last built; while a resize
        // settles the background is stretched, and so is the material.
        const QPointF origin = mapTo(background_, QPoint(0, 0));
        const QPixmap& material = background_->material();
        const double sx = material.width() / std::max(1.0, double(background_->width()));
        const double sy = material.height() / std::max(1.0, double(background_->height()));
        const QRectF source(origin.x() * sx, origin.y() * sy, r.width() * sx, r.height() * sy);
        p.drawPixmap(r, material, source);
        p.restore();
    }
    kit::paint::glass(p, r, radius, themed_.theme());
}
