// The process around the self-test: everything it changes of the process is set here, before
// the application object exists and before any thread starts.
#include <QApplication>
#include <QSettings>
#include <cstdio>

#include "app/core/data_dir.h"
#include "platform/parallel.h"
#include "platform/safe_save.h"
#include "platform/settings_file.h"
#include "selftest/layout_self_test.h"
#include "selftest/scratch_folder.h"
#include "selftest/self_test.h"

namespace SelfTest {

namespace {

// A 1920 × 1080 screen for the offscreen platform, so the window is laid out the same on
// every machine: the platform's own default screen is smaller than the window.
constexpr char screens[] = R"({"screens":[{"name":"selftest","x":0,"y":0,"width":1920,"height":1080,)"
                           R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

void useOffscreenPlatform(const ScratchFolder& scratch) {
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString config = scratch.file(QStringLiteral("screens.json"));
    if (platformFor(asked, config) == asked) return;
    try {
        SafeSave::write(config, QByteArray(screens, qsizetype(sizeof screens - 1)));
    } catch (const SaveError&) {
        // The platform's default screen then.
        if (asked.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    qputenv("QT_QPA_PLATFORM", platformFor(asked, config).toLocal8Bit());
}

// The settings of the run live in the scratch folder: the user's own are never read or written.
void useScratchSettings(const ScratchFolder& scratch) {
    const QString settings = scratch.file(QStringLiteral("settings"));
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, settings);
}

void printLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

QString platformFor(const QString& asked, const QString& screensFile) {
    const QString withScreen = QStringLiteral("configfile=") + screensFile;
    if (asked.isEmpty()) return QStringLiteral("offscreen:") + withScreen;
    const QStringList parts = asked.split(QLatin1Char(':'));
    if (parts.front() != QLatin1String("offscreen")) return asked;
    for (const QString& option : parts.mid(1))
        if (option.startsWith(QLatin1String("configfile="))) return asked;
    return asked + QLatin1Char(':') + withScreen;
}

int main(int argc, char** argv, const std::function<void(AppShell& app)>& registerInterface) {
    ScratchFolder scratch(QStringLiteral("CadenzoSelfTest-"));
    Options options;
    options.folder = scratch.path();
    options.stages.layout = [registerInterface](const StageContext& stage) {
        LayoutSelfTest::run(stage.check, stage.print, stage.folder, registerInterface);
    };
    qputenv(DataDir::environmentVariable, layoutFolder(options.folder).toLocal8Bit());
    useOffscreenPlatform(scratch);
    useScratchSettings(scratch);

    const int status = inApplication(argc, argv, [&options] {
        CheckReport report(printLine);
        return run(report, options);
    });
    scratch.remove();
    return status;
}

int inApplication(int& argc, char** argv, const std::function<int()>& body) {
    QApplication application(argc, argv);
    // Declared after the application, so it drains before the application goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    SettingsFile::useByDefault();
    return body();
}

}  // namespace SelfTest
