#include "ui/batch/field_editor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "batch/batch_tokens.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/batch/preset_bar.h"
#include "ui/batch/preset_edits.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

namespace {

NoteLabel::Color text2() {
    return [](const Theme& t) { return t.text2; };
}

}  // namespace

FieldEditor::FieldEditor(BatchEditSheet& sheet, QWidget* parent)
    : QScrollArea(parent),
      sheet_(sheet),
      content_(new QWidget),
      bar_(new PresetBar(sheet, content_)),
      custom_(new QWidget(content_)),
      customRows_(new QVBoxLayout(custom_)),
      newName_(new CadenzoTextField(QStringLiteral("New custom field name (e.g. LABELCODE)"), content_)),
      add_(new NeonButton(QStringLiteral("Add Field"), content_, false)),
      themed_(this, [this] { applyMetrics(); }) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(content_);
    column->addWidget(bar_);
    auto* hint = new NoteLabel(BatchSheetText::fieldsHint(), 10.5, content_, kit::Weight::regular, text2());
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("fieldGrid"));
    for (size_t i = 0; i < kAllBatchFields.size(); ++i) {
        const BatchField batchField = kAllBatchFields[i];
        auto* cell = new QWidget(content_);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(2);
        auto* input = new CadenzoTextField(BatchFields::placeholder(batchField));
        input->setObjectName(BatchFields::rawValue(batchField));
        fields_[i] = input;
        cellColumn->addWidget(new LabeledField(BatchFields::label(batchField), input, cell));
        auto* where = new NoteLabel(BatchFields::where(batchField), 9, cell, kit::Weight::regular, text2());
        where->setWordWrap(true);
        cellColumn->addWidget(where);
        grid->addWidget(cell, int(i / 2), int(i % 2), Qt::AlignTop);
        connect(input, &QLineEdit::textEdited, this, [this, batchField](const QString& text) {
            BatchPreset preset = sheet_.preset();
            preset.values[BatchFields::rawValue(batchField)] = text;
            sheet_.editPreset(preset);
        });
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    column->addWidget(new GroupTitle(QStringLiteral("Custom file tags"), content_));
    customRows_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(custom_);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(newName_, 1);
    addRow->addWidget(add_);
    addRow->addStretch(1);
    column->addLayout(addRow);

    column->addWidget(new GroupTitle(QStringLiteral("Where to apply"), content_));
    const QString texts[] = {
        QStringLiteral("Update the catalog (Cadenzo's database)"),
        QStringLiteral("Write tags into each song's master audio file (backed up first, audio never re-encoded)"),
        QStringLiteral("Add the composer as a 100% writer on songs that have no writers yet"),
        QStringLiteral("Also write each song's own title, ISRC, BPM, key and UPC from the catalog into its file")};
    bool BatchPreset::*switches[] = {&BatchPreset::toCatalog, &BatchPreset::toFiles, &BatchPreset::addWriterIfMissing,
                                     &BatchPreset::syncCodes};
    for (size_t i = 0; i < toggles_.size(); ++i) {
        toggles_[i] = new QCheckBox(texts[i], content_);
        column->addWidget(toggles_[i]);
        bool BatchPreset::*member = switches[i];
        connect(toggles_[i], &QCheckBox::toggled, this, [this, member](bool on) {
            BatchPreset preset = sheet_.preset();
            if (preset.*member == on) return;
            preset.*member = on;
            sheet_.editPreset(preset);
            refreshToggles();
        });
    }
    column->addStretch(1);
    setWidget(content_);
    content_->setAutoFillBackground(false);

    connect(add_, &QAbstractButton::clicked, this, &FieldEditor::addCustom);
    connect(&sheet_, &BatchEditSheet::presetChanged, this, &FieldEditor::showPreset);
    showPreset();
    applyMetrics();
}

QList<CadenzoTextField*> FieldEditor::customFields() const {
    return custom_->findChildren<CadenzoTextField*>(QString(), Qt::FindChildrenRecursively);
}

void FieldEditor::showPreset() {
    const BatchPreset& preset = sheet_.preset();
    for (size_t i = 0; i < kAllBatchFields.size(); ++i) fields_[i]->setValue(preset.value(kAllBatchFields[i]));
    bool BatchPreset::*switches[] = {&BatchPreset::toCatalog, &BatchPreset::toFiles, &BatchPreset::addWriterIfMissing,
                                     &BatchPreset::syncCodes};
    for (size_t i = 0; i < toggles_.size(); ++i) {
        const QSignalBlocker block(toggles_[i]);
        toggles_[i]->setChecked(preset.*switches[i]);
    }
    refreshToggles();
    rebuildCustom();
}

void FieldEditor::refreshToggles() {
    const BatchPreset& preset = sheet_.preset();
    // A greyed-out option keeps its tick; planning counts it as off.
    addWriter()->setEnabled(preset.toCatalog);
    syncCodes()->setEnabled(preset.toFiles);
}

void FieldEditor::rebuildCustom() {
    while (QLayoutItem* item = customRows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // std::map keeps the names in plain code-point order, upper case before lower case.
    for (const auto& [name, value] : sheet_.preset().custom) {
        auto* row = new QWidget(custom_);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        auto* label = new NoteLabel(name, 11, row, kit::Weight::semibold, [](const Theme& t) { return t.text; });
        label->setFixedWidth(themed_.zi(150));
        box->addWidget(label);
        auto* input = new CadenzoTextField(QStringLiteral("Value or token"), row);
        input->setValue(value);
        box->addWidget(input, 1);
        auto* remove = new IconButton(QStringLiteral("xmark.circle"), QStringLiteral("Remove"), row);
        box->addWidget(remove);
        customRows_->addWidget(row);
        const QString key = name;
        connect(input, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            BatchPreset preset = sheet_.preset();
            preset.custom[key] = text;
            sheet_.editPreset(preset);
        });
        connect(remove, &QAbstractButton::clicked, this, [this, key] {
            BatchPreset preset = sheet_.preset();
            preset.custom.erase(key);
            sheet_.editPreset(preset);
            rebuildCustom();
        });
    }
}

void FieldEditor::addCustom() {
    const QString name = PresetEdits::trimSpacesAndTabs(newName_->text());
    if (name.isEmpty()) return;
    BatchPreset preset = sheet_.preset();
    preset.custom[name] = QString();
    sheet_.editPreset(preset);
    newName_->clear();
    rebuildCustom();
}

void FieldEditor::applyMetrics() {
    const UIState& ui = themed_.ui();
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    column->setContentsMargins(ui.pad(4));
    column->setSpacing(themed_.zi(12));
    if (auto* grid = content_->findChild<QGridLayout*>(QStringLiteral("fieldGrid"))) {
        grid->setHorizontalSpacing(themed_.zi(12));
        grid->setVerticalSpacing(themed_.zi(10));
    }
    newName_->setMaximumWidth(themed_.zi(280));
    newName_->setMinimumWidth(themed_.zi(120));
    for (QCheckBox* toggle : toggles_) toggle->setFont(ui.font(12));
}
