/*
 * Shows the header of the File & Tags tab: the file's name, or a picker when the song has two or
 * more audio files. It also holds reload and reveal buttons, a wrapping row of summary pills with
 * a writability pill at the trailing edge, and a write-block message. The session's `changed`
 * signal drives partial refreshes. File-related changes refresh the name and picker, and metadata
 * or path changes rebuild the pills. Picking a file only asks the session to change path; the
 * header follows when the session reports it.
 */
#include "ui/filetags/file_tags_header.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/audio_formats.h"
#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_text.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/symbol_view.h"

FileTagsHeader::FileTagsHeader(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      symbol_(new SymbolView(QStringLiteral("waveform.circle.fill"), 20, std::nullopt, this)),
      name_(new ValueText({}, {.size = 13, .weight = kit::Weight::semibold, .maxLines = 1, .elide = Qt::ElideMiddle})),
      picker_(new QComboBox),
      reload_(new IconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Read the file again"))),
      reveal_(new IconButton(QStringLiteral("magnifyingglass"), QStringLiteral("Reveal in Files"))),
      summary_(new QWidget),
      summaryPills_(new QWidget(summary_)),
      summaryRow_(new FlowLayout(summaryPills_)),
      block_(new ValueText({}, {.size = 10.5, .color = [](const Theme&) { return Theme::warn(); }})),
      themed_(
          this,
          [this] {
              static_cast<QBoxLayout*>(layout())->setSpacing(themed_.zi(8));
              // Item 0 of the column is the file row added first in the constructor.
              static_cast<QBoxLayout*>(layout()->itemAt(0)->layout())->setSpacing(themed_.zi(8));
              summaryRow_->setFlowSpacing(themed_.zi(6));
          },
          [this] { refreshSummary(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(themed_.zi(8));
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(themed_.zi(8));
    fileRow->addWidget(symbol_, 0, Qt::AlignVCenter);
    fileRow->addWidget(name_, 1, Qt::AlignVCenter);
    // Both are laid out, but `refreshFiles` shows only one of them.
    fileRow->addWidget(picker_, 1, Qt::AlignVCenter);
    fileRow->addWidget(reload_, 0, Qt::AlignVCenter);
    fileRow->addWidget(reveal_, 0, Qt::AlignVCenter);
    column->addLayout(fileRow);
    summaryRow_->setContentsMargins(0, 0, 0, 0);
    summaryRow_->setFlowSpacing(themed_.zi(6));
    // The facts wrap in a narrow inspector; writability stands apart at the trailing edge.
    auto* summaryLine = new QHBoxLayout(summary_);
    summaryLine->setContentsMargins(0, 0, 0, 0);
    summaryLine->addWidget(summaryPills_, 1, Qt::AlignTop);
    column->addWidget(summary_);
    column->addWidget(block_);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(8);

    connect(reload_, &QAbstractButton::clicked, &session_, &FileTagsSession::reload);
    connect(reveal_, &QAbstractButton::clicked, &session_, &FileTagsSession::revealFile);
    // `activated` fires only on user choice, so setting the index in `refreshFiles` does not call
    // `setPath` again.
    connect(picker_, &QComboBox::activated, this,
            [this](int index) { session_.setPath(picker_->itemData(index).toString()); });
    connect(&session_, &FileTagsSession::changed, this, [this](FileTagsSession::Changes changes) {
        using S = FileTagsSession;
        // Writing changes the picker's enabled state, so it refreshes the file row too.
        if (changes & (S::PathChanged | S::FilesChanged | S::WritingChanged)) refreshFiles();
        if (changes & (S::MetaChanged | S::PathChanged)) refreshSummary();
    });
    refresh();
}

QList<Pill*> FileTagsHeader::pills() const {
    QList<Pill*> pills = summaryPills_->findChildren<Pill*>(Qt::FindDirectChildrenOnly);
    // The writability pill is parented to `summary_`, not `summaryPills_`, so the child search
    // misses it and it is appended here.
    if (writability_) pills << writability_;
    return pills;
}

void FileTagsHeader::refresh() {
    refreshFiles();
    refreshSummary();
}

void FileTagsHeader::refreshFiles() {
    const QList<FileLink> files = session_.audioFiles();
    // For example, a song with one file shows its name; with two, the picker lists "kind: file
    // name" for each.
    const bool choice = files.size() >= 2;
    name_->setVisible(!choice);
    picker_->setVisible(choice);
    name_->setText(AudioFormats::lastPathComponent(session_.path()));
    if (choice) {
        QStringList items;
        for (const FileLink& link : files) items << link.kind + QStringLiteral(": ") + link.fileName();
        QStringList shown;
        for (int i = 0; i < picker_->count(); ++i) shown << picker_->itemText(i);
        // The items are replaced only when their texts differ, so a refresh leaves an unchanged
        // list as it is.
        if (shown != items) {
            picker_->clear();
            for (const FileLink& link : files)
                picker_->addItem(link.kind + QStringLiteral(": ") + link.fileName(), QString(link.path));
        }
        // If the current path is not among the items, `findData` gives -1 and nothing is selected.
        picker_->setCurrentIndex(picker_->findData(session_.path()));
    }
    // Another file is not chosen while this one is being written.
    picker_->setEnabled(!session_.writing());
}

void FileTagsHeader::refreshSummary() {
    const FileMetadata* meta = session_.meta();
    clearLayout(summaryRow_);
    // The old writability pill sits outside the flow layout, so `clearLayout` does not remove it;
    // it is deleted here before a new one is made.
    delete writability_;
    summary_->setVisible(meta != nullptr);
    block_->setVisible(meta && meta->writeBlock);
    if (!meta) return;
    const Theme& theme = themed_.theme();
    const auto makePill = [&](const FileTagsText::SummaryPill& pill, QWidget* parent) {
        auto* widget = new Pill(pill.text, parent, pill.color(theme));
        widget->setToolTip(pill.help);
        return widget;
    };
    for (const FileTagsText::SummaryPill& pill : FileTagsText::summaryPills(*meta))
        summaryRow_->addWidget(makePill(pill, summaryPills_));
    // Added to the summary line rather than the flow, so it stays at the trailing edge while the
    // other pills wrap.
    writability_ = makePill(FileTagsText::writabilityPill(*meta), summary_);
    summary_->layout()->addWidget(writability_);
    summary_->layout()->setAlignment(writability_, Qt::AlignTop);
    block_->setText(meta->writeBlock.value_or(QString()));
}
