/*
 * Keeps one name, process-wide and under a mutex, for the run that holds the token. tryStart()
 * sets it when empty and returns a token sharing a Holder. When the last copy of that token goes,
 * the Holder's destructor clears the name.
 */
#include "checks/audio/exclusive_run.h"

#include <mutex>

namespace CatalogTools {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

// The name of the run holding the token; empty when none does.
QString& holderName() {
    static QString name;
    return name;
}

}  // namespace

struct ExclusiveRun::Holder {
    ~Holder() {
        std::lock_guard guard(lock());
        holderName().clear();
    }
};

std::optional<ExclusiveRun> ExclusiveRun::tryStart(const QString& what) {
    std::lock_guard guard(lock());
    if (!holderName().isEmpty()) return std::nullopt;
    // An empty `what` is stored as "Another run", so an empty holder name always means the token
    // is free.
    holderName() = what.isEmpty() ? QStringLiteral("Another run") : what;
    return ExclusiveRun(std::make_shared<Holder>());
}

bool ExclusiveRun::busy() {
    std::lock_guard guard(lock());
    return !holderName().isEmpty();
}

QString ExclusiveRun::busyMessage() {
    std::lock_guard guard(lock());
    return QStringLiteral("%1 is still running. Try again when it has finished.")
        .arg(holderName().isEmpty() ? QStringLiteral("Another run") : holderName());
}

}  // namespace CatalogTools
