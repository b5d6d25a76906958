/*
 * Builds the sync deal sheet on RecordSheet<SyncDeal>, which holds the edited copy in record_ and
 * supplies the form, saving and the delete row. Each field writes straight into that copy.
 * follow() decides whether Save is allowed; it runs when the song, licensee or project changes and
 * once at the end of construction.
 */
#include "ui/inspector/records/deal_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "model/vocab.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/inspector/records/song_picker.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

DealEditor::DealEditor(CatalogStore& store, Services& services, ToastSink& toasts, const SyncDeal& deal,
                       QWidget* parent)
    : RecordSheet(store, services, toasts, deal, RecordKind::syncDeals,
                  {QStringLiteral("New Sync Deal"), QStringLiteral("Edit Sync Deal"),
                   QStringLiteral("Delete Deal\u2026"), QStringLiteral("Delete this deal?")},
                  parent),
      song_(new SongPicker(store, QStringLiteral("Song"), deal.songId, false)),
      mfn_(new QCheckBox(QStringLiteral("MFN"))),
      exclusive_(new QCheckBox(QStringLiteral("Exclusive"))) {
    using namespace EditorFields;
    // The recheck handed to the licensee and project fields, the only text fields that affect
    // whether Save is allowed.
    const auto follow = [this] { this->follow(); };
    // Fields are given members of the copy through this alias, so their edits land in record_.
    SyncDeal& d = record_;

    // The picker reports a new song id; it is written to the copy first, then Save is rechecked.
    connect(song_, &SongPicker::songIdEdited, this, [this](const QString& id) {
        record_.songId = id;
        this->follow();
    });
    // The boxes start from the deal's values and write back on toggle; no recheck follows since
    // Save does not depend on them.
    mfn_->setChecked(d.mfn);
    mfn_->setToolTip(QStringLiteral("Most Favored Nations: your fee matches the best fee paid to any other licensor"));
    exclusive_->setChecked(d.exclusive);
    connect(mfn_, &QCheckBox::toggled, this, [this](bool on) { record_.mfn = on; });
    connect(exclusive_, &QCheckBox::toggled, this, [this](bool on) { record_.exclusive = on; });
    auto* terms = new QWidget;
    auto* termsRow = new QHBoxLayout(terms);
    termsRow->setContentsMargins(0, 0, 0, 0);
    termsRow->addWidget(mfn_);
    termsRow->addWidget(exclusive_);
    termsRow->addStretch(1);

    form()->add(song_);
    form()->add(new FormRow(
        {text(this, QStringLiteral("Licensee"), QStringLiteral("Company or music supervisor"), d.licensee, follow),
         text(this, QStringLiteral("Project"), QStringLiteral("Film, show, campaign or game"), d.project, follow)}));
    form()->add(new FormRow({picker(this, QStringLiteral("Media"), Vocab::mediaTypes(), d.mediaType),
                             picker(this, QStringLiteral("Stage"), Vocab::syncStages(), d.stage),
                             picker(this, QStringLiteral("Rights"), Vocab::rightsCovered(), d.rights)}));
    form()->add(
        text(this, QStringLiteral("Usage"), QStringLiteral("e.g. 30s background vocal, opening titles"), d.usage));
    form()->add(new FormRow({text(this, QStringLiteral("Territory"), QStringLiteral("Worldwide"), d.territory),
                             text(this, QStringLiteral("Term"), QStringLiteral("Perpetuity, 2 years\u2026"), d.term)}));
    form()->add(new FormRow({number(this, QStringLiteral("Fee"), QStringLiteral("0"), d.fee, moneyRange),
                             picker(this, QStringLiteral("Currency"), Vocab::currencies(), d.currency),
                             new LabeledField(QStringLiteral("Terms"), terms)}));
    form()->add(new FormRow({optionalDate(this, QStringLiteral("Pitched"), d.datePitched),
                             optionalDate(this, QStringLiteral("Licensed"), d.dateLicensed),
                             optionalDate(this, QStringLiteral("Paid"), d.datePaid)}));
    form()->add(new FormRow({text(this, QStringLiteral("Contact"), QStringLiteral("Name / email"), d.contact),
                             text(this, QStringLiteral("Notes"), QStringLiteral("Notes"), d.notes)}));
    // The delete row is added after all fields, at the bottom of the form.
    addDeleteRow();
    // An initial check so Save matches the incoming deal; a deal without a song starts with Save
    // disabled.
    this->follow();
}

void DealEditor::follow() {
    // Example: song "s1", licensee empty, project "Ad" allows Save; an empty song id forbids it
    // whatever else is filled. A licensee of only spaces counts as text, since only emptiness is
    // tested.
    setCanSave(!record_.songId.isEmpty() && (!record_.licensee.isEmpty() || !record_.project.isEmpty()));
}
