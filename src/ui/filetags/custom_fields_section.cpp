/*
 * Builds the Tags view's custom-field and bext sections from a `FileTagsSession`. `rebuild`
 * recreates the rows when the metadata changes, and `refresh` updates visibility and values from
 * the session's editing state and pending edits. Every user change goes back through the session,
 * usually via `changeEdits`, rather than into the widgets' own state. In the custom section, the
 * file's own fields live in `fileBox_`, while pending names the file lacks appear as "NEW" rows in
 * `newBox_`. Those NEW rows are rebuilt only when their names or values change.
 */
#include "ui/filetags/custom_fields_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

namespace {

// Shared label style for field names, used in both sections.
const ValueText::Style kName{.size = 11, .weight = kit::Weight::semibold, .maxLines = 2, .width = 150};

// Installs the new box as the owner's layout; the themed callbacks later reach it through
// `layout()`.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* box = new QVBoxLayout(owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

QHBoxLayout* row() {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    return box;
}

}  // namespace

// ---- CustomFieldsSection -------------------------------------------------------------------

CustomFieldsSection::CustomFieldsSection(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      note_(new ValueText(QStringLiteral("None. Custom fields (ID3 TXXX / FLAC comments) hold anything else: catalog "
                                         "numbers, mood, PRO IDs…"),
                          {.size = 11, .color = [](const Theme& t) { return t.text2; }})),
      fileBox_(new QVBoxLayout),
      newBox_(new QVBoxLayout),
      addRow_(new QWidget),
      name_(new CadenzoTextField(QStringLiteral("Field name (e.g. CATALOG)"))),
      value_(new CadenzoTextField(QStringLiteral("Value"))),
      add_(new NeonButton(QStringLiteral("Add"), nullptr, false)),
      themed_(this, [this] {
          // Runs on theme changes and re-applies the spacings and width the constructor sets, so
          // they follow `themed_`.
          const int spacing = themed_.zi(6);
          static_cast<QVBoxLayout*>(layout())->setSpacing(spacing);
          fileBox_->setSpacing(spacing);
          newBox_->setSpacing(spacing);
          name_->setFixedWidth(themed_.zi(170));
      }) {
    QVBoxLayout* box = column(this, themed_.zi(6));
    box->addWidget(new GroupTitle(QStringLiteral("Custom fields")));
    box->addWidget(note_);
    // The file's fields come first, then the pending NEW rows, then the add row.
    for (QVBoxLayout* inner : {fileBox_, newBox_}) {
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(themed_.zi(6));
        box->addLayout(inner);
    }
    auto* add = new QHBoxLayout(addRow_);
    add->setContentsMargins(0, 0, 0, 0);
    name_->setFixedWidth(themed_.zi(170));
    add->addWidget(name_, 0, Qt::AlignVCenter);
    add->addWidget(value_, 1, Qt::AlignVCenter);
    add->addWidget(add_, 0, Qt::AlignVCenter);
    box->addWidget(addRow_);

    // `textEdited` fires only on user typing, so the `setValue` calls in `refresh` do not loop
    // back into the session.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { session_.setNewCustom(text, session_.newCustomValue()); });
    connect(value_, &QLineEdit::textEdited, this,
            [this](const QString& text) { session_.setNewCustom(session_.newCustomName(), text); });
    // The add button calls the session directly; the section learns of the result when it is
    // refreshed.
    connect(add_, &QAbstractButton::clicked, &session_, &FileTagsSession::addCustom);
    rebuild();
}

// With no metadata the file rows stay empty; the NEW rows and the note still come from the pending
// edits via `refresh`.
void CustomFieldsSection::rebuild() {
    clearLayout(fileBox_);
    rows_.clear();
    if (const FileMetadata* meta = session_.meta()) {
        for (const TagField& field : meta->customFields()) {
            // The three widget pointers are filled in below, before the row is appended to
            // `rows_`.
            FileRow fileRow{PendingEditsView::customName(field), field.value, nullptr, nullptr, nullptr};
            auto* widget = new QWidget;
            QHBoxLayout* line = row();
            widget->setLayout(line);
            line->addWidget(new ValueText(fileRow.name, kName), 0, Qt::AlignVCenter);
            fileRow.value = new ValueText(field.value, {.size = 11, .maxLines = 4});
            line->addWidget(fileRow.value, 1, Qt::AlignVCenter);
            fileRow.edit = new CadenzoTextField;
            line->addWidget(fileRow.edit, 1, Qt::AlignVCenter);
            fileRow.button = new IconButton(QStringLiteral("minus.circle"));
            line->addWidget(fileRow.button, 0, Qt::AlignVCenter);
            // Name and file value are copied into the lambdas, so they keep working after `rows_`
            // is cleared by the next rebuild.
            const QString name = fileRow.name;
            const QString fileValue = fileRow.fileValue;
            connect(fileRow.edit, &QLineEdit::textEdited, this, [this, name, fileValue](const QString& text) {
                session_.changeEdits([&](PendingEdits& e) { PendingValue::write(e.custom, name, text, fileValue); });
            });
            connect(fileRow.button, &QAbstractButton::clicked, this, [this, name] {
                // The same button marks a field for removal and, pressed again, undoes that.
                session_.changeEdits([&](PendingEdits& e) { PendingValue::toggleRemoval(e.custom, name); });
            });
            fileBox_->addWidget(widget);
            rows_.append(fileRow);
        }
    }
    // Clearing the remembered NEW rows makes `rebuildNew` recreate them rather than keep widgets
    // from before the rebuild.
    shownNew_.clear();
    shownNewValues_.clear();
    refresh();
}

// Positions in `shownNew_` match the widget order in `newBox_`, since `rebuildNew` adds one widget
// per name in order; the count check guards against a mismatch.
QWidget* CustomFieldsSection::newRow(const QString& name) const {
    const qsizetype at = shownNew_.indexOf(name);
    if (at < 0 || at >= newBox_->count()) return nullptr;
    return newBox_->itemAt(int(at))->widget();
}

void CustomFieldsSection::rebuildNew() {
    const FileMetadata* meta = session_.meta();
    const QStringList names = meta ? PendingEditsView::newCustomNames(session_.edits(), *meta) : QStringList();
    QList<QString> values;
    for (const QString& name : names) values << session_.edits().custom.at(name);
    // Same names and values: the existing widgets stay, so a `refresh` per keystroke does not
    // recreate the rows.
    if (names == shownNew_ && values == shownNewValues_) return;
    clearLayout(newBox_);
    shownNew_ = names;
    shownNewValues_ = values;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* widget = new QWidget;
        QHBoxLayout* line = row();
        widget->setLayout(line);
        line->addWidget(new ValueText(names[i], kName), 0, Qt::AlignVCenter);
        line->addWidget(new ValueText(values[i], {.size = 11, .maxLines = 4}), 1, Qt::AlignVCenter);
        line->addWidget(new Pill(QStringLiteral("NEW"), nullptr, Theme::warn()), 0, Qt::AlignVCenter);
        auto* drop = new IconButton(QStringLiteral("xmark.circle"));
        line->addWidget(drop, 0, Qt::AlignVCenter);
        const QString name = names[i];
        connect(drop, &QAbstractButton::clicked, this,
                [this, name] { session_.changeEdits([&](PendingEdits& e) { e.custom.erase(name); }); });
        newBox_->addWidget(widget);
    }
}

