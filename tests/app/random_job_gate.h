#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

// The jobs a random user keeps running while they act: what reads or writes much and shows
// its progress (imports, scans, batch edits applied and undone, Copyright Prep's plans and
// folder, backups and restores).
enum class HeldJob { import, scan, batch, batchUndo, plan, prepExport, backup, restore };
inline constexpr std::array kAllHeldJobs{HeldJob::import, HeldJob::scan,       HeldJob::batch,  HeldJob::batchUndo,
                                         HeldJob::plan,   HeldJob::prepExport, HeldJob::backup, HeldJob::restore};

// Which of them a job of the program is, by its title; none for the others (pictures,
// counts, song picks, exports of sheets).
std::optional<HeldJob> heldJobOf(const QString& title);
// "import", "batch undo", … as a run's report says.
QString heldJobName(HeldJob job);

// Where the work of those jobs waits on the pool, before it starts, for as long as the random
// user keeps it there: as the work of a large input or a slow disk runs on while the user
// goes on acting, only not left to the machine's speed. Closed to a kind, the gate holds the
// work of that kind that comes to it until it is let go, its job is stopped (a Cancel, a job
// that supersedes it, the program ending) or `bound` has passed: a program that waited for
// held work with its event loop stopped slows down then, and is named, but does not hang.
// Work let go stays let go when the gate closes again. Other jobs pass at once. Thread-safe.
class JobGate {
public:
    explicit JobGate(std::chrono::milliseconds bound);

    // On the pool, before a job's work (JobRunner::setBeforeWork).
    void pass(const QString& title, std::stop_token stop);
    // Closes the gate to every kind: the work that comes from now on waits.
    void close();
    // Lets the work that waits go, of every kind but plans (and plans too with `plans`), and
    // opens the gate to those kinds until it is closed again.
    void letGo(bool plans);

    // How many pieces of work of `job` wait at the gate now.
    int waiting(HeldJob job) const { return waiting_[size_t(job)]; }
    // Whether any but plans wait.
    bool holdsAnyButPlans() const;
    // How many pieces of work were let through only when `bound` had passed.
    int overstayed() const { return overstayed_; }

private:
    const std::chrono::milliseconds bound_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::array<bool, kAllHeldJobs.size()> open_{};
    // Counts the letting go of each kind: work that came before the last one goes.
    std::array<quint64, kAllHeldJobs.size()> released_{};
    std::array<std::atomic<int>, kAllHeldJobs.size()> waiting_{};
    std::atomic<int> overstayed_{0};
};
