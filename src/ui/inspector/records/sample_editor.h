#pragma once

#include "model/sample_clearance.h"
#include "ui/kit/editor_sheet.h"

class CatalogStore;
class ToastSink;

// The sheet that adds or edits one sample clearance: source, owners, type and status,
// usage, fee with currency and royalty share, the request and clearance dates, contact
// and notes. It edits a copy; Save (allowed once the source title is not empty, blanks
// counting as text) stores the copy and closes; a save the catalogue refuses keeps the
// sheet open with everything typed. Cancel closes and stores nothing. "Edit Sample"
// when the catalogue holds the record, else "Add Sample".
class SampleEditor : public EditorSheet {
    Q_OBJECT

public:
    SampleEditor(CatalogStore& store, ToastSink& toasts, const SampleClearance& sample, QWidget* parent = nullptr);

    const SampleClearance& sample() const { return sample_; }

private:
    CatalogStore& store_;
    ToastSink& toasts_;
    SampleClearance sample_;
};
