/*
 * Formats the self-test's output lines and counts outcomes. check() hands each line to the sink
 * before counting it, and callback() wraps check() in a lambda that captures this object.
 */
#include "selftest/check_report.h"

QString CheckReport::line(const QString& label, bool passed, const QString& detail) {
    QString text = (passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")) + QStringLiteral("  ") + label;
    // "FAIL  Label — detail"; an empty detail drops the dash and everything after it.
    if (!detail.isEmpty()) text += QStringLiteral(" \u2014 ") + detail;
    return text;
}

QString CheckReport::summary(int failures) {
    if (failures > 0) return QString::number(failures) + QStringLiteral(" TEST(S) FAILED");
    return QStringLiteral("ALL TESTS PASSED");
}

QString CheckReport::banner() { return QStringLiteral("Vorlix Cadenzo self-test"); }

void CheckReport::check(const QString& label, bool passed, const QString& detail) {
    sink_(line(label, passed, detail));
    if (passed)
        ++passes_;
    else
        ++failures_;
}

SelfTestCheck CheckReport::callback() {
    return [this](const QString& label, bool passed, const QString& detail) { check(label, passed, detail); };
}
