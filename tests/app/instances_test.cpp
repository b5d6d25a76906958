// One copy of the program per catalogue, between real processes (instance_helper): a start
// while a copy runs hands over to it, which brings its window forward; a start that meets a
// copy that is ending, or one that does not answer, waits for it to be gone and then opens its
// own window, never ending without one.
#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <optional>
#include <string>

#include "support/temp_env.h"

namespace {

// A copy of the program on the data folder, started as a user starts it.
class Copy {
public:
    Copy(const QString& dataFolder, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CADENZO_DATA_DIR"), dataFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("cadenzo.instance.info=true"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(INSTANCE_HELPER), arguments);
    }
    ~Copy() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60'000)) process_.kill();
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    void tell(const QByteArray& command) { process_.write(command + '\n'); }
    void endInput() { process_.closeWriteChannel(); }

    // Whether the copy says a line holding `words` before it ends (or a minute passes).
    bool says(const QByteArray& words) {
        const QDeadlineTimer patience(60'000);
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                said_ << line;
                if (line.contains(words)) return true;
            }
            if (patience.hasExpired()) return false;
            if (!process_.waitForReadyRead(int(patience.remainingTime())) && !process_.canReadLine() &&
                process_.state() == QProcess::NotRunning) {
                said_ << process_.readAll().trimmed();
                return false;
            }
        }
    }
    bool said(const QByteArray& words) const {
        for (const QByteArray& line : said_)
            if (line.contains(words)) return true;
        return false;
    }
    // The exit status once it ended; none while it still runs after a minute.
    std::optional<int> ends() {
        if (!process_.waitForFinished(60'000)) return std::nullopt;
        said_ << process_.readAll().trimmed();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    std::string output() const { return said_.join(" | ").toStdString(); }

private:
    QProcess process_;
    QByteArrayList said_;
};

// What the copy that holds the catalogue is doing when the second start comes.
enum class Holder { running, ending, stuck };

struct InstanceCase {
    const char* name;
    Holder holder;
};

class InstancesTest : public ::testing::TestWithParam<InstanceCase> {};

TEST_P(InstancesTest, ASecondStartHandsOverToARunningCopyAndWaitsForOneThatIsGoing) {
    const InstanceCase& c = GetParam();
    const QString folder = testsupport::makeTempDir(QStringLiteral("instances"));
    Copy first(folder, c.holder == Holder::ending ? QStringList{QStringLiteral("--hold-end")} : QStringList{});
    ASSERT_TRUE(first.says("opened")) << first.output();
    switch (c.holder) {
        case Holder::running:
            first.tell("minimise");
            ASSERT_TRUE(first.says("minimised")) << first.output();
            break;
        case Holder::ending:
            // Quit, and its end held while its work stops.
            first.tell("quit");
            ASSERT_TRUE(first.says("ending")) << first.output();
            break;
        case Holder::stuck:
            first.tell("freeze");
            ASSERT_TRUE(first.says("frozen")) << first.output();
            break;
    }

    Copy second(folder);
    if (c.holder == Holder::running) {
        EXPECT_EQ(second.ends(), 0) << second.output();
        EXPECT_FALSE(second.said("opened")) << second.output();
        EXPECT_TRUE(first.says("came forward")) << first.output();
        first.tell("quit");
        EXPECT_EQ(first.ends(), 0) << first.output();
        return;
    }
    // It waits, and has not ended meanwhile.
    ASSERT_TRUE(second.says("waiting for it to end")) << second.output();
    if (c.holder == Holder::ending)
        first.endInput();  // its work ends
    else
        first.tell("thaw");  // and it quits at once
    EXPECT_EQ(first.ends(), 0) << first.output();
    EXPECT_TRUE(second.says("opened")) << second.output();
    second.tell("quit");
    EXPECT_EQ(second.ends(), 0) << second.output();
}

INSTANTIATE_TEST_SUITE_P(Holders, InstancesTest,
                         ::testing::Values(InstanceCase{"Running", Holder::running},
                                           InstanceCase{"Ending", Holder::ending},
                                           InstanceCase{"Stuck", Holder::stuck}),
                         [](const ::testing::TestParamInfo<InstanceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
