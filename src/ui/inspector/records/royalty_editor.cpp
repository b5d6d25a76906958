/*
 * Builds the royalty-line editor on RecordSheet: a song picker, then rows of fields bound to the
 * working copy in record_, then the shared delete row. Each field writes its member as the user
 * types. Only the amount field re-checks whether Save is allowed.
 */
#include "ui/inspector/records/royalty_editor.h"

#include "model/vocab.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/inspector/records/song_picker.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

RoyaltyEditor::RoyaltyEditor(CatalogStore& store, Services& services, ToastSink& toasts, const RoyaltyEntry& entry,
                             QWidget* parent)
    : RecordSheet(store, services, toasts, entry, RecordKind::royalties,
                  {QStringLiteral("Add Income"), QStringLiteral("Edit Income"), QStringLiteral("Delete Line\u2026"),
                   QStringLiteral("Delete this income line?")},
                  parent),
      song_(new SongPicker(store, QStringLiteral("Song"), entry.songId, true)) {
    using namespace EditorFields;
    RoyaltyEntry& e = record_;
    // The lambda has the member function's name, so inside the constructor the member must be
    // reached as this->follow(), both here and at the end.
    const auto follow = [this] { this->follow(); };
    // The copy's songId follows every pick. followStore checks both this id and the one the sheet
    // opened with.
    connect(song_, &SongPicker::songIdEdited, this, [this](const QString& id) { record_.songId = id; });

    form()->add(song_);
    form()->add(
        new FormRow({picker(this, QStringLiteral("Source"), Vocab::royaltySources(), e.source),
                     text(this, QStringLiteral("Payer"), QStringLiteral("Distributor, PRO, The MLC\u2026"), e.payer)}));
    form()->add(new FormRow({day(this, QStringLiteral("Period start"), e.periodStart),
                             day(this, QStringLiteral("Period end"), e.periodEnd),
                             optionalDate(this, QStringLiteral("Received"), e.dateReceived)}));
    form()->add(
        new FormRow({number(this, QStringLiteral("Amount"), QStringLiteral("0.00"), e.amount, moneyRange, follow),
                     picker(this, QStringLiteral("Currency"), Vocab::currencies(), e.currency),
                     integer(this, QStringLiteral("Units / streams"), QStringLiteral("0"), e.units)}));
    form()->add(
        new FormRow({text(this, QStringLiteral("Territory"), QStringLiteral("Worldwide, US\u2026"), e.territory),
                     text(this, QStringLiteral("Statement reference"), QStringLiteral("Statement or invoice number"),
                          e.statementRef)}));
    form()->add(text(this, QStringLiteral("Notes"), QStringLiteral("Notes"), e.notes));
    // Must come after the fields so the button sits under them. It also runs followStore, which
    // picks the title and shows the row only when the catalogue holds the line.
    addDeleteRow();
    this->follow();
}

// Save needs a nonzero amount: 0 disables it, while 12.50 or -12.50 enables it.
void RoyaltyEditor::follow() { setCanSave(record_.amount != 0); }
