#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class AppShell;
class NeonButton;
class QLabel;

// The bar across the top of the main window while the catalogue is the temporary one the
// store fell back to (CatalogStore::fallback()): it says so, names the user's catalogue
// file and why it could not be opened, and that nothing changed now is kept; "Try Again"
// opens the user's catalogue in its place (after asking, when the temporary catalogue
// holds changes) and the bar goes. A damaged catalogue, left as it is, can be restored
// from one of its backups: the bar says so, and "Restore from Backup…" is the restore
// command, which then restores into the user's catalogue. It stays for as long as the
// state lasts. Both buttons wait while a job runs: jobs work on the catalogue they
// started on.
//
// It also says so when the opening found no catalogue file and started a new, empty one
// while the Backups folder beside it holds backups (CatalogStore::startedNew()): right for a
// user who removed the file on purpose; for one who did not, it names the newest backup and
// "Restore from Backup…" brings one back. That notice stays until "Dismiss" or a restore.
class FallbackBar : public QWidget {
    Q_OBJECT

public:
    FallbackBar(AppShell& app, QWidget* parent);

    // The whole message, as the bar shows it (with breaks allowed inside the path).
    QString message() const;
    NeonButton* tryAgainButton() const { return tryAgain_; }
    NeonButton* restoreButton() const { return restore_; }
    NeonButton* dismissButton() const { return dismiss_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void followJobs();
    void tryAgain();
    void applyMetrics();
    void applyTheme();

    AppShell& app_;
    QWidget* icon_;
    QLabel* message_;
    NeonButton* tryAgain_;
    NeonButton* restore_;
    NeonButton* dismiss_;
    kit::Themed themed_;
};
