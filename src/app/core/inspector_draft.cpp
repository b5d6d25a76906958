#include "app/core/inspector_draft.h"

#include <QPointer>
#include <string_view>
#include <variant>

#include "store/catalog_store.h"
#include "store/failure_text.h"
#include "store/store_change.h"
#include "store/store_edit.h"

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
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &InspectorDraft::retryUnsaved);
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

std::optional<QString> InspectorDraft::write(const Song& song) {
    try {
        store_.edit([&](StoreEdit& edit) { edit.save(song); });
    } catch (const std::exception& error) {
        return FailureText::causeOf(error);
    }
    return std::nullopt;
}

bool InspectorDraft::commit(const Song& song) {
    if (!store_.song(song.id)) {
        // Deleted while its save waited: never written again.
        pending_ = false;
        forgetUnsaved(song.id);
        return true;
    }
    const QString savedKey = song.musicalKey;
    committing_ = true;
    const std::optional<QString> failure = write(song);
    committing_ = false;
    pending_ = false;
    if (failure) {
        keepUnsaved(song, synced_.value_or(*store_.song(song.id)), *failure);
        return false;
    }
    synced_ = store_.song(song.id);
    forgetUnsaved(song.id);
    if (!unsaved_.isEmpty()) retryTimer_.start(0);  // the store writes again: the others may be saved now
    // Take the key as the store normalised it, unless the user typed another meanwhile.
    if (synced_ && synced_->musicalKey != song_.musicalKey && savedKey == song_.musicalKey && song_.id == synced_->id) {
        const QString key = synced_->musicalKey;
        edit([&](Song& s) { s.musicalKey = key; });
    }
    return true;
}

void InspectorDraft::keepUnsaved(const Song& edited, const Song& base, const QString& reason) {
    const bool first = !unsaved_.contains(edited.id);
    const bool sameReason = !first && unsaved_.value(edited.id).reason == reason;
    unsaved_.insert(edited.id, Unsaved{edited, base, reason});
    latestReason_ = reason;
    if (!retryTimer_.isActive()) retryTimer_.start(retryInterval);
    if (first)
        emit saveFailed(QStringLiteral("Your change to “%1” couldn't be saved. %2 It is kept and saved as soon as the "
                                       "catalog can be written.")
                            .arg(edited.displayTitle(), reason),
                        edited.id);
    if (!sameReason) emit unsavedChanged();
}

void InspectorDraft::forgetUnsaved(const QString& songId) {
    if (!unsaved_.remove(songId)) return;
    if (unsaved_.isEmpty()) retryTimer_.stop();
    emit unsavedChanged();
}

std::optional<QString> InspectorDraft::unsavedReason(const QString& songId) const {
    const auto found = unsaved_.constFind(songId);
    if (found == unsaved_.cend()) return std::nullopt;
    return found->reason;
}

QStringList InspectorDraft::unsavedTitles() const {
    QStringList titles;
    for (const Unsaved& entry : unsaved_) titles << entry.edited.displayTitle();
    titles.sort(Qt::CaseInsensitive);
    return titles;
}

void InspectorDraft::retryUnsaved() {
    for (const QString& id : unsaved_.keys()) {
        if (!unsaved_.contains(id)) continue;  // saved or dropped by an earlier one
        if (songID_ && *songID_ == id && song_.id == id) {
            // The shown song: its copy holds the edits, and perhaps newer typing.
            timer_.stop();
            if (differs(song_, synced_)) {
                if (!commit(song_)) break;
            } else {
                forgetUnsaved(id);
            }
            continue;
        }
        const std::optional<Song> stored = store_.song(id);
        if (!stored) {
            forgetUnsaved(id);  // deleted meanwhile
            continue;
        }
        const Unsaved entry = unsaved_.value(id);
        const Song merged = withLocalEdits(*stored, entry.edited, entry.base);
        if (const std::optional<QString> failure = write(merged)) {
            keepUnsaved(merged, *stored, *failure);
            break;  // the store cannot write: the rest waits for the next round
        }
        forgetUnsaved(id);
    }
    if (!unsaved_.isEmpty() && !retryTimer_.isActive()) retryTimer_.start(retryInterval);
}

void InspectorDraft::dropUnsaved() {
    if (unsaved_.isEmpty()) return;
    unsaved_.clear();
    retryTimer_.stop();
    emit unsavedChanged();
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
            const auto kept = unsaved_.constFind(*id);
            // Edits that could not be saved come back, over the song as it is stored now,
            // and are tried again after the usual wait.
            setSong(kept == unsaved_.cend() ? *stored : withLocalEdits(*stored, kept->edited, kept->base));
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
    if (committing_) return;  // our own save: commit() reads it back
    // The store could write: edits that could not be saved are tried again soon (not
    // inside the notice of another operation).
    if (!unsaved_.isEmpty() && !change.all) retryTimer_.start(0);
    if (!songID_) return;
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
