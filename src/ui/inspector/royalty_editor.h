#pragma once

#include "model/royalty_entry.h"
#include "ui/library/editor_sheet.h"

class CatalogStore;
class NeonButton;
class Services;
class SongPicker;

// The sheet that adds, changes or deletes one royalty statement line: the song (or
// none, "Unassigned"), source and payer, the statement period and the date received,
// amount with currency and units, territory, statement reference and notes. It edits a
// copy; Save is allowed while the amount is not 0 (a negative correction can be saved)
// and stores the copy and closes. "Delete Line…" shows for a line the catalogue holds
// and deletes it after a confirmation. A write the catalogue refuses keeps the sheet
// open with everything typed. Title and delete button follow the catalogue while the
// sheet is open ("Add Income" / "Edit Income").
class RoyaltyEditor : public EditorSheet {
    Q_OBJECT

public:
    RoyaltyEditor(CatalogStore& store, Services& services, const RoyaltyEntry& entry, QWidget* parent = nullptr);

    const RoyaltyEntry& entry() const { return entry_; }
    bool exists() const { return exists_; }
    SongPicker* songPicker() const { return song_; }
    NeonButton* deleteButton() const { return delete_; }

    // Asks "Delete this income line?" and deletes the line when confirmed.
    void requestDelete();

private:
    void follow();
    void followStore();

    CatalogStore& store_;
    Services& services_;
    RoyaltyEntry entry_;
    bool exists_ = false;
    QString openedSongId_;  // the song the record belonged to when the sheet opened
    SongPicker* song_;
    NeonButton* delete_;
};
