#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "model/song.h"
#include "ui/inspector/field_values.h"

class CadenzoPicker;
class InspectorDraft;
class OptionalDateField;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class RatingStars;
class TagEditor;

// Two-way bindings between the inspector's fields and the draft's song. A user's edit
// goes into the draft at once (the draft saves it after its pause); each change of the
// draft's song writes back only a value that differs from what the field last showed,
// with the field's signals blocked, so the cursor and the undo history of a field the
// user is typing in survive an autosave. When the draft shows another song every field
// is set anew (which also clears its undo history). Each binding lives as long as its
// field.
namespace Bind {

// Runs `show` now and after every change of the draft's song, with whether the draft
// now shows another song than at the previous call. `context` ends the binding.
void follow(QObject* context, InspectorDraft& draft, std::function<void(const Song& song, bool newSong)> show);

void text(QLineEdit* edit, InspectorDraft& draft, CompactText Song::*field);
void plainText(QPlainTextEdit* edit, InspectorDraft& draft, CompactText Song::*field);
void picker(CadenzoPicker* picker, InspectorDraft& draft, CompactText Song::*field);
void date(OptionalDateField* field, InspectorDraft& draft, OptionalDate Song::*member);
// The tag editor's reset key follows the song's id.
void tags(TagEditor* editor, InspectorDraft& draft, CompactTextList Song::*field);
void rating(RatingStars* stars, InspectorDraft& draft);
// A number typed in the user's locale, taken when the field is left or Return pressed;
// text that is unreadable or outside the range leaves the value and shows it again.
void number(QLineEdit* edit, InspectorDraft& draft, double Song::*field, FieldValues::Range range);
// The song's length as "m:ss", taken when the field is left or Return pressed;
// unreadable text stores 0, which shows as an empty field.
void duration(QLineEdit* edit, InspectorDraft& draft);

}  // namespace Bind
