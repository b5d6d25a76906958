/*
 * Builds the inspector's lyrics-and-notes tab from two TextWell editors and a counter label. Each
 * TextWell is a transparent QPlainTextEdit inside a widget that paints its own rounded dark well
 * behind it, and it rescales its font, margins and minimum height from the theme through its
 * Themed callback. The tab binds the two editors to the draft's lyrics and notes, and a draft
 * follower recounts the lyrics whenever the draft changes.
 */
#include "ui/library/lyrics_tab.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/core/inspector_draft.h"
#include "ui/kit/form_fields.h"
#include "ui/library/bind.h"
#include "ui/library/lyrics_count.h"
#include "ui/library/song_inspector.h"

// ---- TextWell ------------------------------------------------------------------------

TextWell::TextWell(double minimumHeight, QWidget* parent)
    : QWidget(parent),
      edit_(new QPlainTextEdit(this)),
      minimumHeight_(minimumHeight),
      themed_(this, [this] { applyMetrics(); }) {
    // Frame, viewport fill and Base colour are all cleared so the editor draws no background of
    // its own and the well painted in paintEvent shows through it.
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setBackgroundVisible(false);
    edit_->viewport()->setAutoFillBackground(false);
    QPalette clear = edit_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(clear);
    auto* box = new QVBoxLayout(this);
    box->addWidget(edit_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Applies the current theme's metrics right away, so the widget has its font, margins and
    // minimum height from its first layout.
    applyMetrics();
}

void TextWell::applyMetrics() {
    edit_->setFont(themed_.ui().font(13));
    layout()->setContentsMargins(themed_.ui().pad(8));
    // The minimum height is given unscaled and zoomed here, so a lyrics well asked for 260 stays
    // at zi(260) as the zoom changes.
    setMinimumHeight(themed_.zi(minimumHeight_));
}

void TextWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = themed_.z(10);
    // A half-pixel inset puts the 1-pixel outline on pixel centres, so the stroke is not cut off
    // at the widget's edges.
    const QRectF well = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(well, radius, radius);
    p.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.28f));
    p.setPen(QPen(themed_.theme().stroke, 1));
    p.drawPath(path);
}

// ---- LyricsTab -----------------------------------------------------------------------

LyricsTab::LyricsTab(AppContext& app, QWidget* parent)
    : FormColumn(14, parent), lyrics_(new TextWell(260)), notes_(new TextWell(140)), counter_(new NoteLabel({}, 11)) {
    setProperty(LibraryTabs::followsDraftProperty, true);
    InspectorDraft& draft = app.draft();
    Bind::plainText(lyrics_->edit(), draft, &Song::lyrics);
    Bind::plainText(notes_->edit(), draft, &Song::notes);
    add(new LabeledField(QStringLiteral("Lyrics"), lyrics_));
    add(new LabeledField(QStringLiteral("Notes"), notes_));
    add(counter_);
    Bind::follow(this, draft, [this](const Song& song, bool) {
        const QString text = LyricsCount::of(song.lyrics).text();
        // Sets the label only when the count's text differs, so a keystroke that leaves the count
        // as it was does not touch the label.
        if (counter_->text() != text) counter_->setText(text);
    });
}
