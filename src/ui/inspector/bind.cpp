/*
 * Binds inspector widgets to one field of the InspectorDraft's song in both directions. follow
 * runs a show callback at once and again on each songChanged, telling it whether the song's id
 * changed. Each binder uses it to push the field into the widget only when it differs from what
 * the widget holds or last showed. Each binder also connects the widget's edit signal to
 * draft.edit. Text and plain-text fields write on every change, while number and duration fields
 * write only when editing is finished.
 */
#include "ui/inspector/bind.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <memory>

#include "app/core/inspector_draft.h"
#include "ui/kit/badges.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/tag_editor.h"

namespace Bind {

namespace {

// The editor's text with line feeds between its paragraphs and no-break spaces kept.
QString editorText(const QPlainTextEdit* edit) {
    // toRawText keeps no-break spaces, which toPlainText would turn into ordinary spaces, but
    // separates paragraphs with U+2029; that separator is swapped for a line feed here.
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// A text field that takes its value when the user is done with it (left, or Return).
void committedText(QLineEdit* edit, InspectorDraft& draft, std::function<QString(const Song&)> show,
                   std::function<void(Song&, const QString&)> take) {
    // shown holds the value last put into or committed from the field and is shared by both
    // lambdas. A songChanged that leaves this field's value alone therefore does not rewrite it.
    auto shown = std::make_shared<QString>();
    follow(edit, draft, [edit, shown, show](const Song& song, bool newSong) {
        const QString value = show(song);
        // Text being typed stays until the field is left.
        if (!newSong && (value == *shown || edit->isModified())) return;
        kit::showValue(*edit, value, newSong);
        edit->setModified(false);
        *shown = value;
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, shown, show, take, &draft] {
        // editingFinished fires on Return and when focus leaves; the modified check skips the
        // write when nothing was typed since the value was last shown.
        if (!edit->isModified()) return;
        draft.edit([&](Song& song) { take(song, edit->text()); });
        // Show what was stored (a number in its own form, or the value kept).
        const QString value = show(draft.song());
        kit::showValue(*edit, value);
        edit->setModified(false);
        *shown = value;
    });
}

}  // namespace

void follow(QObject* context, InspectorDraft& draft, std::function<void(const Song& song, bool newSong)> show) {
    auto lastId = std::make_shared<QString>(draft.song().id);
    // The first call passes newSong as true, and lastId starts at the current id, so later calls
    // compare against it.
    show(draft.song(), true);
    // The context is the receiver, so the connection ends with the widget. The draft is captured
    // by reference and must outlive the context.
    QObject::connect(&draft, &InspectorDraft::songChanged, context, [&draft, lastId, show = std::move(show)] {
        const bool newSong = draft.song().id != *lastId;
        *lastId = draft.song().id;
        show(draft.song(), newSong);
    });
}

void text(QLineEdit* edit, InspectorDraft& draft, CompactText Song::*field) {
    auto shown = std::make_shared<QString>();
    follow(edit, draft, [edit, shown, field](const Song& song, bool newSong) {
        // shown is updated on each keystroke, so the songChanged caused by the user's own edit
        // matches it and the field is not rewritten under the cursor.
        if (!newSong && song.*field == *shown) return;
        *shown = song.*field;
        kit::showValue(*edit, *shown, newSong);
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [shown, field, &draft](const QString& value) {
        *shown = value;
        draft.edit([&](Song& song) { song.*field = value; });
    });
}

void plainText(QPlainTextEdit* edit, InspectorDraft& draft, CompactText Song::*field) {
    auto shown = std::make_shared<QString>();
    follow(edit, draft, [edit, shown, field](const Song& song, bool newSong) {
        if (!newSong && song.*field == *shown) return;
        *shown = song.*field;
        // Without the blocker, setPlainText would emit textChanged and write the shown text back
        // into the draft as if it were a user edit.
        const QSignalBlocker block(edit);
        edit->setPlainText(*shown);
    });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, shown, field, &draft] {
        *shown = editorText(edit);
        draft.edit([&](Song& song) { song.*field = *shown; });
    });
}

void picker(CadenzoPicker* picker, InspectorDraft& draft, CompactText Song::*field) {
    follow(picker, draft, [picker, field](const Song& song, bool) {
        // The picker, date, tags and rating binders compare against the widget's own state instead
        // of keeping a shown copy.
        if (picker->selection() != song.*field) picker->setSelection(song.*field);
    });
    QObject::connect(picker, &CadenzoPicker::selectionEdited, picker,
                     [field, &draft](const QString& value) { draft.edit([&](Song& song) { song.*field = value; }); });
}

void date(OptionalDateField* field, InspectorDraft& draft, OptionalDate Song::*member) {
    follow(field, draft, [field, member](const Song& song, bool) {
        const std::optional<Date>& value = song.*member;
        const std::optional<Date>& shown = field->date();
        const bool same =
            value.has_value() == shown.has_value() && (!value || value->secondsSince1970 == shown->secondsSince1970);
        if (!same) field->setDate(value);
    });
    QObject::connect(field, &OptionalDateField::dateEdited, field, [member, &draft](std::optional<Date> value) {
        draft.edit([&](Song& song) { song.*member = value; });
    });
}

void tags(TagEditor* editor, InspectorDraft& draft, CompactTextList Song::*field) {
    follow(editor, draft, [editor, field](const Song& song, bool newSong) {
        if (newSong) editor->setResetKey(song.id);
        if (editor->tags() != song.*field) editor->setTags(song.*field);
    });
    QObject::connect(editor, &TagEditor::tagsEdited, editor, [field, &draft](const QStringList& value) {
        draft.edit([&](Song& song) { song.*field = value; });
    });
}

void rating(RatingStars* stars, InspectorDraft& draft) {
    follow(stars, draft, [stars](const Song& song, bool) {
        // The stored rating is clamped to the 0–5 range the stars can show; for example, 7 shows
        // as 5 and -1 shows as 0. The stored value changes only when the user edits the stars.
        const int rating = int(std::clamp<std::int64_t>(song.rating, 0, 5));
        if (stars->rating() != rating) stars->setRating(rating);
    });
    QObject::connect(stars, &RatingStars::ratingEdited, stars,
                     [&draft](int value) { draft.edit([&](Song& song) { song.rating = value; }); });
}

void number(QLineEdit* edit, InspectorDraft& draft, double Song::*field, FieldValues::Range range) {
    committedText(
        edit, draft, [field](const Song& song) { return FieldValues::showNumber(song.*field); },
        [field, range](Song& song, const QString& typed) {
            // Text that parseNumber rejects for this range leaves the field as it was;
            // committedText then shows the stored number again.
            if (const std::optional<double> value = FieldValues::parseNumber(typed, range)) song.*field = *value;
        });
}

void duration(QLineEdit* edit, InspectorDraft& draft) {
    committedText(
        edit, draft, [](const Song& song) { return FieldValues::showDuration(song.duration); },
        [](Song& song, const QString& typed) { song.duration = FieldValues::parseDuration(typed); });
}

}  // namespace Bind
