/*
 * Builds the History view once, then fills its rows from the session's backup records. rebuild
 * drops every row and makes one rounded box per record, while refresh only enables or disables the
 * buttons from the session's state. The two top buttons call the session directly. Each row's
 * button passes its own copy of its record, with a confirmation text built from the record's time.
 */
#include "ui/filetags/history_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_text.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/buttons.h"

HistoryView::HistoryView(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      undo_(new NeonButton(QStringLiteral("Undo Last Change"), nullptr, true)),
      original_(new NeonButton(QStringLiteral("Restore Original Tags"), nullptr, false)),
      empty_(new ValueText(QStringLiteral("No changes yet. Nothing to undo."),
                           {.size = 12, .color = [](const Theme& t) { return t.text2; }})),
      rowsBox_(new QVBoxLayout),
      themed_(this, [this] {
          // Zoom changes scale both spacings again; layout() is the column made in the
          // constructor.
          static_cast<QVBoxLayout*>(layout())->setSpacing(themed_.zi(10));
          rowsBox_->setSpacing(themed_.zi(10));
      }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(themed_.zi(10));
    column->addWidget(new ValueText(QStringLiteral("Every time Cadenzo changes this file it first saves the original "
                                                   "tag bytes. Restoring puts the file back byte for byte (the audio "
                                                   "is checked to be the same audio first)."),
                                    {.size = 11, .color = [](const Theme& t) { return t.text2; }}));
    undo_->setSymbol(QStringLiteral("arrow.uturn.backward"));
    original_->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    // Two wide buttons side by side wrap under each other in a narrow inspector.
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(undo_);
    buttonRow->addWidget(original_);
    buttonRow->addStretch(1);
    column->addWidget(buttons);
    column->addWidget(empty_);
    rowsBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(rowsBox_);
    column->addStretch(1);
    connect(undo_, &QAbstractButton::clicked, &session_, &FileTagsSession::undoLastChange);
    connect(original_, &QAbstractButton::clicked, &session_, &FileTagsSession::restoreOriginal);
    // Rows are built once at construction so the view shows the history the session already holds.
    rebuild();
}

void HistoryView::rebuild() {
    // clearLayout deletes the old rows' widgets later, so rows_ is cleared along with them and
    // never points at widgets about to be deleted.
    clearLayout(rowsBox_);
    rows_.clear();
    for (const TagBackupRecord& record : session_.history()) {
        auto* box = new RoundedBox(Qt::Horizontal, 8, 8, 0.04);
        auto* text = new QVBoxLayout;
        text->setSpacing(1);
        auto* reason = new ValueText(record.reason, {.size = 12, .weight = kit::Weight::semibold});
        auto* detail = new ValueText(FileTagsText::historyDetail(record),
                                     {.size = 10, .color = [](const Theme& t) { return t.text2; }});
        text->addWidget(reason);
        text->addWidget(detail);
        box->box()->addLayout(text, 1);
        auto* restore = new LinkButton(QStringLiteral("Restore This"));
        box->box()->addWidget(restore, 0, Qt::AlignVCenter);
        // The record is captured by value, so the button still restores its own backup after the
        // history list changes.
        connect(restore, &QAbstractButton::clicked, this, [this, record] {
            // The second argument is the question's text, giving the record's time with an
            // abbreviated date and minutes only.
            session_.restore(record, QStringLiteral("Restore the tags from ") +
                                         FileTagsText::moment(record.createdAt, FileTagsText::DateStyle::abbreviated,
                                                              FileTagsText::TimeStyle::minutes));
        });
        rowsBox_->addWidget(box);
        rows_.append({box, reason, detail, restore});
    }
    // Sets the enabled state of the new row buttons, which rebuild alone leaves at the default.
    refresh();
}

void HistoryView::refresh() {
    const bool empty = session_.history().isEmpty();
    empty_->setVisible(empty);
    // Restores wait until the file shown is read and no write or restore of it runs.
    const bool ready = !empty && session_.metaIsCurrent() && !session_.writing();
    undo_->setEnabled(ready);
    original_->setEnabled(ready);
    // Row buttons do not check for an empty history, since a row exists only for a record; the top
    // buttons also need at least one record.
    for (const Row& row : rows_) row.restore->setEnabled(session_.metaIsCurrent() && !session_.writing());
}
