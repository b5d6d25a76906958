/*
 * Builds the Lyrics & Notes tab: two plain-text editors bound to the draft song's lyrics and
 * notes, and a counter under them that is recomputed on every draft change.
 */
#include "ui/inspector/lyrics_tab.h"

#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/inspector_draft.h"
#include "ui/inspector/bind.h"
#include "ui/inspector/lyrics_count.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/form_fields.h"

// ---- LyricsTab -----------------------------------------------------------------------

LyricsTab::LyricsTab(AppContext& app, QWidget* parent)
    : FormColumn(14, parent),
      lyrics_(new TextWell({.minimumHeight = 260})),
      notes_(new TextWell({.minimumHeight = 140})),
      counter_(new NoteLabel({}, 11)) {
    setProperty(LibraryTabs::followsDraftProperty, true);
    InspectorDraft& draft = app.draft();
    Bind::plainText(lyrics_->edit(), draft, &Song::lyrics);
    Bind::plainText(notes_->edit(), draft, &Song::notes);
    add(new LabeledField(QStringLiteral("Lyrics"), lyrics_));
    add(new LabeledField(QStringLiteral("Notes"), notes_));
    add(counter_);
    Bind::follow(this, draft, [this](const Song& song, bool) {
        const QString text = LyricsCount::of(song.lyrics).text();
        // The label is written only when the formatted text differs, so edits that leave both
        // counts unchanged do not touch it.
        if (counter_->text() != text) counter_->setText(text);
    });
}
