/*
 * Tallies what a random run reached. The header's inline recorders and gesture() bump counters
 * keyed by name, and lines() turns them into report lines. The gesture line also gives the share
 * of gestures sent while a held job ran, rounded to a whole percent.
 */
#include "random_coverage.h"

#include <cmath>

namespace {

// "name 3, other 1", in the names' order.
QString counted(const std::map<QString, int>& counts) {
    QStringList parts;
    for (const auto& [name, count] : counts) parts << name + QLatin1Char(' ') + QString::number(count);
    // An empty tally reads "none" rather than an empty string.
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

}  // namespace

void RandomCoverage::gesture(const QStringList& jobs, bool workHeld, const QString& kind) {
    ++gestures_;
    // Without a held job, a gesture counts only toward the total. For example, 3 of 8 gestures
    // with jobs gives a share of 0.375, reported as 38 %.
    if (jobs.isEmpty()) return;
    ++whileJobs_;
    if (workHeld) ++whileHeld_;
    for (const QString& job : jobs) ++whileJob_[job];
    ++whileJobKinds_[kind.isEmpty() ? QStringLiteral("other") : kind];
}

QStringList RandomCoverage::lines() const {
    return {QStringLiteral("windows: ") + counted(windows_), QStringLiteral("pressed: ") + counted(pressed_),
            QStringLiteral("jobs: ") + counted(jobs_),
            QStringLiteral("gestures: %1, of them %2 (%3 %) while a job ran (by job: ")
                    .arg(gestures_)
                    .arg(whileJobs_)
                    .arg(std::lround(shareWhileJobsRan() * 100)) +
                counted(whileJob_) + QStringLiteral("; by gesture: ") + counted(whileJobKinds_) +
                QStringLiteral("), %1 of them with its work held at the gate; of their %2 clicks on the main "
                               "window %3 went to the window dimmed while the job ran")
                    .arg(whileHeld_)
                    .arg(clicksWhileJobs_)
                    .arg(clicksDimmed_)};
}