void CustomFieldsSection::refresh() {
    const bool editing = session_.editing();
    const PendingEdits& edits = session_.edits();
    for (const FileRow& fileRow : rows_) {
        // The pending value when there is one, otherwise the file's value.
        const QString current = PendingValue::read(edits.custom, fileRow.name, fileRow.fileValue);
        // Outside editing the row shows the file's value, not a pending one.
        fileRow.value->setVisible(!editing);
        fileRow.edit->setVisible(editing);
        fileRow.button->setVisible(editing);
        fileRow.edit->setValue(current);
        const auto pending = edits.custom.find(fileRow.name);
        // An empty pending value marks removal; the button then shows an undo arrow, and pressing
        // it toggles the removal back.
        const bool removal = pending != edits.custom.end() && pending->second.isEmpty();
        const QString symbol = removal ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("minus.circle");
        if (fileRow.button->symbol() != symbol) fileRow.button->setSymbol(symbol);
    }
    rebuildNew();
    // The note shows only when the file has no custom fields and nothing custom is pending.
    note_->setVisible(rows_.isEmpty() && edits.custom.empty());
    addRow_->setVisible(editing);
    // The add row mirrors the session's draft name and value, so it shows whatever the session
    // holds after an add.
    name_->setValue(session_.newCustomName());
    value_->setValue(session_.newCustomValue());
}

// ---- BextSection ---------------------------------------------------------------------------

BextSection::BextSection(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      box_(nullptr),
      themed_(this, [this] { static_cast<QVBoxLayout*>(layout())->setSpacing(themed_.zi(6)); }) {
    // Item 0 of this box is the title; `rebuild` keeps it and replaces everything after it.
    box_ = column(this, themed_.zi(6));
    box_->addWidget(new GroupTitle(QStringLiteral("Broadcast WAV (bext)")));
    rebuild();
}

void BextSection::rebuild() {
    while (box_->count() > 1) {
        QLayoutItem* item = box_->takeAt(1);
        if (QWidget* widget = item->widget()) {
            // The widget leaves the view at once and is destroyed later by the event loop.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    const FileMetadata* meta = session_.meta();
    if (!meta) return;
    for (const TagField& field : meta->fields) {
        // Only fields read from the bext chunk belong here.
        if (field.source != QStringLiteral("BWF bext")) continue;
        // For example, an empty editable field still gets a row, showing "—" and, while editing,
        // an editor; an empty read-only field gets none.
        if (field.value.isEmpty() && !field.editable) continue;
        Row bextRow{field.key, field.value, field.editable, nullptr, nullptr};
        auto* widget = new QWidget;
        QHBoxLayout* line = row();
        widget->setLayout(line);
        line->addWidget(new ValueText(field.label, kName), 0, Qt::AlignTop);
        bextRow.value = new ValueText(field.value.isEmpty() ? QStringLiteral("—") : field.value,
                                      {.size = 11, .color = [](const Theme& t) { return t.text2; }, .maxLines = 4});
        line->addWidget(bextRow.value, 1, Qt::AlignTop);
        if (field.editable) {
            bextRow.edit = new CadenzoTextField;
            line->addWidget(bextRow.edit, 1, Qt::AlignTop);
            const QString key = field.key;
            const QString fileValue = field.value;
            connect(bextRow.edit, &QLineEdit::textEdited, this, [this, key, fileValue](const QString& text) {
                session_.changeEdits([&](PendingEdits& e) { PendingValue::write(e.bext, key, text, fileValue); });
            });
        }
        box_->addWidget(widget);
        rows_.append(bextRow);
    }
    refresh();
}

void BextSection::refresh() {
    const bool editing = session_.editing();
    for (const Row& bextRow : rows_) {
        // Read-only rows show their value even while editing.
        const bool editor = editing && bextRow.edit;
        bextRow.value->setVisible(!editor);
        if (!bextRow.edit) continue;
        bextRow.edit->setVisible(editor);
        bextRow.edit->setValue(PendingValue::read(session_.edits().bext, bextRow.key, bextRow.fileValue));
    }
}
