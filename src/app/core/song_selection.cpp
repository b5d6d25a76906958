/*
 * Implements the shared selection and the shared inspector tab, each reached through a guarded
 * pointer kept in a function-local static. shared() makes an instance parented to the application
 * object when the slot is empty, and setShared() puts another one in its place. A destructor
 * empties the slot only when the slot holds that object, so the next shared() builds a new one.
 * setIds() stores the ids, moves the nonce, calls the primary callback and emits, in that order.
 */
#include "app/core/song_selection.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<SongSelection>& selectionSlot() {
    static QPointer<SongSelection> slot;
    return slot;
}

QPointer<InspectorTabState>& tabSlot() {
    static QPointer<InspectorTabState> slot;
    return slot;
}

}  // namespace

SongSelection::SongSelection(std::function<void(const std::optional<QString>&)> showPrimary, QObject* parent)
    : QObject(parent), showPrimary_(std::move(showPrimary)) {}

SongSelection::~SongSelection() {
    if (selectionSlot() == this) selectionSlot() = nullptr;
}

SongSelection& SongSelection::shared() {
    if (!selectionSlot()) selectionSlot() = new SongSelection({}, QCoreApplication::instance());
    return *selectionSlot();
}

void SongSelection::setShared(SongSelection* selection) { selectionSlot() = selection; }

void SongSelection::setIds(const QSet<QString>& ids) {
    ids_ = ids;
    // Read once, before the callback runs, so the nonce step and the signal both report the state
    // at the moment of the write, whatever the callback does.
    const bool fromTable = tableIsSelecting_;
    if (!fromTable) ++nonce_;
    if (showPrimary_) showPrimary_(primary());
    emit changed(fromTable);
}

std::optional<QString> SongSelection::primary() const {
    if (ids_.size() == 1) return *ids_.cbegin();
    return std::nullopt;
}

QString SongSelection::deleteTitle(qsizetype count) {
    if (count <= 1) return QStringLiteral("Delete Song…");
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" Songs…");
}

InspectorTabState::InspectorTabState(QObject* parent) : QObject(parent) {}

InspectorTabState::~InspectorTabState() {
    if (tabSlot() == this) tabSlot() = nullptr;
}

InspectorTabState& InspectorTabState::shared() {
    if (!tabSlot()) tabSlot() = new InspectorTabState(QCoreApplication::instance());
    return *tabSlot();
}

void InspectorTabState::setShared(InspectorTabState* state) { tabSlot() = state; }

void InspectorTabState::setTab(DetailTab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    emit tabChanged();
}
