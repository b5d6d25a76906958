#pragma once

#include <QScrollArea>
#include <array>

#include "tagsync/batch_field.h"
#include "ui/kit/themed.h"

class BatchSession;
class CadenzoTextField;
class CheckLine;
class NeonButton;
class NoteLabel;
class PresetBar;
class QCheckBox;
class QGridLayout;
class QVBoxLayout;

// The values of the current preset: the preset bar, the eleven batch fields (tokens kept as
// typed), the custom file tags, and where to apply. Every edit goes into the session's
// preset at once; choosing another preset shows its values. The fields stand in two
// columns, or in one when the column is narrow; long texts wrap, so nothing runs past the
// right edge at a large zoom.
class FieldEditor : public QScrollArea {
    Q_OBJECT

public:
    FieldEditor(BatchSession& session, QWidget* parent = nullptr);

    PresetBar* presetBar() const { return bar_; }
    CadenzoTextField* field(BatchField field) const { return fields_[size_t(field)]; }
    // The inputs of the custom tags, in name order.
    QList<CadenzoTextField*> customFields() const;
    CadenzoTextField* newCustomName() const { return newName_; }
    NeonButton* addFieldButton() const { return add_; }
    // Why the last name typed was refused, under the name box (scrolled into view with it);
    // hidden when nothing was.
    NoteLabel* customNameNote() const { return refusal_; }
    QCheckBox* toCatalog() const;
    QCheckBox* toFiles() const;
    QCheckBox* addWriter() const;
    QCheckBox* syncCodes() const;
    // How many columns the fields stand in.
    int fieldColumns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPreset();
    void rebuildCustom();
    void addCustom();
    // Scrolls the refusal of a name into view beside the name box.
    void revealRefusal();
    void refreshToggles();
    void placeFields();
    void applyMetrics();

    BatchSession& session_;
    QWidget* content_;
    PresetBar* bar_;
    QGridLayout* grid_;
    std::array<QWidget*, kAllBatchFields.size()> cells_{};
    std::array<CadenzoTextField*, kAllBatchFields.size()> fields_{};
    int columns_ = 0;
    QWidget* custom_;
    QVBoxLayout* customRows_;
    CadenzoTextField* newName_;
    NeonButton* add_;
    NoteLabel* refusal_;
    std::array<CheckLine*, 4> toggles_{};
    kit::Themed themed_;
};
