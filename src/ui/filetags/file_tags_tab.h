#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/filetags/file_tags_session.h"
#include "ui/kit/themed.h"

class AppContext;
class FileTagsHeader;
class HistoryView;
class NeonButton;
class QStackedWidget;
class RawTagsView;
class SegmentedPicker;
class TagPreviewSheet;
class TagsView;
class TechnicalView;

// The inspector's "File & Tags" tab for one song. Without an audio file linked it says so
// and offers the Files tab. Otherwise it shows the header, the mode picker and, once the
// file is read, one of four views on a stack: "Tags", "Raw Tags", "Technical", "History"
// ("Reading tags…" while the first read runs). The tab is built anew for every song shown;
// its state lives in its FileTagsSession.
class FileTagsTab : public QWidget {
    Q_OBJECT

public:
    FileTagsTab(AppContext& app, const QString& songId, QWidget* parent = nullptr);
    ~FileTagsTab() override;

    FileTagsSession& session() { return session_; }

    // The four display states, decided from the session.
    enum class Display { noAudio, reading, loaded, idle };
    Display display() const;

    QWidget* noAudioPanel() const { return noAudio_; }
    NeonButton* goToFilesButton() const { return goToFiles_; }
    FileTagsHeader* header() const { return header_; }
    SegmentedPicker* modePicker() const { return picker_; }
    QWidget* readingRow() const { return reading_; }
    QStackedWidget* modes() const { return modes_; }
    TagsView* tagsView() const { return tags_; }
    RawTagsView* rawView() const { return raw_; }
    TechnicalView* technicalView() const { return tech_; }
    HistoryView* historyView() const { return history_; }
    // The open preview, if any.
    TagPreviewSheet* previewSheet() const;

private:
    void follow(FileTagsSession::Changes changes);
    void showDisplay();
    void showMode();
    void showPreview();

    FileTagsSession session_;
    QWidget* noAudio_;
    NeonButton* goToFiles_;
    QWidget* main_;
    FileTagsHeader* header_;
    SegmentedPicker* picker_;
    QWidget* reading_;
    QStackedWidget* modes_;
    TagsView* tags_;
    RawTagsView* raw_;
    TechnicalView* tech_;
    HistoryView* history_;
    QPointer<TagPreviewSheet> sheet_;
    kit::Themed themed_;
};

// Hands the "File & Tags" tab to the application's registry of inspector tabs.
namespace FileTagsUI {
void install(AppContext& app);
}
