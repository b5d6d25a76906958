#pragma once

#include <QPlainTextEdit>

#include "ui/kit/form_parts.h"
#include "ui/kit/text_well.h"

class AppContext;

// The inspector's "Lyrics & Notes": two editors of the draft's song and the running
// count of the lyrics' words and lines. It follows the draft from song to song.
class LyricsTab : public FormColumn {
    Q_OBJECT

public:
    explicit LyricsTab(AppContext& app, QWidget* parent = nullptr);

    QPlainTextEdit* lyricsEdit() const { return lyrics_->edit(); }
    QPlainTextEdit* notesEdit() const { return notes_->edit(); }
    QLabel* counter() const { return counter_; }

private:
    TextWell* lyrics_;
    TextWell* notes_;
    NoteLabel* counter_;
};
