#pragma once

#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include "model/sync_deal.h"
#include "ui/kit/theme.h"
#include "ui/kit/themed.h"

class CatalogReader;
class QPainter;

// The card of one sync deal as a stateless painter, so a list of cards (the sync board's
// columns) can draw them from a delegate without a widget per card. The card shows the
// project (two lines at most) over the licensee, the compact fee in the accent gradient,
// an optional song line, the pills of media, "MFN" and "Exclusive", and the terms
// (territory · term · rights). It never shows the stage, usage, contact, notes or dates.
namespace DealCardPaint {

struct Content {
    SyncDeal deal;
    QString songLine;  // empty: no song line
};

// The content of a card; with `showSong`, the song line of the deal's song when the
// catalogue has it.
Content content(const SyncDeal& deal, bool showSong, const CatalogReader& catalog);

// How far hover glow and growth reach beyond the card, on every side.
double outset(double zoom);
// The card's height at a width (the card itself, without the outset).
double height(const Content& content, double width, double zoom);
// Draws the card in `card`; `hover` 0 (resting) to 1 (pointer over it) brightens the
// fill and outline, shows the glow and grows the card by 1.5 % about its centre.
void paint(QPainter& p, const QRectF& card, const Content& content, double hover, const Theme& theme, double zoom);

// The project in at most two lines, the last elided (for tests and the painter).
QStringList projectLines(const SyncDeal& deal, double width, double zoom);

}  // namespace DealCardPaint

// One deal card as a widget: it brightens and grows while the pointer is over it
// (animated over 0.15 s) and reports a click anywhere inside its rectangle, padding
// included. The card itself changes nothing; the caller decides what a click does.
class DealCard : public QWidget {
    Q_OBJECT

public:
    DealCard(const SyncDeal& deal, bool showSong, const CatalogReader& catalog, QWidget* parent = nullptr);

    const SyncDeal& deal() const { return content_.deal; }
    const DealCardPaint::Content& content() const { return content_; }
    double hover() const { return hover_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked(const SyncDeal& deal);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void hoverTo(double target);

    DealCardPaint::Content content_;
    double hover_ = 0;
    bool pressed_ = false;
    QVariantAnimation animation_;
    kit::Themed themed_;
};
