#pragma once

#include "model/sync_deal.h"
#include "ui/inspector/records/record_sheet.h"

class QCheckBox;
class SongPicker;

// The sheet that creates, edits and deletes one sync deal: the song, licensee and
// project, media, stage and rights, usage, territory and term, fee with currency and the
// MFN and exclusive terms, the pitch, licence and payment dates, contact and notes. It
// edits a copy and changes nothing else on its own (choosing a stage sets no date).
// Save is allowed once a song is chosen and a licensee or a project is typed (blanks
// count as text); it stores the copy (stamped now) and closes. "Delete Deal…" shows
// for a deal the catalogue holds and deletes it after a confirmation. A write the
// catalogue refuses keeps the sheet open with everything typed. Title and delete
// button follow the catalogue while the sheet is open ("New Sync Deal" / "Edit Sync
// Deal").
class DealEditor : public RecordSheet<SyncDeal> {
    Q_OBJECT

public:
    DealEditor(CatalogStore& store, Services& services, ToastSink& toasts, const SyncDeal& deal,
               QWidget* parent = nullptr);

    const SyncDeal& deal() const { return record_; }
    SongPicker* songPicker() const { return song_; }
    QCheckBox* mfnBox() const { return mfn_; }
    QCheckBox* exclusiveBox() const { return exclusive_; }

private:
    void follow();

    SongPicker* song_;
    QCheckBox* mfn_;
    QCheckBox* exclusive_;
};
