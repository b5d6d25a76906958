/*
 * Makes the inspector's text fields that edit a code, or plain text, of the draft's song.
 * `CodeField` puts the edit and an optional wand button in a row under a `LabeledField`.
 * `Bind::text` keeps the edit and the song in step. `Bind::follow` re-checks the stored value
 * after every change of the draft, sets the caption's status and decides whether the wand shows.
 * The wand writes the formatted code through the draft, and the binding then shows it in the edit.
 */
#include "ui/inspector/draft_fields.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/inspector_draft.h"
#include "ui/inspector/bind.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

CodeField::CodeField(InspectorDraft& draft, const QString& label, const QString& placeholder, CompactText Song::*field,
                     Check check, QWidget* parent, Format format, const QString& formatHelp)
    : QWidget(parent), edit_(new CadenzoTextField(placeholder)) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(edit_, 1);
    if (format) {
        wand_ = new IconButton(QStringLiteral("wand.and.stars"), formatHelp, content);
        row->addWidget(wand_, 0, Qt::AlignVCenter);
        // The wand changes the song through the draft, not the edit's text, so the binding shows
        // the new value. The lambda holds `draft` by reference, so the draft must outlive this
        // field.
        connect(wand_, &QAbstractButton::clicked, this,
                [&draft, field, format] { draft.edit([&](Song& song) { song.*field = format(song.*field); }); });
    }
    labeled_ = new LabeledField(label, content, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(labeled_);
    Bind::text(edit_, draft, field);
    // The check runs on the song's stored value, at construction and after each change of the
    // draft, so the status follows each edit that `Bind::text` passes to the draft.
    Bind::follow(this, draft, [this, field, check, format](const Song& song, bool) {
        const QString value = song.*field;
        const CodeCheck::Result result = check(value);
        labeled_->setStatus(result);
        // `wand_` exists only when `format` was given, so `format` is called only then. It shows
        // only for a valid code whose formatted form differs, e.g. a valid code already in that
        // form hides it.
        if (wand_) wand_->setVisible(result.isValid() && format(value) != value);
    });
}

LabeledField* textField(InspectorDraft& draft, const QString& label, const QString& placeholder,
                        CompactText Song::*field, QWidget* parent) {
    // Binding before wrapping means the edit shows the draft's value as soon as it is built.
    auto* edit = new CadenzoTextField(placeholder);
    Bind::text(edit, draft, field);
    return new LabeledField(label, edit, parent);
}
