/*
 * Builds the check shown before a tag write: a three-column table of field, before and after, an
 * optional ID3 version picker and ID3v1 switch, and two notes on backup and audio safety. The
 * sheet keeps its own copy of the edit, and the picker and switch change only that copy. Each
 * change calls showChanges, which asks TagWriter::preview for the lines again and rebuilds every
 * row, so the table always matches the choices. Saving is enabled only while the preview has at
 * least one line; Write to File copies the edit, dismisses the sheet, then emits the copy through
 * writeRequested.
 */
#include "ui/filetags/tag_preview_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "audio/writer/tag_preview.h"
#include "ui/filetags/file_tags_text.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/form_parts.h"

namespace {

// Wraps one colour as a ThemeColor, so it stays the same under every theme.
ThemeColor fixed(QColor color) {
    return [color](const Theme&) { return color; };
}

// Reads the theme's text2 each time the theme is applied, unlike fixed().
ThemeColor text2() {
    return [](const Theme& t) { return t.text2; };
}

// Only the alpha changes (opacity from 0 to 1); the hue is kept.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// A line of the three columns: the field 150 wide, then before and after sharing the rest.
QWidget* columns(QWidget* field, QWidget* before, QWidget* after, QWidget* into = nullptr) {
    // With into given, its existing layout is reused as a box layout, or a zero-margin horizontal
    // one is made; the three widgets are appended either way.
    QWidget* row = into ? into : new QWidget;
    auto* box = static_cast<QBoxLayout*>(row->layout());
    if (!box) {
        box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
    }
    // An Ignored horizontal policy makes before and after take width from their stretch of 1
    // alone, not from their text, so a long value cannot widen its column; they split the width
    // left after the field equally.
    before->setSizePolicy(QSizePolicy::Ignored, before->sizePolicy().verticalPolicy());
    after->setSizePolicy(QSizePolicy::Ignored, after->sizePolicy().verticalPolicy());
    box->addWidget(field, 0, Qt::AlignTop);
    box->addWidget(before, 1, Qt::AlignTop);
    box->addWidget(after, 1, Qt::AlignTop);
    return row;
}

}  // namespace

// A file without an ID3v2 tag counts as version 3.
int TagPreviewSheet::fileVersion(const FileMetadata& meta) { return meta.id3 ? meta.id3->major : 3; }

