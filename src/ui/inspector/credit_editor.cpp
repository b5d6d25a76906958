/*
 * Builds the sheet that edits a working copy of one credit and stores that copy on Save. Each edit
 * goes into `credit_` at once. Name, role and the text fields made by `field` then re-run
 * `follow`, which enables Save, shows or hides the writer and publisher rows, and re-checks both
 * IPI codes. The share is different: it is read only when its field is left, Return is pressed, or
 * Save is clicked, and always through `takeShare`. Save takes the share, stores the copy and
 * closes; Cancel closes without storing.
 */
#include "ui/inspector/credit_editor.h"

#include "model/code_check.h"
#include "model/text.h"
#include "model/vocab.h"
#include "store/catalog_store.h"
#include "ui/inspector/field_values.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

namespace {

// Looks the credit up by id among the stored credits of its own song. A credit that is not found
// there, such as one just made by "Add Credit", gives the "Add Credit" title.
bool isStored(const CatalogStore& store, const Credit& credit) {
    for (const Credit& c : store.creditsFor(credit.songId))
        if (c.id == credit.id) return true;
    return false;
}

}  // namespace

CreditEditor::CreditEditor(CatalogStore& store, const Credit& credit, QWidget* parent)
    : EditorSheet(isStored(store, credit) ? QStringLiteral("Edit Credit") : QStringLiteral("Add Credit"), parent),
      store_(store),
      credit_(credit),
      name_(new CadenzoTextField(QStringLiteral("Full legal or professional name"))),
      role_(new CadenzoPicker(QStringLiteral("Role"), Vocab::allRoles(), credit.role)),
      share_(new CadenzoTextField(QStringLiteral("50"))) {
    // The sheet is deleted once closed, so each edit opens a fresh sheet built from the credit
    // handed in.
    setAttribute(Qt::WA_DeleteOnClose);
    // A text field of the working copy.
    const auto field = [this](const QString& label, const QString& placeholder, CompactText Credit::*member) {
        auto* edit = new CadenzoTextField(placeholder);
        edit->setValue(credit_.*member);
        connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            credit_.*member = text;
            follow();
        });
        return new LabeledField(label, edit);
    };
    // A society choice only changes the copy. It calls no `follow`, since the society decides
    // neither whether Save is allowed nor which rows show.
    const auto society = [this](const QString& label, CompactText Credit::*member) {
        auto* picker = new CadenzoPicker(label, Vocab::pros(), credit_.*member);
        connect(picker, &CadenzoPicker::selectionEdited, this,
                [this, member](const QString& value) { credit_.*member = value; });
        return picker;
    };

    name_->setValue(credit_.name);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        credit_.name = text;
        follow();
    });
    connect(role_, &CadenzoPicker::selectionEdited, this, [this](const QString& role) {
        credit_.role = role;
        follow();
    });
    // The share is shown with `showNumber` and taken only in `takeShare`, so text that is half
    // typed, such as "-" or "12,", never reaches the split.
    share_->setValue(FieldValues::showNumber(credit_.split));
    connect(share_, &QLineEdit::editingFinished, this, &CreditEditor::takeShare);

    ipiField_ = field(QStringLiteral("IPI / CAE"), QStringLiteral("9–11 digits"), &Credit::ipi);
    publisherIpiField_ = field(QStringLiteral("Publisher IPI"), QStringLiteral("9–11 digits"), &Credit::publisherIPI);
    writerRow_ = new FormRow({new LabeledField(QStringLiteral("Writer share %"), share_),
                              society(QStringLiteral("PRO"), &Credit::pro), ipiField_});
    publisherRow_ =
        new FormRow({field(QStringLiteral("Publisher"), QStringLiteral("Publishing company"), &Credit::publisher),
                     society(QStringLiteral("Publisher PRO"), &Credit::publisherPRO), publisherIpiField_});
    form()->add(new FormRow({new LabeledField(QStringLiteral("Name"), name_), role_}));
    form()->add(writerRow_);
    form()->add(publisherRow_);
    form()->add(new FormRow(
        {field(QStringLiteral("Email"), QStringLiteral("Contact email"), &Credit::email),
         field(QStringLiteral("Notes"), QStringLiteral("Instrument, points, agreement notes…"), &Credit::notes)}));

    // Save takes the share before storing, so a share typed without leaving the field is saved
    // too.
    connect(this, &EditorSheet::saveRequested, this, [this] {
        takeShare();  // the buttons take no focus, so the field may not have been left
        store_.save(credit_);
        dismiss(true);
    });
    connect(this, &EditorSheet::cancelRequested, this, [this] { dismiss(false); });
    // Run once at the end so the Save button, the writer rows and the IPI statuses match the
    // credit passed in before any edit.
    follow();
}

void CreditEditor::takeShare() {
    // Typed text that is no usable number leaves the share as it was.
    if (!share_->isModified()) return;
    // A value outside `shareRange` or not a number, e.g. "abc", leaves `split` unchanged. The next
    // line then replaces the typed text with the value that is kept.
    if (const auto value = FieldValues::parseNumber(share_->text(), FieldValues::shareRange)) credit_.split = *value;
    share_->setValue(FieldValues::showNumber(credit_.split));
    share_->setModified(false);
}

bool CreditEditor::writerRowsShown() const { return !writerRow_->isHidden(); }

void CreditEditor::follow() {
    // A name of only spaces and tabs counts as empty and keeps Save disabled.
    setCanSave(!Text::trimSpacesTabs(credit_.name).isEmpty());
    const bool writer = credit_.isWriter();
    // Both rows follow the role: a credit whose role is not a writer hides share, society, IPI and
    // publisher. The values stay in the copy and are still saved.
    writerRow_->setVisible(writer);
    publisherRow_->setVisible(writer);
    ipiField_->setStatus(CodeCheck::ipi(credit_.ipi));
    publisherIpiField_->setStatus(CodeCheck::ipi(credit_.publisherIPI));
}
