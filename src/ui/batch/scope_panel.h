#pragma once

#include "ui/kit/panels.h"
#include "ui/kit/themed.h"

class BatchEditSheet;
class LabeledField;
class NoteLabel;
class QButtonGroup;
class QComboBox;
class QListView;
class QRadioButton;
class QStringListModel;

// The batch sheet's choice of songs: the handed songs, all songs or those matching a year,
// a release, a master format and a genre; the count and the first songs by title. Its
// choices and the filter lists follow the catalogue's change notices through the sheet.
class ScopePanel : public GlassPanel {
    Q_OBJECT

public:
    ScopePanel(BatchEditSheet& sheet, QWidget* parent = nullptr);

    QRadioButton* choice(int kind) const;
    QComboBox* yearPicker() const { return year_; }
    QComboBox* releasePicker() const { return release_; }
    QComboBox* formatPicker() const { return format_; }
    QComboBox* genrePicker() const { return genre_; }
    QWidget* filters() const { return filters_; }
    NoteLabel* countLine() const { return count_; }
    QListView* list() const { return list_; }
    QStringListModel* listModel() const { return model_; }

private:
    void refreshChoices();
    void refreshList();
    void pickFilter();
    void applyMetrics();

    BatchEditSheet& sheet_;
    QButtonGroup* group_;
    QWidget* filters_;
    QComboBox* year_;
    QComboBox* release_;
    QComboBox* format_;
    QComboBox* genre_;
    NoteLabel* count_;
    QListView* list_;
    QStringListModel* model_;
    NoteLabel* heading_;
    qint64 choicesRevision_ = -1;
    kit::Themed themed_;
};