TagPreviewSheet::TagPreviewSheet(std::shared_ptr<const FileMetadata> meta, const TagEdit& edit, QWidget* parent)
    : EditorSheet(FileTagsText::previewTitle(meta->url), parent, QSize(780, 580), QStringLiteral("Write to File")),
      meta_(std::move(meta)),
      edit_(edit),
      list_(new QVBoxLayout),
      noChanges_(new ValueText(QStringLiteral("No changes — the file already has these values."), {.size = 12})) {
    form()->add(new ValueText(QStringLiteral("Check the changes. Nothing is written until you click Write to File."),
                              {.size = 12, .color = text2()}));

    auto* changes = new QWidget;
    auto* changeBox = new QVBoxLayout(changes);
    changeBox->setContentsMargins(0, 0, 0, 0);
    changeBox->setSpacing(4);
    // Style of the BEFORE and AFTER headings; the FIELD heading adds width 150 to line up with
    // each row's label.
    const ValueText::Style head{.size = 9.5, .weight = kit::Weight::bold, .color = text2(), .selectable = false};
    // The headings sit over the rows' content, inside the same margins (on no panel).
    changeBox->addWidget(columns(
        new ValueText(QStringLiteral("FIELD"),
                      {.size = 9.5, .weight = kit::Weight::bold, .color = text2(), .width = 150, .selectable = false}),
        new ValueText(QStringLiteral("BEFORE"), head), new ValueText(QStringLiteral("AFTER"), head),
        new RoundedBox(Qt::Horizontal, 6, 6, 0)));
    // list_ holds only the change rows, which showChanges empties and refills.
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(4);
    changeBox->addLayout(list_);
    changeBox->addWidget(noChanges_);
    form()->add(changes);

    // The version row appears for any MP3, and for other containers only when an ID3v2 tag was
    // read.
    const bool mp3 = meta_->container == AudioContainer::mp3;
    if (mp3 || meta_->id3) {
        auto* row = new QWidget;
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new ValueText(QStringLiteral("ID3 version"), {.size = 11, .selectable = false}), 0,
                       Qt::AlignVCenter);
        version_ = new QComboBox;
        version_->addItem(QStringLiteral("ID3v2.3 (most compatible)"), 3);
        version_->addItem(QStringLiteral("ID3v2.4 (UTF-8)"), 4);
        // The 2.2 entry exists only for a v2.2 file, so that file's own version can be selected.
        if (meta_->id3 && meta_->id3->major == 2) version_->addItem(QStringLiteral("ID3v2.2 (upgrade to 2.3)"), 2);
        // Selects the edit's requested version, else the file's; e.g. an MP3 with no ID3v2 tag and
        // no request selects 3.
        version_->setCurrentIndex(version_->findData(edit_.id3Version ? int(*edit_.id3Version) : fileVersion(*meta_)));
        box->addWidget(version_, 0, Qt::AlignVCenter);
        // activated fires on a user choice only, not on the setCurrentIndex above, so building the
        // sheet leaves edit_ unchanged.
        connect(version_, &QComboBox::activated, this,
                [this](int index) { chooseVersion(version_->itemData(index).toInt()); });
        if (mp3) {
            id3v1_ = new QCheckBox(QStringLiteral("Also keep an ID3v1 tag"));
            // Without a choice in the edit, checked only when the file has an ID3v1 tag and the
            // edit does not strip everything.
            id3v1_->setChecked(edit_.writeID3v1.value_or(meta_->id3v1.has_value() && !edit_.stripAll));
            box->addWidget(id3v1_, 0, Qt::AlignVCenter);
            connect(id3v1_, &QCheckBox::toggled, this, [this](bool on) {
                // Stores an explicit choice, which from now on overrides that default.
                edit_.writeID3v1 = on;
                showChanges();
            });
        }
        box->addStretch(1);
        form()->add(row);
    }

    auto* notes = new QWidget;
    auto* notesBox = new QVBoxLayout(notes);
    notesBox->setContentsMargins(0, 0, 0, 0);
    notesBox->setSpacing(3);
    const ValueText::Style note{.size = 10.5, .color = text2()};
    notesBox->addWidget(new SymbolText(
        QStringLiteral("clock.arrow.circlepath"),
        QStringLiteral("The original tags are backed up first — Undo / Restore Original Tags in the History view."),
        note));
    notesBox->addWidget(new SymbolText(QStringLiteral("checkmark.shield"),
                                       QStringLiteral("The audio is copied byte for byte, never re-encoded, and "
                                                      "checked to be identical before the file is replaced."),
                                       note));
    form()->add(notes);

    connect(this, &EditorSheet::saveRequested, this, [this] {
        // The edit is copied into the lambda before dismiss, and that copy is what the signal
        // carries.
        const TagEdit edit = edit_;
        dismiss(true);
        emit writeRequested(edit);
    });
    connect(this, &EditorSheet::cancelRequested, this, [this] { dismiss(false); });
    // Runs after every control exists, so the table and the save state are right when the sheet
    // opens.
    showChanges();
}

QList<int> TagPreviewSheet::versionChoices() const {
    QList<int> out;
    if (version_)
        for (int i = 0; i < version_->count(); ++i) out << version_->itemData(i).toInt();
    return out;
}

void TagPreviewSheet::chooseVersion(int version) {
    // Choosing the file's own version leaves the writer's default in force.
    if (version == fileVersion(*meta_))
        edit_.id3Version.reset();
    else
        edit_.id3Version = std::uint8_t(version);
    // Re-runs the preview so the table shows what the chosen version would write.
    showChanges();
}

// Recomputes changes_ from the file's metadata and the current edit, then replaces every row.
void TagPreviewSheet::showChanges() {
    changes_ = TagWriter::preview(*meta_, edit_);
    clearLayout(list_);
    for (const FieldChange& change : changes_) {
        auto* row = new RoundedBox(Qt::Horizontal, 6, 6, 0.04);
        // An empty old value shows as a dash; it is struck through only when it had text and
        // differs from the new value.
        auto* before = new ValueText(change.before.isEmpty() ? QStringLiteral("—") : change.before,
                                     {.size = 11,
                                      .color = fixed(faded(Theme::danger(), 0.85)),
                                      .maxLines = 4,
                                      .struckThrough = !change.before.isEmpty() && change.before != change.after});
        // An empty new value means the writer drops the field, shown as "(removed)" in the warning
        // colour.
        const bool removed = change.after.isEmpty();
        auto* after = new ValueText(removed ? QStringLiteral("(removed)") : change.after,
                                    {.size = 11, .color = fixed(removed ? Theme::warn() : Theme::ok()), .maxLines = 4});
        // Goes through columns() with the row as target, so rows share the headings' widths.
        columns(new ValueText(change.label, {.size = 11, .weight = kit::Weight::semibold, .maxLines = 2, .width = 150}),
                before, after, row);
        list_->addWidget(row);
    }
    noChanges_->setVisible(changes_.isEmpty());
    // Write to File stays disabled while the preview finds nothing to change.
    setCanSave(!changes_.isEmpty());
}
