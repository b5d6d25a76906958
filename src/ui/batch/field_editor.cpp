/*
 * Builds the batch sheet's editing column inside this scroll area. It holds the preset bar, a
 * hint, a grid of one cell per batch field, the custom tag rows with a name box, Add and a refusal
 * note, and four option switches. Each input edits by copying the session's preset, changing one
 * member and handing it to editPreset. The session's presetChanged signal drives showPreset, which
 * refills the fields and switches and rebuilds the custom rows. Width and theme changes reach
 * placeFields, which moves the grid's cells only when the column count changes.
 */
#include "ui/batch/field_editor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "ui/batch/batch_session.h"
#include "ui/batch/check_line.h"
#include "ui/batch/column_scroll.h"
#include "ui/batch/preset_bar.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

namespace {

// The colour of secondary text, shared by the hint and the note under each field.
NoteLabel::Color text2() {
    return [](const Theme& t) { return t.text2; };
}

// Two columns of fields need this much room (design points); below it they stand in one.
constexpr double kTwoColumnsWidth = 520;

using Toggle = BatchSheetText::Toggle;
// kToggles and kSwitches pair up by index: switch i shows the text of kToggles[i] and writes the
// preset member kSwitches[i]. toggles_ and the toCatalog()…syncCodes() accessors rely on this same
// order.
constexpr std::array<Toggle, 4> kToggles = {Toggle::toCatalog, Toggle::toFiles, Toggle::addWriter, Toggle::syncCodes};
constexpr std::array<bool BatchPreset::*, 4> kSwitches = {&BatchPreset::toCatalog, &BatchPreset::toFiles,
                                                          &BatchPreset::addWriterIfMissing, &BatchPreset::syncCodes};

}  // namespace

FieldEditor::FieldEditor(BatchSession& session, QWidget* parent)
    : QScrollArea(parent),
      session_(session),
      content_(new QWidget),
      bar_(new PresetBar(session, content_)),
      grid_(new QGridLayout),
      custom_(new QWidget(content_)),
      customRows_(new QVBoxLayout(custom_)),
      newName_(new CadenzoTextField(QStringLiteral("New custom field name (e.g. LABELCODE)"), content_)),
      add_(new NeonButton(QStringLiteral("Add Field"), content_, false)),
      refusal_(
          new NoteLabel(QString(), 11, content_, kit::Weight::regular, [](const Theme&) { return Theme::danger(); })),
      themed_(this, [this] { applyMetrics(); }) {
    // content_ gets no parent in its initialiser; ColumnScroll::setUp later hands it to this area.
    auto* column = new QVBoxLayout(content_);
    column->addWidget(bar_);
    auto* hint = new NoteLabel(BatchSheetText::fieldsHint(), 10.5, content_, kit::Weight::regular, text2());
    hint->setWordWrap(true);
    column->addWidget(hint);

    // The index i is shared by kAllBatchFields, fields_ and cells_.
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
        cells_[i] = cell;
        // textEdited is emitted for typing only, not for text set from code, so refilling the
        // field in showPreset writes nothing back.
        connect(input, &QLineEdit::textEdited, this, [this, batchField](const QString& text) {
            BatchPreset preset = session_.preset();
            // The typed text is kept under the field's raw value in the preset's values, tokens
            // included.
            preset.values[BatchFields::rawValue(batchField)] = text;
            session_.editPreset(preset);
        });
    }
    // The grid stays empty until placeFields puts the cells in it.
    column->addLayout(grid_);

    column->addWidget(new GroupTitle(QStringLiteral("Custom file tags"), content_));
    customRows_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(custom_);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(newName_, 1);
    addRow->addWidget(add_);
    addRow->addStretch(1);
    column->addLayout(addRow);
    refusal_->setWordWrap(true);
    refusal_->hide();
    column->addWidget(refusal_);

    column->addWidget(new GroupTitle(QStringLiteral("Where to apply"), content_));
    for (size_t i = 0; i < toggles_.size(); ++i) {
        toggles_[i] = new CheckLine(BatchSheetText::toggleText(kToggles[i]), content_);
        column->addWidget(toggles_[i]);
        bool BatchPreset::*member = kSwitches[i];
        // toggled also fires when setChecked is called from code, which showPreset blocks; the
        // equality check skips a write when the preset already agrees.
        connect(toggles_[i]->box(), &QCheckBox::toggled, this, [this, member](bool on) {
            BatchPreset preset = session_.preset();
            if (preset.*member == on) return;
            preset.*member = on;
            session_.editPreset(preset);
            // Greys out or restores the switches that depend on the one just changed.
            refreshToggles();
        });
    }
    column->addStretch(1);
    // With the vertical bar always shown, the viewport width that placeFields measures does not
    // change when the content grows taller than the view.
    ColumnScroll::setUp(this, content_, Qt::ScrollBarAlwaysOn);

    // Return in the name box adds the tag (the sheet would otherwise take it as "Preview").
    newName_->installEventFilter(this);
    connect(add_, &QAbstractButton::clicked, this, &FieldEditor::addCustom);
    // Typing a new name hides any earlier refusal.
    connect(newName_, &QLineEdit::textEdited, refusal_, &QWidget::hide);
    connect(&session_, &BatchSession::presetChanged, this, &FieldEditor::showPreset);
    // Fills everything from the current preset once; later changes arrive through presetChanged.
    showPreset();
    applyMetrics();
}

