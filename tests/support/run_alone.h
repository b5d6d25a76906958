#pragma once

// Runs the test program again with only one of its tests, for a test whose run must not be
// shaped by the tests before it in the same process (their pool, their heap).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// Runs this program again with only the test `name` and `marker` set in its environment (by
// which the test knows it is the run started here), and says how that run ended: passed only
// when it ended normally with status 0 and that one test passed.
inline ::testing::AssertionResult passesAlone(const QString& name, const char* marker) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    if (!run.waitForFinished(120'000)) return ::testing::AssertionFailure() << "the run did not end";
    const QString output = QString::fromLocal8Bit(run.readAll());
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0 ||
        !output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        return ::testing::AssertionFailure() << "status " << run.exitCode() << ":\n" << output.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
