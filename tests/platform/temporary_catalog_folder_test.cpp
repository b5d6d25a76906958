// The folders of temporary catalogues made by runs without a private runtime folder: each
// run makes one of its own in the system's temporary folder, and a later run removes what
// killed runs (and ended ones) left there, but never what a running copy holds.
#include "platform/temporary_catalog_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <string>

#include "support/temp_env.h"

namespace temporary_catalog_folder_test {
namespace {

// A run of the program that could not open the user's catalogue, in the helper: it holds its
// temporary catalogue's folder until it is told to quit, or killed.
class FallbackRun {
public:
    explicit FallbackRun(const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(PLATFORM_TEST_HELPER), {QStringLiteral("temporary-catalog")});
        QByteArray output;
        while (!output.contains('\n') && process_.waitForReadyRead(60'000)) output += process_.readAllStandardOutput();
        folder_ = QString::fromUtf8(output).trimmed();
    }
    ~FallbackRun() { kill(); }

    // The temporary catalogue's folder; empty when the run made none.
    const QString& folder() const { return folder_; }
    // The folder the run made for itself in the temporary folder.
    QString ownFolder() const { return QFileInfo(QFileInfo(folder_).path()).path(); }

    void quit() {
        process_.write("quit\n");
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished(60'000));
    }
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(60'000);
    }

private:
    QProcess process_;
    QString folder_;
};

// The names, sorted, in one text.
std::string entriesIn(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join(u' ')
        .toStdString();
}

std::string sorted(QStringList names) {
    names.sort();
    return names.join(u' ').toStdString();
}

TEST(TemporaryCatalogFolder, ALaterRunRemovesWhatRunsInTheSharedTemporaryFolderLeftAndNoOneHolds) {
    const QString temporary = testsupport::makeTempDir(QStringLiteral("tmp"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);

    FallbackRun killed(environment);
    ASSERT_FALSE(killed.folder().isEmpty());
    ASSERT_TRUE(killed.folder().startsWith(temporary + u'/')) << killed.folder().toStdString();
    FallbackRun running(environment);
    ASSERT_FALSE(running.folder().isEmpty());
    killed.kill();
    ASSERT_TRUE(QFileInfo::exists(killed.folder())) << "what a killed run leaves";
    const QString killedOwn = QFileInfo(killed.ownFolder()).fileName();
    const QString runningOwn = QFileInfo(running.ownFolder()).fileName();

    FallbackRun later(environment);
    ASSERT_FALSE(later.folder().isEmpty());
    const QString laterOwn = QFileInfo(later.ownFolder()).fileName();
    EXPECT_FALSE(QFileInfo::exists(killed.folder()));
    EXPECT_TRUE(QFileInfo::exists(running.folder())) << "held by a running copy";
    EXPECT_EQ(entriesIn(temporary), sorted({runningOwn, laterOwn})) << "the killed run's " << killedOwn.toStdString();

    // A run that quits removes its temporary catalogue; the folder it made for it goes at the next start.
    running.quit();
    later.quit();
    EXPECT_FALSE(QFileInfo::exists(running.folder()));
    FallbackRun last(environment);
    ASSERT_FALSE(last.folder().isEmpty());
    EXPECT_EQ(entriesIn(temporary), QFileInfo(last.ownFolder()).fileName().toStdString());
    last.quit();
}

}  // namespace
}  // namespace temporary_catalog_folder_test
