/*
 * Lists the session's recorded batches as cards in a scroll area and rebuilds every card whenever
 * historyChanged fires. Cards are GlassPanels placed between the "No batches yet." note, which
 * stays at index 0, and a trailing stretch. cards() finds them by type. Each card's Log and Undo
 * buttons keep the record's position in the history and read the record from the session at click
 * time. runChanged only toggles the Undo buttons, through followWorking, without rebuilding.
 */
#include "ui/batch/batch_history_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/batch/batch_session.h"
#include "ui/batch/column_scroll.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/panels.h"

BatchHistoryPage::BatchHistoryPage(BatchSession& session, QWidget* parent)
    : QScrollArea(parent),
      session_(session),
      content_(new QWidget),
      column_(new QVBoxLayout(content_)),
      empty_(new NoteLabel(QStringLiteral("No batches yet."), 12, content_)),
      themed_(this, [this] { applyMetrics(); }) {
    // The note goes in first and the stretch last. rebuild relies on this, inserting cards from
    // index 1 so they sit between the two.
    column_->addWidget(empty_);
    column_->addStretch(1);
    ColumnScroll::setUp(this, content_, Qt::ScrollBarAlwaysOn);
    connect(&session_, &BatchSession::historyChanged, this, &BatchHistoryPage::rebuild);
    connect(&session_, &BatchSession::runChanged, this, &BatchHistoryPage::followWorking);
    // rebuild pads each card with the zoom as it is at that moment, so it runs here and again on
    // every historyChanged.
    rebuild();
    applyMetrics();
}

QList<QWidget*> BatchHistoryPage::cards() const {
    QList<QWidget*> out;
    for (int i = 0; i < column_->count(); ++i)
        if (auto* card = qobject_cast<GlassPanel*>(column_->itemAt(i)->widget())) out.append(card);
    return out;
}

void BatchHistoryPage::rebuild() {
    for (QWidget* card : cards()) {
        column_->removeWidget(card);
        // deleteLater keeps a card alive until control returns to the event loop, so a rebuild can
        // start inside a handler of one of that card's own buttons.
        card->deleteLater();
    }
    const QList<BatchSummary>& history = session_.history();
    empty_->setVisible(history.isEmpty());
    // Cards go in at 1, 2, 3, … in history order, pushing the stretch down. With three records,
    // the stretch ends at index 4.
    int at = 1;
    for (size_t i = 0; i < size_t(history.size()); ++i) {
        const BatchSummary& record = history[qsizetype(i)];
        auto* card = new GlassPanel(content_, 12);
        card->setObjectName(record.id);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(themed_.ui().pad(10));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new ElidedNote(13, card, kit::Weight::semibold, [](const Theme& t) { return t.text; });
        name->setFullText(BatchSheetText::historyName(record));
        texts->addWidget(name);
        auto* detail = new ElidedNote(10.5, card);
        detail->setFullText(BatchSheetText::historyDetail(record));
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        // A record that cannot be read gets its reason and no Log or Undo, since neither could act
        // on it.
        if (!record.unreadable.isEmpty()) {
            // Why, whole: the user may have to mend or remove the record's files by hand.
            auto* why = new NoteLabel(record.unreadable, 10.5, card);
            why->setObjectName(QStringLiteral("unreadable"));
            why->setWordWrap(true);
            texts->addWidget(why);
            column_->insertWidget(at++, card);
            continue;
        }
        auto* log = new QPushButton(QStringLiteral("Log"), card);
        log->setObjectName(QStringLiteral("log"));
        log->setFlat(true);
        log->setAutoDefault(false);
        log->setCursor(Qt::PointingHandCursor);
        QPalette palette = log->palette();
        palette.setColor(QPalette::ButtonText, themed_.theme().accent2);
        log->setPalette(palette);
        row->addWidget(log);
        // By place: a record can hold a whole catalogue's songs, and the cards are made again
        // whenever the history is.
        connect(log, &QAbstractButton::clicked, this,
                [this, i] { session_.showLog(session_.history()[qsizetype(i)]); });
        // Undo is offered only while the record has no undo time. Its enabled state reflects
        // working only as of this rebuild, and followWorking keeps it current after that.
        if (!record.undoneAt) {
            auto* undo = new NeonButton(QStringLiteral("Undo"), card, false);
            undo->setObjectName(QStringLiteral("undo"));
            undo->setEnabled(!session_.working());
            row->addWidget(undo);
            connect(undo, &QAbstractButton::clicked, this,
                    [this, i] { session_.undo(session_.history()[qsizetype(i)]); });
        }
        column_->insertWidget(at++, card);
    }
}

void BatchHistoryPage::followWorking() {
    for (QWidget* card : cards())
        if (auto* undo = card->findChild<NeonButton*>(QStringLiteral("undo"))) undo->setEnabled(!session_.working());
}

void BatchHistoryPage::applyMetrics() {
    // Only the column's margins and spacing follow a zoom change here. Card padding changes on the
    // next rebuild.
    column_->setContentsMargins(themed_.ui().pad(14));
    column_->setSpacing(themed_.zi(8));
}
