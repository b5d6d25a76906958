#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/kit/themed.h"

class AppShell;
class CatalogFigures;
class ZoomControl;

// The thin bar under the section screen: song, release and deal counts, the number of
// selected songs while the library is shown, when the catalogue was last backed up (its own
// backups only, CatalogBackups::lastBackupDate(); the temporary catalogue's say they last
// until it closes), and the zoom buttons (no backup item for a catalogue without a backup). Its text is 11
// pixels at every zoom. Redrawn when the figures, the selection, the section or the
// catalogue's backups change, and while shown on a slow timer (Timing::relativeTimes), so
// "Backed up 5 minutes ago" stays true.
class StatusBar : public QWidget {
    Q_OBJECT

public:
    StatusBar(AppShell& app, CatalogFigures& figures, QWidget* parent = nullptr);

    struct Item {
        QString symbol;
        QString text;
        bool accent = false;  // drawn in accent2
    };
    // The items left of the space, then the backup item, as drawn.
    const QList<Item>& leadingItems() const { return leading_; }
    const QList<Item>& trailingItems() const { return trailing_; }
    ZoomControl* zoomControl() const { return zoom_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void placeZoom();

    AppShell& app_;
    CatalogFigures& figures_;
    QList<Item> leading_, trailing_;
    ZoomControl* zoom_;
    QTimer clock_;
    kit::Themed themed_;
};
