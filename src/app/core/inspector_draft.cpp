#include "app/core/inspector_draft.h"

#include <QPointer>
#include <string_view>
#include <variant>

#include "store/catalog_store.h"
#include "store/store_change.h"

namespace {

QPointer<InspectorDraft>& draftSlot() {
    static QPointer<InspectorDraft> slot;
    return slot;
}

}  // namespace

InspectorDraft::InspectorDraft(CatalogStore& store, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), store_(store) {
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    connect(&timer_, &QTimer::timeout, this, [this] { commit(song_); });
    connect(&store_, &CatalogStore::changed, this, &InspectorDraft::external, Qt::DirectConnection);
}

InspectorDraft::~InspectorDraft() {
    if (draftSlot() == this) draftSlot() = nullptr;
}

InspectorDraft& InspectorDraft::shared() {
    if (!draftSlot()) qFatal("InspectorDraft::shared() before the application made its draft");
    return *draftSlot();
}

void InspectorDraft::setShared(InspectorDraft* draft) { draftSlot() = draft; }

bool InspectorDraft::differs(const Song& a, const std::optional<Song>& b) {
    if (!b) return true;
    Song copy = a;
    copy.updatedAt = b->updatedAt;
    return !(copy == *b);
}

void InspectorDraft::setSong(const Song& song) {
    song_ = song;
    emit songChanged();
    scheduleSave();
}

void InspectorDraft::edit(const std::function<void(Song&)>& change) {
    Song copy = song_;
    change(copy);
    setSong(copy);
}

void InspectorDraft::scheduleSave() {
    if (!songID_ || song_.id != *songID_) return;
    // A write that brings the copy back to the stored song leaves a waiting save alone.
    if (!differs(song_, synced_)) return;
    pending_ = true;
    timer_.start();
}

void InspectorDraft::commit(const Song& song) {
    if (!store_.song(song.id)) {
        // Deleted while its save waited: never written again.
        pending_ = false;
        return;
    }
    const QString savedKey = song.musicalKey;
    committing_ = true;
    store_.save(song);
    committing_ = false;
    synced_ = store_.song(song.id);
    pending_ = false;
    // Take the key as the store normalised it, unless the user typed another meanwhile.
    if (synced_ && synced_->musicalKey != song_.musicalKey && savedKey == song_.musicalKey && song_.id == synced_->id) {
        const QString key = synced_->musicalKey;
        edit([&](Song& s) { s.musicalKey = key; });
    }
}

void InspectorDraft::flush() {
    timer_.stop();
    pending_ = false;
    if (!songID_ || song_.id != *songID_) return;
    if (differs(song_, synced_)) commit(song_);
}

void InspectorDraft::show(const std::optional<QString>& id) {
    if (id == songID_) return;
    flush();
    songID_ = id;
    if (id) {
        if (std::optional<Song> stored = store_.song(*id)) {
            synced_ = stored;
            setSong(*stored);
            return;
        }
    }
    synced_.reset();
}

Song InspectorDraft::withLocalEdits(const Song& stored, const Song& edited, const Song& base) {
    Song merged = stored;
    for (const auto& field : Song::fields()) {
        if (std::string_view(field.name) == "updatedAt") continue;
        std::visit(
            [&](auto member) {
                Song probe = base;
                probe.*member = edited.*member;
                if (!(probe == base)) merged.*member = edited.*member;
            },
            field.member);
    }
    return merged;
}

void InspectorDraft::external(const StoreChange& change) {
    if (!songID_ || committing_) return;  // our own save: commit() reads it back
    if (!change.affects(*songID_)) return;
    const std::optional<Song> found = store_.song(*songID_);
    if (!found || !differs(*found, synced_)) return;
    if (synced_ && song_.id == *songID_ && differs(song_, synced_)) {
        // Unsaved values (waiting, or left by a failed save) meet a change from elsewhere:
        // both are kept, and the next save writes them together.
        const Song merged = withLocalEdits(*found, song_, *synced_);
        synced_ = found;
        setSong(merged);
        return;
    }
    synced_ = found;
    setSong(*found);
}
