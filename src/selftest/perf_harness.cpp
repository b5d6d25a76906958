/*
 * Turns environment variables into one harness phase and runs it. choosePhase reads the variables
 * in a fixed order, and startIfRequested posts the chosen phase on a zero-delay timer, so it runs
 * once the event loop turns. Each phase ends the program itself, through QCoreApplication::quit or
 * exit(1). saveOutput ends the output phases, and writesIntoGivenFolder stops the setup phase
 * before it writes when the catalogue is not inside a given data folder.
 */
#include "selftest/perf_harness.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>
#include <charconv>
#include <cstdio>

#include "app/app_shell.h"
#include "platform/safe_save.h"
#include "selftest/busy_time.h"
#include "selftest/scratch_folder.h"
#include "selftest/synthetic_catalog.h"
#include "store/catalog_store.h"

namespace PerfHarness {

namespace {

// Looked at before every other phase variable; an unusable value here leaves the decision to the
// later variables.
const QString setupVariable = QStringLiteral("CADENZO_PERF_SETUP");

void note(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("cadenzo: ") + text + QLatin1Char('\n')), stderr);
}

}  // namespace

// The return after exit(1) keeps quit() from being asked for as well, so a failed save is left
// with status 1.
void saveOutput(const QString& path, const QByteArray& bytes) {
    try {
        SafeSave::write(path, bytes);
    } catch (const SaveError& error) {
        note(error.text());
        QCoreApplication::exit(1);
        return;
    }
    QCoreApplication::quit();
}

std::optional<qint64> parseSongCount(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    // std::from_chars accepts a leading minus but not a plus, so a plus is cut off here: "+12"
    // parses as 12 and "-5" as -5, which choosePhase then turns away.
    const QByteArray digits = text.toLatin1().mid(text.startsWith(QLatin1Char('+')) ? 1 : 0);
    qint64 value = 0;
    const char* end = digits.constData() + digits.size();
    const auto [stop, error] = std::from_chars(digits.constData(), end, value);
    // The regular expression already allows only a sign and digits, so what fails here is a digit
    // string too long for qint64, such as twenty nines, which gives result_out_of_range.
    if (error != std::errc() || stop != end) return std::nullopt;  // beyond 64 bits
    return value;
}

Phase choosePhase(const QProcessEnvironment& environment, QStringList* notes) {
    const auto tell = [notes](const QString& text) {
        if (notes) *notes << text;
    };
    if (environment.contains(setupVariable)) {
        const QString value = environment.value(setupVariable);
        const std::optional<qint64> count = parseSongCount(value);
        // Empty, non-numeric and negative values only add a note, and control falls through to the
        // other variables: "-3" with CADENZO_PERF_IDLE also set still runs the idle phase.
        if (!count || *count < 0) {
            tell(setupVariable + QStringLiteral(" \u201C") + value +
                 QStringLiteral("\u201D is not a song count; ignored."));
        } else {
            if (*count > maxSongs)
                tell(setupVariable + QStringLiteral(" ") + value + QStringLiteral(" is more than ") +
                     QString::number(maxSongs) + QStringLiteral(" songs; making ") + QString::number(maxSongs) +
                     QStringLiteral("."));
            // A count above maxSongs is clamped to maxSongs with a note, not refused.
            return {PhaseKind::setup, std::min(*count, maxSongs), {}};
        }
    }
    if (environment.contains(QStringLiteral("CADENZO_PERF_IDLE")))
        return {PhaseKind::idle, 0, environment.value(QStringLiteral("CADENZO_PERF_IDLE"))};
    if (environment.contains(QStringLiteral("CADENZO_SHOTS")))
        return {PhaseKind::shots, 0, environment.value(QStringLiteral("CADENZO_SHOTS"))};
    if (environment.contains(QStringLiteral("CADENZO_PERF_OUT")))
        return {PhaseKind::report, 0, environment.value(QStringLiteral("CADENZO_PERF_OUT"))};
    return {};
}

// Both conditions must hold: a data folder was given for the run, and the store's folder is that
// folder or lies inside it, compared as cleaned absolute paths.
bool writesIntoGivenFolder(AppShell& app, const QString& refusal) {
    // The catalogue opened may be a temporary fallback when the given folder failed.
    if (app.dataFolderGiven() && isInsideFolder(app.store().folder(), app.dataFolder())) return true;
    note(refusal + QStringLiteral(" without a data folder given by CADENZO_DATA_DIR; nothing was written."));
    QCoreApplication::exit(1);
    return false;
}

void setupPhase(AppShell& app, qint64 songs) {
    // One second of event-loop time first, so launching has settled before the guard and the
    // synthetic write.
    BusyTime::pump(1.0);
    if (!writesIntoGivenFolder(app, QStringLiteral("no synthetic catalogue is made"))) return;
    const QString line = setup(app.store(), app.dataFolder(), songs);
    // The line that setup returns goes to standard output and is flushed before quitting, so a
    // pipe reading it gets the whole line.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    QCoreApplication::quit();
}

void startIfRequested(AppShell& app, MainWindow& window) {
    Q_UNUSED(window);  // the phases find the windows they look at
    QStringList notes;
    const Phase phase = choosePhase(QProcessEnvironment::systemEnvironment(), &notes);
    for (const QString& text : notes) note(text);
    AppShell* context = &app;
    switch (phase.kind) {
        case PhaseKind::none:
            return;
        case PhaseKind::setup:
            // The AppShell is the timer's context object, so Qt drops the call if the AppShell is
            // destroyed before the timer fires. The values are captured by copy because phase goes
            // out of scope when this returns.
            QTimer::singleShot(0, context, [context, songs = phase.songs] { setupPhase(*context, songs); });
            return;
        case PhaseKind::idle:
            QTimer::singleShot(0, context, [context, path = phase.path] { idlePhase(*context, path); });
            return;
        case PhaseKind::shots:
            QTimer::singleShot(0, context, [context, path = phase.path] { shotsPhase(*context, path); });
            return;
        case PhaseKind::report:
            QTimer::singleShot(0, context, [context, path = phase.path] { reportPhase(*context, path); });
            return;
    }
}

}  // namespace PerfHarness
