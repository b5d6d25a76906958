/*
 * Builds the sample clearance editor directly on EditorSheet. The title is chosen once, at
 * construction, by looking the id up in the catalogue with the sample's own song searched first;
 * it does not follow later catalogue changes. Rows of fields are then bound to the working copy in
 * sample_, and Save and Cancel are wired. Unlike the RecordSheet editors it has no delete row.
 */
#include "ui/inspector/records/sample_editor.h"

#include "model/vocab.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/inspector/records/record_write.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

SampleEditor::SampleEditor(CatalogStore& store, ToastSink& toasts, const SampleClearance& sample, QWidget* parent)
    : EditorSheet(RecordWrite::stored<SampleClearance>(store, sample.id, {sample.songId})
                      ? QStringLiteral("Edit Sample")
                      : QStringLiteral("Add Sample"),
                  parent),
      store_(store),
      toasts_(toasts),
      sample_(sample) {
    // The sheet deletes itself when closed, so holders such as SamplesTab keep it only through a
    // guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    using namespace EditorFields;
    // Save depends on the source title alone. Only the source title field is given this callback,
    // so edits elsewhere never change it. isEmpty makes a title of only spaces count as text.
    const auto follow = [this] { setCanSave(!sample_.sourceTitle.isEmpty()); };
    SampleClearance& s = sample_;
    form()->add(
        new FormRow({text(this, QStringLiteral("Source title"), QStringLiteral("Original song or loop name"),
                          s.sourceTitle, follow),
                     text(this, QStringLiteral("Source artist"), QStringLiteral("Original artist"), s.sourceArtist)}));
    form()->add(new FormRow(
        {text(this, QStringLiteral("Master owner"), QStringLiteral("Label / master owner"), s.masterOwner),
         text(this, QStringLiteral("Publishing owner"), QStringLiteral("Publisher(s)"), s.publishingOwner)}));
    form()->add(new FormRow({picker(this, QStringLiteral("Type"), Vocab::sampleTypes(), s.type),
                             picker(this, QStringLiteral("Clearance status"), Vocab::sampleStatuses(), s.status)}));
    form()->add(text(this, QStringLiteral("How it's used"),
                     QStringLiteral("e.g. 2-bar drum loop at 0:12, vocal chop in chorus"), s.usage));
    form()->add(new FormRow({number(this, QStringLiteral("Clearance fee"), QStringLiteral("0"), s.fee, moneyRange),
                             picker(this, QStringLiteral("Currency"), Vocab::currencies(), s.currency),
                             number(this, QStringLiteral("Royalty share %"), QStringLiteral("0"), s.royaltyShare,
                                    FieldValues::shareRange)}));
    form()->add(new FormRow({optionalDate(this, QStringLiteral("Requested"), s.dateRequested),
                             optionalDate(this, QStringLiteral("Cleared"), s.dateCleared)}));
    form()->add(new FormRow({text(this, QStringLiteral("Contact"), QStringLiteral("Clearance contact"), s.contact),
                             text(this, QStringLiteral("Notes"), QStringLiteral("Terms, conditions\u2026"), s.notes)}));

    // save reports a refusal as a toast and returns false, so the sheet stays open with the typed
    // values. On success dismiss(true) closes it.
    connect(this, &EditorSheet::saveRequested, this, [this] {
        if (RecordWrite::save(store_, toasts_, sample_)) dismiss(true);
    });
    connect(this, &EditorSheet::cancelRequested, this, [this] { dismiss(false); });
    // Runs once so that a new record, whose title starts empty, opens with Save disabled.
    follow();
}
