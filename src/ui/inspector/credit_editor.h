#pragma once

#include "model/credit.h"
#include "ui/kit/editor_sheet.h"

class CadenzoPicker;
class CadenzoTextField;
class CatalogStore;
class LabeledField;

// The sheet that adds or edits one credit: name and role always; for writers the share,
// society and IPI, the publisher with its society and IPI; e-mail and notes. It edits a
// copy; Save (allowed once the name has more than blanks) stores the copy exactly as
// typed and closes; Cancel closes and stores nothing. IPI numbers are checked as typed
// but never block saving. "Edit Credit" when the credit is stored, else "Add Credit".
class CreditEditor : public EditorSheet {
    Q_OBJECT

public:
    CreditEditor(CatalogStore& store, const Credit& credit, QWidget* parent = nullptr);

    const Credit& credit() const { return credit_; }
    // Whether the writer rows (share, society, IPI, publisher) show.
    bool writerRowsShown() const;

    CadenzoTextField* nameField() const { return name_; }
    CadenzoPicker* rolePicker() const { return role_; }
    CadenzoTextField* shareField() const { return share_; }
    LabeledField* ipiField() const { return ipiField_; }

private:
    void follow();
    // Takes the share field's typed text into the working copy.
    void takeShare();

    CatalogStore& store_;
    Credit credit_;
    CadenzoTextField* name_;
    CadenzoPicker* role_;
    CadenzoTextField* share_;
    LabeledField* ipiField_;
    LabeledField* publisherIpiField_;
    QWidget* writerRow_;
    QWidget* publisherRow_;
};
