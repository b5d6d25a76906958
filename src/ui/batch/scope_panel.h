#pragma once

#include "ui/kit/panels.h"
#include "ui/kit/themed.h"

class BatchSession;
class LabeledField;
class NoteLabel;
class QButtonGroup;
class QComboBox;
class QListView;
class QRadioButton;
class QScrollArea;
class QStringListModel;

// The batch sheet's choice of songs: the handed songs, all songs or those matching a year,
// a release, a master format and a genre; the count and the first songs by title. Its
// choices and the filter lists follow the session, which follows the catalogue. Its content
// scrolls when the sheet is too short for it (a large zoom on a small screen).
class ScopePanel : public GlassPanel {
    Q_OBJECT

public:
    ScopePanel(BatchSession& session, QWidget* parent = nullptr);

    QRadioButton* choice(int kind) const;
    QComboBox* yearPicker() const { return year_; }
    QComboBox* releasePicker() const { return release_; }
    QComboBox* formatPicker() const { return format_; }
    QComboBox* genrePicker() const { return genre_; }
    QWidget* filters() const { return filters_; }
    NoteLabel* countLine() const { return count_; }
    QListView* list() const { return list_; }
    QStringListModel* listModel() const { return model_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    void followScope();
    void refreshChoices();
    void refreshList();
    void pickFilter();
    void applyMetrics();

    BatchSession& session_;
    QWidget* content_;
    QScrollArea* scroll_ = nullptr;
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
    bool choicesStale_ = true;  // the filter lists wait until they are shown
    kit::Themed themed_;
};
