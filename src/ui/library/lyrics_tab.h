#pragma once

#include <QPlainTextEdit>

#include "ui/library/inspector_form.h"

class AppContext;

// A multi-line plain-text editor on a dark rounded well with the theme's border, that
// keeps at least a given height and otherwise grows with the room it gets.
class TextWell : public QWidget {
    Q_OBJECT

public:
    TextWell(double minimumHeight, QWidget* parent = nullptr);
    QPlainTextEdit* edit() const { return edit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyMetrics();
    QPlainTextEdit* edit_;
    double minimumHeight_;
    kit::Themed themed_;
};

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
