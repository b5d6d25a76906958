#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class AppShell;
class NeonButton;
class QCheckBox;
class QComboBox;
class QLabel;

// The "Backups & Data" pane: the automatic backup at launch (on or off, how often, how
// many to keep), when the last backup was made and how many exist, the backup and
// restore commands, the database's path, the sample catalogue and erasing. The three
// settings are stored at once through Prefs; the commands are the Actions'. While a
// long operation runs, the commands that would change the catalogue are disabled.
class DataPane : public QWidget {
    Q_OBJECT

public:
    static constexpr int fewestKept = 3, mostKept = 60;

    explicit DataPane(AppShell& app, QWidget* parent = nullptr);

    // "Last backup: Mar 7, 2026 14:05 · 3 saved", or "Last backup: never · 0 saved".
    QString statusText() const;
    // "Keep 14 backups".
    QString keepText() const;

    QCheckBox* autoBackupToggle() const { return toggle_; }
    QComboBox* intervalPicker() const { return interval_; }
    NeonButton* keepFewer() const { return fewer_; }
    NeonButton* keepMore() const { return more_; }
    NeonButton* button(const QString& title) const;

private:
    void refresh();
    void stepKeep(int by);
    void applyMetrics();
    void applyTheme();

    AppShell& app_;
    QCheckBox* toggle_;
    QWidget* scheduleRow_;
    QLabel* every_;
    QComboBox* interval_;
    QLabel* keep_;
    NeonButton* fewer_;
    NeonButton* more_;
    QLabel* status_;
    QLabel* path_;
    QList<NeonButton*> buttons_;
    kit::Themed themed_;
};
