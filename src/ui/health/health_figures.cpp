/*
 * Turns health scores, counts, severities and kinds into the screen's wording. Each function maps
 * its arguments straight to a QString or bool, with no widgets involved. Singular and plural
 * choices are made here.
 */
#include "ui/health/health_figures.h"

#include "checks/guide/health_guide.h"
#include "model/fmt.h"

namespace HealthFigures {

// The bounds are inclusive: 85 reads release-ready, 84 and 60 read good, 59 needs attention.
QString verdict(int score) {
    if (score >= 85) return QStringLiteral("Release-ready catalog");
    if (score >= 60) return QStringLiteral("Good, with gaps to fill");
    return QStringLiteral("Needs attention");
}

QString averageLine(qsizetype songs) {
    return QStringLiteral("Average across ") + QString::number(songs) +
           (songs == 1 ? QStringLiteral(" song") : QStringLiteral(" songs")) +
           QStringLiteral(" · click to show everything");
}

QString focusPill(Severity severity) {
    return QStringLiteral("Showing ") + HealthIssue::plural(severity) + QStringLiteral(" only");
}

QString allClearMessage(const Focus& focus) {
    if (!focus) return QStringLiteral("No issues found. Your metadata is in great shape.");
    return QStringLiteral("No ") + HealthIssue::plural(*focus) + QStringLiteral(" right now.");
}

QString songsPill(qsizetype songs) {
    return QString::number(songs) + (songs == 1 ? QStringLiteral(" song") : QStringLiteral(" songs"));
}

// Counts what lies beyond the first kCardRows issues: 212 issues give "… and 12 more".
QString moreLine(qsizetype issues) {
    return QStringLiteral("… and ") + QString::number(issues - kCardRows) + QStringLiteral(" more");
}

bool offersBatchEdit(HealthKind kind) {
    return kind == HealthKind::missingGenre || kind == HealthKind::missingCopyright ||
           kind == HealthKind::missingPhonogram || kind == HealthKind::noPublisher;
}

QString issueLine(const QString& version, qsizetype issues) {
    return version + QStringLiteral(" · ") + QString::number(issues) +
           (issues == 1 ? QStringLiteral(" issue") : QStringLiteral(" issues"));
}

// Zero or a negative count gives an empty string, so no pill is shown. Critical takes no plural
// ending: "2 critical" but "2 warnings".
QString severityPill(Severity severity, qsizetype n) {
    if (n < 1) return {};
    QString text = QString::number(n) + u' ' + HealthIssue::label(severity).toLower();
    if (n != 1 && severity != Severity::critical) text += u's';
    return text;
}

QString hint(HealthKind kind, const QString& detail) {
    const HealthGuideEntry guide = HealthGuide::entry(kind);
    // A guide with no fix steps falls back to the issue's own detail.
    return guide.fix.isEmpty() ? detail : guide.fix.front();
}

}  // namespace HealthFigures
