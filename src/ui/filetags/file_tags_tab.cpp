/*
 * Builds the File & Tags tab around its own FileTagsSession. It holds a no-audio panel and a main
 * column made of the header, the mode picker, a reading row and a stack of four views. Every
 * session notice goes to follow(), which rebuilds or refreshes only the views the flags concern
 * and then works out again which panel, row and page are visible. The preview sheet is created
 * from the session's preview state and asks the session to write or close. The session's
 * PreviewChanged notice in turn opens or dismisses the sheet.
 */
#include "ui/filetags/file_tags_tab.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "ui/filetags/custom_fields_section.h"
#include "ui/filetags/file_tags_header.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/filetags/history_view.h"
#include "ui/filetags/raw_tags_view.h"
#include "ui/filetags/tag_preview_sheet.h"
#include "ui/filetags/tags_view.h"
#include "ui/filetags/technical_view.h"
#include "ui/kit/buttons.h"
#include "ui/kit/segmented_picker.h"

namespace {

// Labels come in modes() order, so a picker index is also a position in modes().
QStringList modeTexts() {
    QStringList texts;
    for (FileTagsSession::Mode mode : FileTagsSession::modes()) texts << FileTagsSession::modeText(mode);
    return texts;
}

}  // namespace

// session_ is declared first, so it exists before the header and views that are handed a reference
// to it.
FileTagsTab::FileTagsTab(AppContext& app, const QString& songId, QWidget* parent)
    : QWidget(parent),
      session_(app, songId),
      noAudio_(new QWidget),
      goToFiles_(new NeonButton(QStringLiteral("Go to Files"), nullptr, true)),
      main_(new QWidget),
      header_(new FileTagsHeader(session_)),
      picker_(new SegmentedPicker(modeTexts())),
      reading_(new QWidget),
      modes_(new QStackedWidget),
      tags_(new TagsView(session_)),
      raw_(new RawTagsView(session_)),
      tech_(new TechnicalView(session_)),
      history_(new HistoryView(session_)),
      themed_(this, [this] {
          const int spacing = themed_.zi(8);
          static_cast<QVBoxLayout*>(noAudio_->layout())->setSpacing(spacing);
          static_cast<QVBoxLayout*>(main_->layout())->setSpacing(spacing);
      }) {
    // Both panels share this column. showDisplay() keeps exactly one of them visible, and the
    // stretch keeps them at the top.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(noAudio_);
    column->addWidget(main_);
    column->addStretch(1);

    auto* empty = new QVBoxLayout(noAudio_);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(themed_.zi(8));
    empty->addWidget(new ValueText(QStringLiteral("No audio file linked"), {.size = 14, .weight = kit::Weight::bold}));
    empty->addWidget(new ValueText(QStringLiteral("Link the master (WAV, MP3, AIFF, FLAC or M4A) in the Files tab, and "
                                                  "this tab shows every tag inside it, its technical details and lets "
                                                  "you edit the tags safely."),
                                   {.size = 12, .color = [](const Theme& t) { return t.text2; }}));
    goToFiles_->setSymbol(QStringLiteral("folder"));
    empty->addWidget(goToFiles_, 0, Qt::AlignLeft);

    auto* box = new QVBoxLayout(main_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(themed_.zi(8));
    box->addWidget(header_);
    box->addWidget(picker_);
    auto* readingRow = new QHBoxLayout(reading_);
    readingRow->setContentsMargins(0, 0, 0, 0);
    readingRow->addWidget(new BusyIndicator(14), 0, Qt::AlignVCenter);
    readingRow->addWidget(
        new ValueText(QStringLiteral("Reading tags…"),
                      {.size = 12, .color = [](const Theme& t) { return t.text2; }, .selectable = false}),
        1, Qt::AlignVCenter);
    box->addWidget(reading_);
    // Pages go in modes() order, so a mode's position in modes() is its page index, which
    // showMode() relies on.
    for (QWidget* page : {static_cast<QWidget*>(tags_), static_cast<QWidget*>(raw_), static_cast<QWidget*>(tech_),
                          static_cast<QWidget*>(history_)})
        modes_->addWidget(page);
    box->addWidget(modes_);

    connect(goToFiles_, &QAbstractButton::clicked, &session_, &FileTagsSession::goToFiles);
    // The picker's index selects from modes(). The session then sends ModeChanged, which moves the
    // stack.
    connect(picker_, &SegmentedPicker::chosen, this,
            [this](int index) { session_.setMode(FileTagsSession::modes()[size_t(index)]); });
    connect(&session_, &FileTagsSession::changed, this, &FileTagsTab::follow);
    // The first layout is set before reading. appear() comes after the connect, so the read's
    // notices reach follow().
    showMode();
    showDisplay();
    session_.appear();
}

FileTagsTab::~FileTagsTab() {
    // The sheet belongs to the window; it goes with the tab it was opened from.
    if (sheet_) delete sheet_;
}

TagPreviewSheet* FileTagsTab::previewSheet() const { return sheet_; }

// For example, with audio linked and a failed first read, meta() is null and loading() is false.
// The result is idle: the header and picker show, with neither the reading row nor a view. While
// another file of the song is being read, the old metadata keeps the state at loaded.
FileTagsTab::Display FileTagsTab::display() const {
    if (session_.audioFiles().isEmpty()) return Display::noAudio;
    if (session_.meta()) return Display::loaded;
    return session_.loading() ? Display::reading : Display::idle;
}

void FileTagsTab::follow(FileTagsSession::Changes changes) {
    using S = FileTagsSession;
    // New metadata rebuilds the three views drawn from it. Because of the else-if, smaller changes
    // only refresh the Tags view, and a rebuild skips that refresh.
    if (changes & S::MetaChanged) {
        tags_->rebuild();
        raw_->rebuild();
        tech_->rebuild();
    } else if (changes & (S::EditsChanged | S::EditingChanged | S::WritingChanged | S::LoadingChanged | S::PathChanged |
                          S::SongChanged)) {
        tags_->refresh();
    }
    if (changes & S::NewCustomChanged) tags_->customSection()->refresh();
    // The Technical view refreshes for checksum, loading, path and song changes, on top of any
    // rebuild above.
    if (changes & (S::ChecksumsChanged | S::LoadingChanged | S::PathChanged | S::SongChanged)) tech_->refresh();
    // History is rebuilt when its records change. Otherwise it is only refreshed for write,
    // loading or path changes.
    if (changes & S::HistoryChanged)
        history_->rebuild();
    else if (changes & (S::WritingChanged | S::LoadingChanged | S::PathChanged))
        history_->refresh();
    if (changes & S::ModeChanged) showMode();
    if (changes & S::PreviewChanged) showPreview();
    // Visibility depends only on the metadata, loading and the song's links, so only those changes
    // work it out again.
    if (changes & (S::MetaChanged | S::LoadingChanged | S::FilesChanged | S::PathChanged)) showDisplay();
}

void FileTagsTab::showDisplay() {
    const Display shown = display();
    noAudio_->setVisible(shown == Display::noAudio);
    main_->setVisible(shown != Display::noAudio);
    reading_->setVisible(shown == Display::reading);
    modes_->setVisible(shown == Display::loaded);
}

void FileTagsTab::showMode() {
    // The session's mode's position in modes(), which is also the picker segment and the stack
    // page.
    const auto index =
        int(std::find(FileTagsSession::modes().begin(), FileTagsSession::modes().end(), session_.mode()) -
            FileTagsSession::modes().begin());
    picker_->setCurrent(index);
    // Only the page shown counts for the stack's size, so a short view is not as tall as the longest.
    for (int i = 0; i < modes_->count(); ++i)
        modes_->widget(i)->setSizePolicy(i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                         i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    modes_->setCurrentIndex(index);
    modes_->updateGeometry();
}

void FileTagsTab::showPreview() {
    const std::optional<TagEdit>& preview = session_.preview();
    if (!preview) {
        // A cleared preview dismisses an open sheet. With no sheet open there is nothing to do.
        if (sheet_) sheet_->dismiss(false);
        return;
    }
    // One sheet at a time, and none while the session has no metadata.
    if (sheet_ || !session_.sharedMeta()) return;
    // The sheet is parented to the window, not the tab, and deletes itself on close. sheet_ is a
    // QPointer, so it becomes null then.
    sheet_ = new TagPreviewSheet(session_.sharedMeta(), *preview, window());
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet_, &TagPreviewSheet::writeRequested, this, [this](const TagEdit& edit) {
        // The write starts at once; closing the preview redraws the tab meanwhile.
        session_.write(edit);
        session_.closePreview();
    });
    // Any other way of closing also clears the session's preview. After a write, closePreview()
    // has already cleared it, so this call does nothing.
    connect(sheet_, &QDialog::finished, this, [this] { session_.closePreview(); });
    sheet_->open();
}

namespace FileTagsUI {

// Registers a factory, so the inspector gets a fresh tab and session from it for each song.
void install(AppContext& app) {
    app.inspectorTabs().set(DetailTab::tags, [](AppContext& context, const QString& songId, QWidget* parent) {
        return new FileTagsTab(context, songId, parent);
    });
}

}  // namespace FileTagsUI
