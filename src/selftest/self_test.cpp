#include "selftest/self_test.h"

#include "platform/error.h"
#include "selftest/catalog_self_test.h"
#include "selftest/store_checks.h"
#include "selftest/tag_round_trip.h"
#include "selftest/timed_jobs.h"

namespace SelfTest {

namespace {

// The tag round trip runs as a job (it needs nothing of the main thread); its reports are
// handed to the main thread in order, and dropped once the job has overrun its limit.
void tagRoundTrip(const SelfTestCheck& check, TimedJobs& jobs) {
    const std::optional<QString> failure = jobs.run(QStringLiteral("Tag round trip"), [check](const JobContext& job) {
        TagSelfTest::run(
            [&job, check](const QString& label, bool passed, const QString& detail) {
                job.post([check, label, passed, detail] { check(label, passed, detail); });
            },
            job.stop);
    });
    if (failure) check(QStringLiteral("tag round-trip self-test"), false, *failure);
}

void layoutStage(CheckReport& report, const SelfTestCheck& check, const Options& options) {
    if (options.stages.layout) {
        options.stages.layout(
            {check, [&report](const QString& line) { report.print(line); }, layoutFolder(options.folder)});
        return;
    }
    const QString absent = QStringLiteral("not part of this build");
    check(QStringLiteral("layout self-test"), false, absent);
    check(QStringLiteral("speed check"), false, absent);
}

}  // namespace

QString layoutFolder(const QString& runFolder) { return runFolder + QStringLiteral("/layout"); }

int run(CheckReport& report, const Options& options) {
    report.print(CheckReport::banner());
    const SelfTestCheck check = report.callback();
    {
        // Its end waits until the work of every job has returned, before the summary.
        TimedJobs jobs(options.waitLimit);
        bool stopped = false;
        try {
            storeChecks(check, options.folder);
        } catch (const std::exception& error) {
            check(QStringLiteral("unexpected error"), false, errorText(error));
            stopped = true;
        }
        if (!stopped) {
            tagRoundTrip(check, jobs);
            TagSelfTest::runCatalog(check, options.folder + QStringLiteral("/batch"), jobs);
            themeChecks(check);
            layoutStage(report, check, options);
        }
    }
    report.print(CheckReport::summary(report.failures()));
    return report.failures() > 0 ? 1 : 0;
}

}  // namespace SelfTest
