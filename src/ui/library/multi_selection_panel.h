#pragma once

#include <QWidget>

#include "app/core/coalescer.h"
#include "ui/kit/themed.h"

class AppContext;
class NeonButton;
class QComboBox;
class SectionTitle;
class StatTile;

// What the inspector pane shows for two or more selected songs: how many there are,
// what they earned and how long they run, and the bulk actions that need no preview
// (a status or genre for all, all as favourites, a CSV of them, deleting them) or hand
// them to the batch editor. Counts and actions cover the selected songs the catalogue
// has; the batch editor gets every selected id.
class MultiSelectionPanel : public QWidget {
    Q_OBJECT

public:
    explicit MultiSelectionPanel(AppContext& app, QWidget* parent = nullptr);

    QComboBox* statusPicker() const { return status_; }
    QComboBox* genrePicker() const { return genre_; }
    NeonButton* applyStatusButton() const { return applyStatus_; }
    NeonButton* applyGenreButton() const { return applyGenre_; }
    NeonButton* batchButton() const { return batch_; }
    NeonButton* favoritesButton() const { return favorites_; }
    NeonButton* exportButton() const { return export_; }
    NeonButton* deleteButton() const { return delete_; }
    SectionTitle* heading() const { return title_; }
    StatTile* earnedTile() const { return earned_; }
    StatTile* timeTile() const { return time_; }

private:
    void refresh();
    void applyMetrics();

    AppContext& app_;
    SectionTitle* title_;
    StatTile* earned_;
    StatTile* time_;
    QComboBox* status_;
    QComboBox* genre_;
    NeonButton* applyStatus_;
    NeonButton* applyGenre_;
    NeonButton* batch_;
    NeonButton* favorites_;
    NeonButton* export_;
    NeonButton* delete_;
    Coalescer refresh_;
    kit::Themed themed_;
};
