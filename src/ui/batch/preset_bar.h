#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class BatchEditSheet;
class CadenzoTextField;
class NeonButton;
class QPushButton;

// The batch sheet's presets: a menu of the saved presets and "Blank", a name to save under,
// "Save Preset", and "Delete" while the current preset is a saved one.
class PresetBar : public QWidget {
    Q_OBJECT

public:
    PresetBar(BatchEditSheet& sheet, QWidget* parent = nullptr);

    QPushButton* menuButton() const { return menu_; }
    CadenzoTextField* nameField() const { return name_; }
    NeonButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }

private:
    void refresh();
    void applyMetrics();

    BatchEditSheet& sheet_;
    QPushButton* menu_;
    CadenzoTextField* name_;
    NeonButton* save_;
    QPushButton* delete_;
    kit::Themed themed_;
};
