#pragma once

#include <QTimer>
#include <QWidget>
#include <vector>

#include "checks/audio/audio_check_run.h"
#include "checks/duplicates/duplicate_finder.h"
#include "model/song.h"
#include "ui/health/tools_tally.h"
#include "ui/kit/themed.h"

class AppContext;
class CadenzoTextField;
class LinkButton;
class LoudnessTable;
class NeonButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class StatTile;
class ToolCard;
struct StoreChange;

// The "Catalog Tools" section: six cards on one scrolling page — the audio check of the
// masters (a job with progress and Stop that outlives the screen), the duplicate finder, the
// loudness report, the ISRC tools, the exports and the tag backups.
//
// Its figures and the loudness report (ToolsTally) are taken when the screen is shown and
// then follow the songs the store's notices name: the report's rows as each notice comes,
// the figures at most once per turn of the event loop (ten times a second while a check
// stores its results); the duplicate search runs only on demand and at the end of a check.
class ToolsScreen : public QWidget {
    Q_OBJECT

public:
    explicit ToolsScreen(AppContext& app, QWidget* parent = nullptr);

    // The songs the check, the ISRC assignment and two sheets act on.
    std::vector<Song> targetSongs() const;
    void runCheck();
    void findDuplicates();
    // Derives the figures again now (tests; the screen does it on its own).
    void refreshNow();

    const std::vector<DuplicateGroup>& dupes() const { return dupes_; }
    bool dupesChecked() const { return dupesChecked_; }

    QList<ToolCard*> cards() const { return cards_; }
    ToolCard* audioCheckCard() const { return audioCard_; }
    StatTile* fingerprintedTile() const { return fingerprinted_; }
    StatTile* measuredTile() const { return measured_; }
    QCheckBox* loudnessBox() const { return loudnessBox_; }
    QCheckBox* onlyMissingBox() const { return onlyMissingBox_; }
    NeonButton* checkButton() const { return checkButton_; }
    NeonButton* stopButton() const { return stopButton_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* progressLabel() const { return progressLabel_; }
    NeonButton* findButton() const { return findButton_; }
    QLabel* fingerprintHint() const { return fingerprintHint_; }
    QLabel* noDuplicates() const { return noDuplicates_; }
    // The "Open" buttons of the duplicate groups, group by group.
    QList<LinkButton*> duplicateOpenButtons() const;
    QLabel* noMeasurements() const { return noMeasurements_; }
    LoudnessTable* loudness() const { return loudness_; }
    StatTile* missingIsrcTile() const { return missingIsrc_; }
    StatTile* duplicatedTile() const { return duplicated_; }
    StatTile* nextCodeTile() const { return nextCode_; }
    CadenzoTextField* prefixField() const { return prefixField_; }
    NeonButton* assignButton() const { return assignButton_; }
    QList<NeonButton*> exportButtons() const { return exportButtons_; }
    QLabel* backupLine() const { return backupLine_; }
    NeonButton* backupsFolderButton() const { return backupsFolderButton_; }
    // Whether the tag backups are being counted.
    bool countingBackups() const { return countingBackups_; }

signals:
    void backupsCounted();

private:
    ToolCard* audioCard();
    CatalogTools::AudioCheckOptions checkOptions() const;
    ToolCard* duplicatesCard();
    ToolCard* loudnessCard();
    ToolCard* isrcCard();
    ToolCard* exportsCard();
    ToolCard* backupsCard();
    void noteChange(const StoreChange& change);
    void requestRefresh();
    void refresh();
    void refreshIsrc(const ToolsTally::Counts& counts);
    void followRuns();
    void showDuplicates();
    void countBackups();
    void exportSheet(const QString& prefix, bool forTargets, int sheet);

    AppContext& app_;
    ToolsTally tally_;
    std::vector<DuplicateGroup> dupes_;
    bool dupesChecked_ = false;
    bool countingBackups_ = false;
    QList<ToolCard*> cards_;
    ToolCard* audioCard_ = nullptr;
    StatTile* fingerprinted_ = nullptr;
    StatTile* measured_ = nullptr;
    QCheckBox* loudnessBox_ = nullptr;
    QCheckBox* onlyMissingBox_ = nullptr;
    NeonButton* checkButton_ = nullptr;
    NeonButton* stopButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    NeonButton* findButton_ = nullptr;
    QLabel* fingerprintHint_ = nullptr;
    QLabel* noDuplicates_ = nullptr;
    QWidget* groupsBox_ = nullptr;
    QVBoxLayout* groupsLayout_ = nullptr;
    // The file-name label of each listed song, refreshed with the figures.
    std::vector<std::pair<QLabel*, QString>> fileLabels_;
    QLabel* noMeasurements_ = nullptr;
    LoudnessTable* loudness_ = nullptr;
    StatTile* missingIsrc_ = nullptr;
    StatTile* duplicated_ = nullptr;
    StatTile* nextCode_ = nullptr;
    CadenzoTextField* prefixField_ = nullptr;
    NeonButton* assignButton_ = nullptr;
    QList<NeonButton*> exportButtons_;
    QLabel* backupLine_ = nullptr;
    NeonButton* backupsFolderButton_ = nullptr;
    QTimer refresh_;
    QTimer backupRecount_;
    kit::Themed themed_;
};
