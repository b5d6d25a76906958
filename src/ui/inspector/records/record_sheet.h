#pragma once

#include <QHBoxLayout>

#include "app/core/services.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/inspector/records/record_write.h"
#include "ui/kit/buttons.h"
#include "ui/kit/editor_sheet.h"
#include "ui/kit/form_parts.h"

// What the record editors share: they edit a copy of one record; Save stores the copy and
// closes, and a write the catalogue refuses keeps the sheet open with everything typed.
// The delete button under the form shows while the catalogue holds the record and deletes
// it after a confirmation; it and the title follow the catalogue while the sheet is open.
template <class R>
class RecordSheet : public EditorSheet {
public:
    struct Texts {
        QString newTitle;        // "New Sync Deal"
        QString editTitle;       // "Edit Sync Deal"
        QString deleteButton;    // "Delete Deal…"
        QString deleteQuestion;  // "Delete this deal?"
    };

    // Whether the catalogue holds a record with this id.
    bool exists() const { return exists_; }
    NeonButton* deleteButton() const { return delete_; }

    // Asks the delete question and deletes the record when confirmed.
    void requestDelete() {
        Alert alert;
        alert.message = texts_.deleteQuestion;
        alert.acceptText = QStringLiteral("Delete");
        alert.destructive = true;
        if (!services_.confirm(alert)) return;
        if (RecordWrite::remove(store_, toasts_, record_)) dismiss(true);
    }

protected:
    RecordSheet(CatalogStore& store, Services& services, ToastSink& toasts, const R& record, RecordKind kind,
                Texts texts, QWidget* parent)
        : EditorSheet(texts.newTitle, parent),
          store_(store),
          services_(services),
          toasts_(toasts),
          record_(record),
          kind_(kind),
          texts_(std::move(texts)),
          openedSongId_(record.songId),
          delete_(NeonButton::make(texts_.deleteButton, false, QStringLiteral("trash"))) {
        setAttribute(Qt::WA_DeleteOnClose);
        connect(delete_, &QAbstractButton::clicked, this, [this] { requestDelete(); });
        connect(this, &EditorSheet::saveRequested, this, [this] {
            if (RecordWrite::save(store_, toasts_, record_)) dismiss(true);
        });
        connect(this, &EditorSheet::cancelRequested, this, [this] { dismiss(false); });
        connect(&store_, &CatalogStore::changed, this, [this](const StoreChange& change) {
            if (change.touches(kind_)) followStore();
        });
    }

    // Puts the delete button under the fields; the editor calls it once its form is built.
    void addDeleteRow() {
        auto* row = new QWidget;
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(delete_);
        box->addStretch(1);
        form()->add(row);
        followStore();
    }

    CatalogStore& store_;
    Services& services_;
    ToastSink& toasts_;
    R record_;

private:
    void followStore() {
        exists_ = RecordWrite::stored<R>(store_, record_.id, {openedSongId_, record_.songId});
        setTitle(exists_ ? texts_.editTitle : texts_.newTitle);
        delete_->parentWidget()->setVisible(exists_);
    }

    RecordKind kind_;
    Texts texts_;
    bool exists_ = false;
    QString openedSongId_;  // the song the record belonged to when the sheet opened
    NeonButton* delete_;
};
