#pragma once

#include <QDialog>
#include <QSize>
#include <optional>

#include "ui/batch/batch_session.h"
#include "ui/kit/themed.h"

class AppContext;
class BatchEditPage;
class BatchHistoryPage;
class BatchPreviewPage;
class BatchResultPage;
class BatchRunProgress;
class IconButton;
class NeonButton;
class QLabel;
class QStackedWidget;

// The batch editor over the main window: choose songs and fields (with presets), preview
// every change, apply it with a log, and look at or undo earlier batches. The sheet holds
// the widgets; its session (BatchSession) holds the state and runs the jobs, and lives as
// long as the sheet. A run under way shows its progress and Stop on the result page, or in the
// footer on the other pages. While a run works the sheet cannot be closed, and a line above the
// footer says why once the user tries. Return presses the footer's main button: it previews
// from the first page and applies from the preview (each time only once the page is ready).
// Open it with open().
class BatchEditSheet : public QDialog {
    Q_OBJECT

public:
    using Page = BatchSession::Page;

    // `available` stands in for the screen's available area (tests); none: the screen's.
    BatchEditSheet(AppContext& app, QWidget* parent = nullptr, std::optional<QSize> available = std::nullopt);
    ~BatchEditSheet() override;

    BatchSession& session() const { return *session_; }

    // ---- Parts (for tests) ----
    NeonButton* historyButton() const { return historyButton_; }
    IconButton* helpButton() const { return helpButton_; }
    NeonButton* backButton() const { return back_; }
    NeonButton* closeButton() const { return close_; }
    // "Preview Changes…" on the edit page, the apply button on the preview page.
    NeonButton* primaryButton() const { return primary_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    // Why the sheet stays open; hidden unless a close was refused.
    QLabel* closeRefusalLabel() const { return closeRefusal_; }
    // The run's progress in the footer, shown on every page but the result page.
    BatchRunProgress* footerProgress() const { return footerProgress_; }
    BatchEditPage* editPage() const { return editPage_; }
    BatchPreviewPage* previewPage() const { return previewPage_; }
    BatchResultPage* resultPage() const { return resultPage_; }
    BatchHistoryPage* historyPage() const { return historyPage_; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage();
    void refreshFooter();
    void applyMetrics();

    BatchSession* session_;
    std::optional<QSize> available_;

    QWidget* header_;
    QLabel* subtitle_;
    NeonButton* historyButton_;
    IconButton* helpButton_;
    QStackedWidget* pages_;
    QLabel* closeRefusal_;
    BatchEditPage* editPage_;
    BatchPreviewPage* previewPage_;
    BatchResultPage* resultPage_;
    BatchHistoryPage* historyPage_;
    QWidget* footer_;
    NeonButton* back_;
    BatchRunProgress* footerProgress_;
    NeonButton* close_;
    NeonButton* primary_;
    kit::Themed themed_;
};

// Hands the batch editor to the application's sheets.
namespace BatchEditUI {
void install(AppContext& app);
}