QCheckBox* FieldEditor::toCatalog() const { return toggles_[0]->box(); }
QCheckBox* FieldEditor::toFiles() const { return toggles_[1]->box(); }
QCheckBox* FieldEditor::addWriter() const { return toggles_[2]->box(); }
QCheckBox* FieldEditor::syncCodes() const { return toggles_[3]->box(); }

QList<CadenzoTextField*> FieldEditor::customFields() const {
    // The rows are built in the preset's custom map order, so the inputs come back in name order.
    return custom_->findChildren<CadenzoTextField*>(QString(), Qt::FindChildrenRecursively);
}

bool FieldEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == newName_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consumed so Return or Enter never reaches the sheet's default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addCustom();
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void FieldEditor::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeFields();
}

void FieldEditor::placeFields() {
    // For example, a viewport at least as wide as 520 scaled by zi gives two columns, and cell 5
    // goes to row 2, column 1; in one column it goes to row 5, column 0.
    const int columns = viewport()->width() >= themed_.zi(kTwoColumnsWidth) ? 2 : 1;
    // applyMetrics sets columns_ to 0 to force the cells to be placed again.
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget* cell : cells_) grid_->removeWidget(cell);
    for (size_t i = 0; i < cells_.size(); ++i)
        grid_->addWidget(cells_[i], int(i) / columns, int(i) % columns, Qt::AlignTop);
    grid_->setColumnStretch(0, 1);
    // In one column the second grid column gets no stretch, so the first takes the whole width.
    grid_->setColumnStretch(1, columns == 2 ? 1 : 0);
}

void FieldEditor::showPreset() {
    const BatchPreset& preset = session_.preset();
    for (size_t i = 0; i < kAllBatchFields.size(); ++i) fields_[i]->setValue(preset.value(kAllBatchFields[i]));
    for (size_t i = 0; i < toggles_.size(); ++i) {
        // Without the blocker, the toggled handler would write each value back into the preset
        // while it is being shown.
        const QSignalBlocker block(toggles_[i]->box());
        toggles_[i]->box()->setChecked(preset.*kSwitches[i]);
    }
    refreshToggles();
    rebuildCustom();
}

void FieldEditor::refreshToggles() {
    const BatchPreset& preset = session_.preset();
    // A greyed-out option keeps its tick; planning counts it as off.
    addWriter()->setEnabled(preset.toCatalog);
    syncCodes()->setEnabled(preset.toFiles);
}

void FieldEditor::rebuildCustom() {
    // Empties the layout item by item. Widgets are deleted later because this runs from a Remove
    // button's click, and that button belongs to a row being torn down.
    while (QLayoutItem* item = customRows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // std::map keeps the names in plain code-point order, upper case before lower case.
    for (const auto& [name, value] : session_.preset().custom) {
        auto* row = new QWidget(custom_);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        auto* label = new ElidedNote(11, row, kit::Weight::semibold, [](const Theme& t) { return t.text; });
        label->setFullText(name);
        label->setFixedWidth(themed_.zi(150));
        box->addWidget(label);
        auto* input = new CadenzoTextField(QStringLiteral("Value or token"), row);
        input->setValue(value);
        box->addWidget(input, 1);
        auto* remove = new IconButton(QStringLiteral("xmark.circle"), QStringLiteral("Remove"), row);
        box->addWidget(remove);
        customRows_->addWidget(row);
        // A copy of the name goes into the lambdas, which outlive this loop and the map entry it
        // binds.
        const QString key = name;
        connect(input, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            BatchPreset preset = session_.preset();
            preset.custom[key] = text;
            session_.editPreset(preset);
        });
        connect(remove, &QAbstractButton::clicked, this, [this, key] {
            BatchPreset preset = session_.preset();
            preset.custom.erase(key);
            session_.editPreset(preset);
            // Rebuilt at once so the removed tag's row disappears.
            rebuildCustom();
        });
    }
}

void FieldEditor::addCustom() {
    QString refusal;
    // A refused name fills `refusal`; an empty result means nothing was refused.
    if (session_.addCustomTag(newName_->text(), &refusal)) {
        newName_->clear();
        refusal_->hide();
        rebuildCustom();
        return;
    }
    // An empty name changes nothing; a refused one keeps the text to be corrected.
    refusal_->setText(refusal);
    refusal_->setVisible(!refusal.isEmpty());
    if (!refusal.isEmpty()) revealRefusal();
}

void FieldEditor::revealRefusal() {
    // The sentence stands under the name box, which may be the last thing in view: laid out
    // now, then both brought into view, the box last so that it stays when both do not fit.
    content_->layout()->activate();
    // Runs the pending layout requests so the just-shown refusal has its geometry before
    // ensureWidgetVisible measures it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int margin = themed_.zi(8);
    ensureWidgetVisible(refusal_, margin, margin);
    ensureWidgetVisible(newName_, margin, margin);
}

// Sets the zoom-dependent margins, spacing and widths, then places the grid again, because the
// two-column threshold scales too.
void FieldEditor::applyMetrics() {
    const UIState& ui = themed_.ui();
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    column->setContentsMargins(ui.pad(4));
    column->setSpacing(themed_.zi(12));
    grid_->setHorizontalSpacing(themed_.zi(12));
    grid_->setVerticalSpacing(themed_.zi(10));
    newName_->setMaximumWidth(themed_.zi(280));
    newName_->setMinimumWidth(themed_.zi(120));
    // Rows built earlier keep the name width of the old zoom unless it is set again here.
    for (ElidedNote* name : custom_->findChildren<ElidedNote*>()) name->setFixedWidth(themed_.zi(150));
    columns_ = 0;
    placeFields();
}
