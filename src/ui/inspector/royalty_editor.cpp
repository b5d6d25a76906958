/*
 * Builds the sheet for one royalty line. The form fields are given the members of the entry_ copy,
 * and the song picker writes its choice straight into entry_.songId. Save is enabled only while
 * the amount is not 0. Saving and deleting both go through RecordWrite and close the sheet only
 * when the write succeeds. followStore() checks whether the line is stored, at start and on every
 * store change that touches royalties, and sets the title and the delete row from the result.
 */
#include "ui/inspector/royalty_editor.h"

#include <QHBoxLayout>

#include "app/services.h"
#include "model/vocab.h"
#include "store/store_change.h"
#include "ui/inspector/record_parts.h"
#include "ui/inspector/record_write.h"
#include "ui/inspector/song_picker.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/library/inspector_form.h"

RoyaltyEditor::RoyaltyEditor(CatalogStore& store, Services& services, const RoyaltyEntry& entry, QWidget* parent)
    : EditorSheet(QStringLiteral("Add Income"), parent),
      store_(store),
      services_(services),
      entry_(entry),
      openedSongId_(entry.songId),
      song_(new SongPicker(store, QStringLiteral("Song"), entry.songId, true)),
      delete_(new NeonButton(QStringLiteral("Delete Line\u2026"), nullptr, false)) {
    // The sheet deletes itself when closed, so a QPointer that holds it turns null afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    using namespace EditorFields;
    RoyaltyEntry& e = entry_;
    const auto follow = [this] { this->follow(); };
    connect(song_, &SongPicker::songIdEdited, this, [this](const QString& id) { entry_.songId = id; });
    delete_->setSymbol(QStringLiteral("trash"));
    auto* deleteRow = new QWidget;
    auto* deleteBox = new QHBoxLayout(deleteRow);
    deleteBox->setContentsMargins(0, 0, 0, 0);
    deleteBox->addWidget(delete_);
    deleteBox->addStretch(1);

    form()->add(song_);
    form()->add(
        new FormRow({picker(this, QStringLiteral("Source"), Vocab::royaltySources(), e.source),
                     text(this, QStringLiteral("Payer"), QStringLiteral("Distributor, PRO, The MLC\u2026"), e.payer)}));
    form()->add(new FormRow({day(this, QStringLiteral("Period start"), e.periodStart),
                             day(this, QStringLiteral("Period end"), e.periodEnd),
                             optionalDate(this, QStringLiteral("Received"), e.dateReceived)}));
    // The Amount field is the only one given the follow callback, so only amount edits re-check
    // whether Save is allowed.
    form()->add(
        new FormRow({number(this, QStringLiteral("Amount"), QStringLiteral("0.00"), e.amount, moneyRange, follow),
                     picker(this, QStringLiteral("Currency"), Vocab::currencies(), e.currency),
                     integer(this, QStringLiteral("Units / streams"), QStringLiteral("0"), e.units)}));
    form()->add(
        new FormRow({text(this, QStringLiteral("Territory"), QStringLiteral("Worldwide, US\u2026"), e.territory),
                     text(this, QStringLiteral("Statement reference"), QStringLiteral("Statement or invoice number"),
                          e.statementRef)}));
    form()->add(text(this, QStringLiteral("Notes"), QStringLiteral("Notes"), e.notes));
    form()->add(deleteRow);

    connect(delete_, &QAbstractButton::clicked, this, &RoyaltyEditor::requestDelete);
    connect(this, &EditorSheet::saveRequested, this, [this] {
        // If the store refuses the write, the sheet stays open with every value still in entry_.
        if (RecordWrite::save(store_, entry_)) dismiss(true);
    });
    connect(this, &EditorSheet::cancelRequested, this, [this] { dismiss(false); });
    connect(&store_, &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (change.touches(RecordKind::royalties)) followStore();
    });
    followStore();
    this->follow();
}

void RoyaltyEditor::follow() { setCanSave(entry_.amount != 0); }

void RoyaltyEditor::followStore() {
    // The lookup passes both the song the line had when the sheet opened and the song chosen now,
    // so the line still counts as stored after the picker changes its song.
    exists_ = RecordWrite::stored<RoyaltyEntry>(store_, entry_.id, {openedSongId_, entry_.songId});
    setTitle(exists_ ? QStringLiteral("Edit Income") : QStringLiteral("Add Income"));
    // The delete button's parent is the whole delete row, so hiding the parent removes the row
    // from the form.
    delete_->parentWidget()->setVisible(exists_);
}

void RoyaltyEditor::requestDelete() {
    Alert alert;
    alert.message = QStringLiteral("Delete this income line?");
    alert.acceptText = QStringLiteral("Delete");
    alert.destructive = true;
    // Declining the confirmation leaves the sheet open and the line untouched.
    if (!services_.confirm(alert)) return;
    if (RecordWrite::remove(store_, entry_)) dismiss(true);
}
