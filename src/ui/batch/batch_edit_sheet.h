#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "app/core/job_runner.h"
#include "batch/batch_log.h"
#include "batch/batch_preset.h"
#include "batch/batch_record.h"
#include "batch/batch_row.h"
#include "ui/batch/batch_scope.h"
#include "ui/batch/batch_sheet_text.h"
#include "ui/kit/themed.h"

class AppContext;
class BatchApply;
class BatchEditPage;
class BatchHistoryPage;
class BatchPreviewPage;
class BatchResultPage;
class IconButton;
class NeonButton;
class NoteLabel;
class QLabel;
class QProgressBar;
class QStackedWidget;

// The batch editor over the main window: choose songs and fields (with presets), preview
// every change, apply it with a log, and look at or undo earlier batches. Its state lives
// as long as the sheet; planning, applying and undoing run as jobs, and while one runs the
// sheet cannot be closed and nothing can start a second run. Open it with open().
class BatchEditSheet : public QDialog {
    Q_OBJECT

public:
    using Page = BatchSheetText::Page;

    // `available` stands in for the screen's available area (tests); none: the screen's.
    BatchEditSheet(AppContext& app, QWidget* parent = nullptr, std::optional<QSize> available = std::nullopt);
    ~BatchEditSheet() override;

    AppContext& app() const { return app_; }
    // The folder of batch records in the catalogue's data folder.
    BatchLog batchLog() const;

    // ---- State ----
    Page page() const { return page_; }
    bool working() const { return working_; }

    BatchScope::Kind scope() const { return scope_; }
    void setScope(BatchScope::Kind scope);
    const BatchScope::Filter& filter() const { return filter_; }
    void setFilter(const BatchScope::Filter& filter);
    // The ids handed to the sheet when it opened.
    const QSet<QString>& handedIDs() const { return handed_; }
    // Positions in the store's songs of the songs the batch covers (kept in step with the
    // scope, the filters and the catalogue).
    const std::vector<qsizetype>& targets() const { return targets_; }
    // Each song's year and master format, brought up to the catalogue's revision.
    const BatchScope::Facts& facts();

    const QList<BatchPreset>& presets() const { return presets_; }
    const BatchPreset& preset() const { return preset_; }
    // A new current preset (chosen, blank, saved): the editor shows its values.
    void setPreset(const BatchPreset& preset);
    // An edit of the current preset from the editor's own inputs (shown already).
    void editPreset(const BatchPreset& preset);
    // Saves the current preset under the typed name, or deletes it, storing the list.
    void savePreset(const QString& typedName);
    void deletePreset();

    const std::vector<BatchRow>& rows() const { return rows_; }
    size_t changingCount() const { return changing_; }
    const std::optional<BatchRecord>& result() const { return result_; }
    const QList<BatchRecord>& history() const { return history_; }

    // ---- Actions ----
    void makePreview();
    void apply();
    // Asks, then undoes the batch.
    void undo(const BatchRecord& record);
    void showHistory();
    void showLog(const BatchRecord& record);
    void revealLog(const BatchRecord& record);
    void goBack();
    // Asks the apply or undo running to stop at the next row.
    void stop();

    // ---- Parts (for tests) ----
    NeonButton* historyButton() const { return historyButton_; }
    IconButton* helpButton() const { return helpButton_; }
    NeonButton* backButton() const { return back_; }
    NeonButton* closeButton() const { return close_; }
    // "Preview Changes…" on the edit page, the apply button on the preview page.
    NeonButton* primaryButton() const { return primary_; }
    QLabel* subtitleLabel() const;
    QLabel* footerProgress() const { return footerProgress_; }
    BatchEditPage* editPage() const { return editPage_; }
    BatchPreviewPage* previewPage() const { return previewPage_; }
    BatchResultPage* resultPage() const { return resultPage_; }
    BatchHistoryPage* historyPage() const { return historyPage_; }

signals:
    void pageChanged();
    void workingChanged();
    void targetsChanged();
    void presetChanged();
    void presetsChanged();
    void rowsChanged();
    void progressChanged(const QString& label, double fraction);
    void resultChanged();
    void historyChanged();

public:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void comeOnScreen();
    void refreshTargets();
    void setPage(Page page);
    void setWorking(bool working);
    void refreshFooter();
    void applyMetrics();
    void reportProgress(const QString& label, double fraction);
    void finishApply(const BatchRecord& record);
    void finishUndo(const BatchRecord& record);

    AppContext& app_;
    std::optional<QSize> available_;

    BatchScope::Kind scope_ = BatchScope::Kind::selection;
    BatchScope::Filter filter_;
    QSet<QString> handed_;
    std::vector<qsizetype> targets_;
    BatchScope::Facts facts_;
    QList<BatchPreset> presets_;
    BatchPreset preset_;
    Page page_ = Page::edit;
    std::vector<BatchRow> rows_;
    size_t changing_ = 0;
    bool working_ = false;
    std::optional<BatchRecord> result_;
    QList<BatchRecord> history_;

    JobRunner::JobId job_ = 0;
    size_t planTotal_ = 0;
    std::shared_ptr<BatchApply> applying_;
    std::stop_source undoStop_;

    QWidget* header_;
    NeonButton* historyButton_;
    IconButton* helpButton_;
    QStackedWidget* pages_;
    BatchEditPage* editPage_;
    BatchPreviewPage* previewPage_;
    BatchResultPage* resultPage_;
    BatchHistoryPage* historyPage_;
    QWidget* footer_;
    NeonButton* back_;
    QProgressBar* spinner_;
    QLabel* footerProgress_;
    NeonButton* close_;
    NeonButton* primary_;
    kit::Themed themed_;
};

// Hands the batch editor to the application's sheets.
namespace BatchEditUI {
void install(AppContext& app);
}
