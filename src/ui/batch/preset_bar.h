#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class BatchSession;
class CadenzoTextField;
class FlowLayout;
class NeonButton;
class NoteLabel;
class QPushButton;

// The batch sheet's presets: a menu of the saved presets and "Blank", a name to save under,
// "Save Preset", and "Delete" while the current preset is a saved one. The items run on to
// a second line when the column is narrow; a long preset name is cut with "…" in the menu's
// title.
class PresetBar : public QWidget {
    Q_OBJECT

public:
    PresetBar(BatchSession& session, QWidget* parent = nullptr);

    QPushButton* menuButton() const { return menu_; }
    CadenzoTextField* nameField() const { return name_; }
    NeonButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }

private:
    void refresh();
    void showTitle();
    void applyMetrics();

    BatchSession& session_;
    FlowLayout* row_;
    NoteLabel* label_;
    QPushButton* menu_;
    CadenzoTextField* name_;
    NeonButton* save_;
    QPushButton* delete_;
    kit::Themed themed_;
};
