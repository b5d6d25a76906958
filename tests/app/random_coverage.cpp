#include "random_coverage.h"

namespace {

// "name 3, other 1", in the names' order.
QString counted(const std::map<QString, int>& counts) {
    QStringList parts;
    for (const auto& [name, count] : counts) parts << name + QLatin1Char(' ') + QString::number(count);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

}  // namespace

void RandomCoverage::gesture(bool whileWork, bool whilePlanHeld, const QString& kind) {
    ++gestures_;
    if (whilePlanHeld) ++whilePlanHeld_;
    if (!whileWork) return;
    ++whileWork_;
    ++whileWorkKinds_[kind.isEmpty() ? QStringLiteral("other") : kind];
}

QStringList RandomCoverage::lines() const {
    return {QStringLiteral("windows: ") + counted(windows_), QStringLiteral("pressed: ") + counted(pressed_),
            QStringLiteral("jobs: ") + counted(jobs_),
            QStringLiteral("gestures: %1, of them %2 while a job's work ran (").arg(gestures_).arg(whileWork_) +
                counted(whileWorkKinds_) + QStringLiteral("), %1 while a plan waited to be made").arg(whilePlanHeld_)};
}
