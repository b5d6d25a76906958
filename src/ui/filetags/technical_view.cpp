/*
 * Builds the Technical view: labelled rows from FileTagsText::technicalRows, a divider, a checksum
 * area with its button, spinner and digests, a loudness row, and the reader's technical notes.
 * rebuild replaces the rows and notes for the current metadata, keeps a label-to-widget list for
 * value(), and ends with refresh. refresh switches the checksum area between button, spinner and
 * results from the session's state, and shows loudness from the catalogue's song. The button only
 * starts the checksums in the session; their results appear when refresh next runs.
 */
#include "ui/filetags/technical_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "store/catalog_store.h"
#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_text.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/buttons.h"

namespace {

// Shared by every label; 130 wide so each value starts at the same x.
const ValueText::Style kLabel{.size = 11,
                              .weight = kit::Weight::semibold,
                              .color = [](const Theme& t) { return t.text2; },
                              .width = 130,
                              .selectable = false};

// Monospaced, so the characters of each digest have equal width.
ValueText* digest() { return new ValueText({}, {.size = 10, .design = kit::Design::monospaced}); }

}  // namespace

TechnicalView::TechnicalView(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      rowsBox_(new QVBoxLayout),
      compute_(new NeonButton(QStringLiteral("Compute SHA-256"), nullptr, false)),
      spinner_(new BusyIndicator(14)),
      digests_(new QWidget),
      fileDigest_(digest()),
      audioDigest_(digest()),
      loudness_(nullptr),
      loudnessText_(new ValueText({}, {.size = 11.5})),
      notesBox_(new QVBoxLayout),
      themed_(this, [this] {
          // Reaches the column through layout(), the QVBoxLayout set on this widget below.
          static_cast<QVBoxLayout*>(layout())->setSpacing(themed_.zi(6));
          rowsBox_->setSpacing(themed_.zi(6));
          notesBox_->setSpacing(themed_.zi(6));
      }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(themed_.zi(6));
    rowsBox_->setContentsMargins(0, 0, 0, 0);
    rowsBox_->setSpacing(themed_.zi(6));
    column->addLayout(rowsBox_);

    auto* divider = new QWidget;
    auto* dividerBox = new QVBoxLayout(divider);
    // The divider's vertical padding scales with the theme but is set only here, not in the
    // themed_ callback.
    dividerBox->setContentsMargins(0, themed_.zi(4), 0, themed_.zi(4));
    dividerBox->addWidget(new Divider);
    column->addWidget(divider);

    auto* sums = new QWidget;
    auto* sumsBox = new QVBoxLayout(sums);
    sumsBox->setContentsMargins(0, 0, 0, 0);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(compute_);
    buttonRow->addWidget(spinner_);
    buttonRow->addStretch(1);
    sumsBox->addLayout(buttonRow);
    auto* digestBox = new QVBoxLayout(digests_);
    digestBox->setContentsMargins(0, 0, 0, 0);
    digestBox->setSpacing(3);
    const ValueText::Style caption{.size = 10, .color = [](const Theme& t) { return t.text2; }, .selectable = false};
    digestBox->addWidget(fileDigest_);
    digestBox->addWidget(audioDigest_);
    digestBox->addWidget(new ValueText(QStringLiteral("The audio-only checksum ignores tags: it stays the same when "
                                                      "tags change, and matches between copies of the same master."),
                                       caption));
    sumsBox->addWidget(digests_);
    // The whole checksum area sits to the right of one "Checksums" label.
    column->addWidget(labeled(QStringLiteral("Checksums"), sums));

    // Kept as a member so refresh can hide the row with its label.
    loudness_ = labeled(QStringLiteral("Loudness"), loudnessText_);
    column->addWidget(loudness_);
    notesBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(notesBox_);
    column->addStretch(1);

    // The button only starts the session's work; the digests show through refresh.
    connect(compute_, &QAbstractButton::clicked, &session_, &FileTagsSession::computeChecksums);
    rebuild();
}

// The label is top-aligned so a value of several lines hangs beside its first line; the content
// takes all remaining width.
QWidget* TechnicalView::labeled(const QString& label, QWidget* content) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new ValueText(label, kLabel), 0, Qt::AlignTop);
    box->addWidget(content, 1, Qt::AlignTop);
    return row;
}

// Matches by label text; the first match wins if labels repeat, null if none does.
ValueText* TechnicalView::value(const QString& label) const {
    for (const auto& [name, text] : values_)
        if (name == label) return text;
    return nullptr;
}

void TechnicalView::rebuild() {
    // Rows and notes are cleared with their lists, so value() and notes_ refer only to the current
    // rows.
    clearLayout(rowsBox_);
    values_.clear();
    clearLayout(notesBox_);
    notes_.clear();
    // Without metadata the rows and notes stay empty, but refresh still runs.
    if (const FileMetadata* meta = session_.meta()) {
        for (const auto& [label, text] : FileTagsText::technicalRows(*meta)) {
            auto* value = new ValueText(text, {.size = 11.5});
            values_.append({label, value});
            rowsBox_->addWidget(labeled(label, value));
        }
        for (const QString& note : meta->tech.notes) {
            auto* line = new SymbolText(QStringLiteral("info.circle"), note,
                                        {.size = 10.5, .color = [](const Theme& t) { return t.text2; }});
            notesBox_->addWidget(line);
            notes_ << line;
        }
    }
    refresh();
}

void TechnicalView::refresh() {
    // Without sums, the button shows when idle and the spinner while hashing; with sums only the
    // digests show, whatever hashing says.
    const std::optional<FileTagsSession::Checksums> sums = session_.checksums();
    const bool hashing = session_.hashing();
    compute_->setVisible(!sums && !hashing);
    // The button is disabled while the metadata is not the shown file's.
    compute_->setEnabled(session_.metaIsCurrent());
    spinner_->setVisible(!sums && hashing);
    digests_->setVisible(sums.has_value());
    if (sums) {
        fileDigest_->setText(QStringLiteral("File SHA-256: ") + sums->file);
        audioDigest_->setText(QStringLiteral("Audio-only SHA-256: ") + sums->audio);
    }
    // Loudness comes from the catalogue's stored song, not from the file; the row is hidden when
    // there is no song or it has no loudness.
    const std::optional<Song> song = session_.app().store().song(session_.songId());
    const bool loud = song && song->hasLoudness();
    loudness_->setVisible(loud);
    if (loud)
        loudnessText_->setText(
            FileTagsText::loudnessLine(song->lufs, song->loudnessRange, song->truePeak, song->samplePeak));
}
