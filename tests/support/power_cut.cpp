/*
 * Sets up and drives the Layer. The constructor builds one Disk model for the root and hands it to
 * the file-call hooks through watchWith. Each later query or cut takes the disk's own mutex while
 * marked Inside, so the hooks on this thread pass its file calls straight on. A flag under a mutex
 * of its own allows one live layer per process.
 */
#include "support/power_cut.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "support/power_cut_disk.h"

namespace PowerCut {

namespace {

// Guards layerLive only; the disk's own work takes the disk's mutex.
std::mutex layerMutex;
bool layerLive = false;

}  // namespace

// Names for printing an event kind; a value outside the enum falls through to "?".
const char* kindName(Event::Kind kind) {
    switch (kind) {
        case Event::Kind::make:
            return "make";
        case Event::Kind::write:
            return "write";
        case Event::Kind::flush:
            return "flush";
        case Event::Kind::flushFolder:
            return "flush folder";
        case Event::Kind::flushAll:
            return "flush all";
        case Event::Kind::rename:
            return "rename";
        case Event::Kind::link:
            return "link";
        case Event::Kind::remove:
            return "remove";
        case Event::Kind::makeFolder:
            return "make folder";
        case Event::Kind::removeFolder:
            return "remove folder";
    }
    return "?";
}

Layer::Layer(const QString& root, std::uint64_t seed, Options options) {
    {
        std::lock_guard lock(layerMutex);
        if (layerLive) {
            std::fputs("PowerCut::Layer: another layer is live\n", stderr);
            std::abort();
        }
        layerLive = true;
    }
    // The disk is made whole before watchWith publishes it, so every hooked call finds a complete
    // disk.
    disk_ = std::make_shared<Disk>(QFile::encodeName(root).toStdString(), seed, options);
    watchWith(disk_);
}

Layer::~Layer() {
    watchWith(nullptr);
    // A call under way on another thread finishes with the disk it holds.
    std::lock_guard lock(layerMutex);
    layerLive = false;
}

void Layer::cut() {
    const Inside inside;
    std::lock_guard lock(disk_->mutex());
    disk_->cut();
}

void Layer::cutAfter(std::size_t calls, std::optional<Event::Kind> of) {
    const Inside inside;
    std::lock_guard lock(disk_->mutex());
    disk_->cutAfter(calls, of);
}

bool Layer::isCut() const {
    const Inside inside;
    std::lock_guard lock(disk_->mutex());
    return disk_->isCut();
}

std::size_t Layer::calls() const {
    const Inside inside;
    std::lock_guard lock(disk_->mutex());
    return disk_->calls();
}

std::vector<Event> Layer::events() const {
    // Copied out under the lock, then turned into QStrings after the lock is released, so the
    // conversion does not hold up other threads' calls.
    std::vector<Disk::Noted> noted;
    {
        const Inside inside;
        std::lock_guard lock(disk_->mutex());
        noted = disk_->events();
    }
    std::vector<Event> events;
    events.reserve(noted.size());
    for (const Disk::Noted& event : noted)
        events.push_back({event.kind, QFile::decodeName(QByteArray::fromStdString(event.path)),
                          QFile::decodeName(QByteArray::fromStdString(event.to))});
    return events;
}

void Layer::restoreDurable() {
    const Inside inside;
    std::lock_guard lock(disk_->mutex());
    disk_->restore();
}

}  // namespace PowerCut
