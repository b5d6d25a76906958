#pragma once

#include "model/royalty_entry.h"
#include "ui/inspector/records/record_sheet.h"

class SongPicker;

// The sheet that adds, changes or deletes one royalty statement line: the song (or
// none, "Unassigned"), source and payer, the statement period and the date received,
// amount with currency and units, territory, statement reference and notes. It edits a
// copy; Save is allowed while the amount is not 0 (a negative correction can be saved)
// and stores the copy and closes. "Delete Line…" shows for a line the catalogue holds
// and deletes it after a confirmation. A write the catalogue refuses keeps the sheet
// open with everything typed. Title and delete button follow the catalogue while the
// sheet is open ("Add Income" / "Edit Income").
class RoyaltyEditor : public RecordSheet<RoyaltyEntry> {
    Q_OBJECT

public:
    RoyaltyEditor(CatalogStore& store, Services& services, ToastSink& toasts, const RoyaltyEntry& entry,
                  QWidget* parent = nullptr);

    const RoyaltyEntry& entry() const { return record_; }
    SongPicker* songPicker() const { return song_; }

private:
    void follow();

    SongPicker* song_;
};
