#pragma once

#include <QScrollArea>
#include <array>

#include "tagsync/batch_field.h"
#include "ui/kit/themed.h"

class BatchEditSheet;
class CadenzoTextField;
class NeonButton;
class PresetBar;
class QCheckBox;
class QVBoxLayout;

// The values of the current preset: the preset bar, the eleven batch fields (tokens kept as
// typed), the custom file tags, and where to apply. Every edit goes into the sheet's preset
// at once; choosing another preset shows its values.
class FieldEditor : public QScrollArea {
    Q_OBJECT

public:
    FieldEditor(BatchEditSheet& sheet, QWidget* parent = nullptr);

    PresetBar* presetBar() const { return bar_; }
    CadenzoTextField* field(BatchField field) const { return fields_[size_t(field)]; }
    // The inputs of the custom tags, in name order.
    QList<CadenzoTextField*> customFields() const;
    CadenzoTextField* newCustomName() const { return newName_; }
    NeonButton* addFieldButton() const { return add_; }
    QCheckBox* toCatalog() const { return toggles_[0]; }
    QCheckBox* toFiles() const { return toggles_[1]; }
    QCheckBox* addWriter() const { return toggles_[2]; }
    QCheckBox* syncCodes() const { return toggles_[3]; }

private:
    void showPreset();
    void rebuildCustom();
    void addCustom();
    void refreshToggles();
    void applyMetrics();

    BatchEditSheet& sheet_;
    QWidget* content_;
    PresetBar* bar_;
    std::array<CadenzoTextField*, kAllBatchFields.size()> fields_{};
    QWidget* custom_;
    QVBoxLayout* customRows_;
    CadenzoTextField* newName_;
    NeonButton* add_;
    std::array<QCheckBox*, 4> toggles_{};
    kit::Themed themed_;
};
