#pragma once

#include <QCoreApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "store/catalog_store.h"
#include "support/app_fixture.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/sync/sync_board_screen.h"
#include "ui/sync/sync_column.h"

// The sync board over a catalogue of one song, with the inspector's deal cards, and helpers
// that add deals and send the events a user makes to the board's columns.
class SyncBoardTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        RecordTabsUI::install(app());
        Song song;
        song.title = "Neon Skyline";
        store().save(song);
        songId = song.id;
    }
    std::unique_ptr<SyncBoardScreen> open() {
        auto board = std::make_unique<SyncBoardScreen>(app());
        board->resize(1300, 900);
        board->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        return board;
    }
    SyncDeal addDeal(const QString& stage, double fee = 100, const QString& project = "Night Shift") {
        SyncDeal deal;
        deal.songId = songId;
        deal.stage = stage;
        deal.fee = fee;
        deal.project = project;
        store().save(deal);
        return deal;
    }
    const SyncDeal& stored(const QString& id) {
        for (const SyncDeal& deal : store().syncDeals())
            if (deal.id == id) return deal;
        throw std::runtime_error("no such deal");
    }
    // A drop of `text` on a column, as the drag-and-drop layer delivers it.
    static void drop(SyncColumn* column, const QString& text) {
        QMimeData mime;
        mime.setText(text);
        const QPointF at(column->width() / 2.0, column->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(column, &enter);
        QDropEvent dropped(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(column, &dropped);
    }
    // A click on a row of a column's list, as the pointer delivers it.
    static void clickRow(SyncColumn* column, int row) {
        SyncCardList* list = column->list();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static QStringList ids(SyncColumn* column) {
        QStringList out;
        for (int row = 0; row < column->cardCount(); ++row) out << column->cards()->card(row).deal.id;
        return out;
    }
    static QStringList texts(QMenu* menu) {
        QStringList out;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) out << action->text();
        return out;
    }

    QString songId;
};
