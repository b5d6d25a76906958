/*
 * Holds a pool job's work before it starts, by the kind its title names, until the gate lets it
 * go, its job is stopped or the bound passes. heldJobOf maps a title to a kind through a static
 * table. pass() waits on the condition variable under the mutex, checking the open flags and
 * release counters that close() and letGo() change. Waiting counts are atomics, read without the
 * lock.
 */
#include "random_job_gate.h"

#include <QStringList>

namespace {

struct HeldTitles {
    HeldJob job;
    const char* name;
    // The titles its jobs run under, or their first words ending in an opening quote (the
    // batch's name follows).
    QStringList titles;
};

const std::array<HeldTitles, kAllHeldJobs.size()>& heldTitles() {
    // Entries must stay in the enum's order, because heldJobName indexes this array by the enum's
    // value.
    static const std::array<HeldTitles, kAllHeldJobs.size()> all{{
        {HeldJob::import,
         "import",
         {QStringLiteral("Reading the songs…"), QStringLiteral("Reading the statement…"),
          QStringLiteral("Reading the catalog…"), QStringLiteral("Loading the sample catalog…")}},
        {HeldJob::scan, "scan", {QStringLiteral("Scanning audio files…")}},
        {HeldJob::batch, "batch", {QStringLiteral("Applying “")}},
        {HeldJob::batchUndo, "batch undo", {QStringLiteral("Undoing “")}},
        {HeldJob::plan, "plan", {QStringLiteral("Planning the registrations…")}},
        {HeldJob::prepExport, "prep export", {QStringLiteral("Preparing the Copyright Prep folder…")}},
        {HeldJob::backup, "backup", {QStringLiteral("Backing up the catalog…"), QStringLiteral("Automatic backup")}},
        {HeldJob::restore, "restore", {QStringLiteral("Restoring the catalog…")}},
    }};
    return all;
}

}  // namespace

std::optional<HeldJob> heldJobOf(const QString& title) {
    for (const HeldTitles& held : heldTitles())
        for (const QString& words : held.titles)
            if (words.endsWith(u'“') ? title.startsWith(words) : title == words) return held.job;
    return std::nullopt;
}

QString heldJobName(HeldJob job) { return QString::fromLatin1(heldTitles()[size_t(job)].name); }

JobGate::JobGate(std::chrono::milliseconds bound) : bound_(bound) { open_.fill(true); }

void JobGate::pass(const QString& title, std::stop_token stop) {
    const std::optional<HeldJob> job = heldJobOf(title);
    if (!job) return;
    const size_t kind = size_t(*job);
    std::unique_lock lock(mutex_);
    if (open_[kind]) return;
    // The release count at arrival decides the wake, not open_: if letGo raises it from 3 to 4 and
    // close() follows at once, this work still goes.
    const quint64 came = released_[kind];
    ++waiting_[kind];
    const bool letThrough = changed_.wait_for(lock, stop, bound_, [&] { return released_[kind] != came; });
    --waiting_[kind];
    // A stop ends the wait without counting as overstayed; only a timeout counts.
    if (!letThrough && !stop.stop_requested()) ++overstayed_;
}

void JobGate::close() {
    const std::lock_guard lock(mutex_);
    open_.fill(false);
}

void JobGate::letGo(bool plans) {
    {
        const std::lock_guard lock(mutex_);
        for (const HeldJob job : kAllHeldJobs) {
            // Without `plans`, plan work stays held, and the plan kind keeps its closed flag and
            // its count.
            if (job == HeldJob::plan && !plans) continue;
            open_[size_t(job)] = true;
            ++released_[size_t(job)];
        }
    }
    changed_.notify_all();
}

bool JobGate::holdsAnyButPlans() const {
    for (const HeldJob job : kAllHeldJobs)
        if (job != HeldJob::plan && waiting(job) > 0) return true;
    return false;
}
