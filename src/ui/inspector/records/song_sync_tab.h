#pragma once

#include <QPointer>

#include "model/sync_deal.h"
#include "ui/inspector/records/deal_editor.h"
#include "ui/kit/form_parts.h"

class AppContext;
class DealCard;
class NeonButton;

// The inspector's "Sync" tab for one song: the heading with "Open Pipeline" (shows the
// sync pipeline screen) and "New Deal", and the song's deals as cards in the
// catalogue's order (or a note that there are none); a click on a card opens the deal
// editor. No count or total is shown. Follows every change of the song's deals.
class SongSyncTab : public FormColumn {
    Q_OBJECT

public:
    SongSyncTab(AppContext& app, const QString& songId, QWidget* parent = nullptr);

    NeonButton* newDealButton() const { return newDeal_; }
    NeonButton* pipelineButton() const { return pipeline_; }
    NoteLabel* emptyNote() const { return empty_; }
    QList<DealCard*> cards() const;
    DealEditor* editor() const { return editor_; }

    // The unsaved deal "New Deal" starts from: this song, pitched now, the reporting currency.
    SyncDeal newDeal() const;
    // Opens the deal editor over a copy of the deal.
    DealEditor* edit(const SyncDeal& deal);

private:
    void refresh();
    void applyMetrics();

    AppContext& app_;
    QString songId_;
    NeonButton* pipeline_;
    NeonButton* newDeal_;
    NoteLabel* empty_;
    QWidget* list_;
    QPointer<DealEditor> editor_;
    kit::Themed themed_;
};
