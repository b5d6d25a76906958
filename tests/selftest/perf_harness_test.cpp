// Which phase of the performance harness the environment starts, which it refuses, and
// where the screenshot tour puts the main window.
#include "selftest/perf_harness.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QWidget>

namespace {

using PerfHarness::PhaseKind;

// Builds the environment from the listed pairs alone, starting from an empty one so that the test
// process's own variables cannot change the phase chosen. Values are read as UTF-8 so that
// non-ASCII text reaches the parser intact.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> variables) {
    QProcessEnvironment env;
    for (const auto& [name, value] : variables) env.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return env;
}

// Only one optional sign followed by ASCII digits is accepted. Spaces on either side, a decimal
// point, an exponent, a doubled sign, a non-ASCII digit and the first value past the qint64
// maximum all give no count.
TEST(PerfHarnessStart, SongCountsAreSignedDecimalsOnly) {
    struct Case {
        const char* text;
        std::optional<qint64> count;
    } cases[] = {{"25", 25},
                 {"+25", 25},
                 {"-5", -5},
                 {"007", 7},
                 {"", {}},
                 {"abc", {}},
                 {"2.5", {}},
                 {" 25", {}},
                 {"25 ", {}},
                 {"+-5", {}},
                 {"+", {}},
                 {"1e3", {}},
                 {"٣", {}},
                 {"9223372036854775807", 9223372036854775807},
                 {"9223372036854775808", {}}};
    // Each failure is labelled with the text that was parsed.
    for (const Case& c : cases) EXPECT_EQ(PerfHarness::parseSongCount(QString::fromUtf8(c.text)), c.count) << c.text;
}

// Read from the cases, the order is setup, idle, shots, then report. A setup value that is empty,
// unparsable or negative is passed over with one note, and the next variable decides. A count
// above 100000 is clamped to 100000 with a note. A count of 0 is taken without a note. An idle
// variable with an empty value still chooses the idle phase.
TEST(PerfHarnessStart, TheFirstVariableThatAsksWins) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> variables;
        PhaseKind kind;
        qint64 songs;
        const char* path;
        int notes;
    } cases[] = {
        {{{"CADENZO_PERF_SETUP", "25"}, {"CADENZO_PERF_IDLE", "/tmp/idle.txt"}}, PhaseKind::setup, 25, "", 0},
        {{{"CADENZO_PERF_SETUP", "abc"}, {"CADENZO_PERF_OUT", "/tmp/r.json"}}, PhaseKind::report, 0, "/tmp/r.json", 1},
        {{{"CADENZO_PERF_SETUP", ""}, {"CADENZO_PERF_OUT", "/tmp/r.json"}}, PhaseKind::report, 0, "/tmp/r.json", 1},
        {{{"CADENZO_PERF_SETUP", "-5"}, {"CADENZO_SHOTS", "/tmp/shots"}}, PhaseKind::shots, 0, "/tmp/shots", 1},
        {{{"CADENZO_PERF_SETUP", "250000"}}, PhaseKind::setup, 100000, "", 1},
        {{{"CADENZO_PERF_SETUP", "0"}}, PhaseKind::setup, 0, "", 0},
        {{{"CADENZO_PERF_IDLE", ""}, {"CADENZO_SHOTS", "/tmp/shots"}}, PhaseKind::idle, 0, "", 0},
        {{{"CADENZO_SHOTS", "/tmp/shots"}, {"CADENZO_PERF_OUT", "/tmp/r.json"}}, PhaseKind::shots, 0, "/tmp/shots", 0},
        {{{"CADENZO_PERF_OUT", "/tmp/r.json"}}, PhaseKind::report, 0, "/tmp/r.json", 0},
        {{{"CADENZO_DATA_DIR", "/tmp/data"}}, PhaseKind::none, 0, "", 0},
    };
    for (const Case& c : cases) {
        QStringList notes;
        const PerfHarness::Phase phase = PerfHarness::choosePhase(environment(c.variables), &notes);
        // The first variable and its value are enough to tell the cases apart in a failure
        // message.
        const std::string where = (c.variables.begin()->first + std::string("=") + c.variables.begin()->second);
        EXPECT_EQ(phase.kind, c.kind) << where;
        EXPECT_EQ(phase.songs, c.songs) << where;
        EXPECT_EQ(phase.path, QString::fromUtf8(c.path)) << where;
        // On a count mismatch the notes themselves are printed, joined by spaces.
        EXPECT_EQ(notes.size(), c.notes) << where << ": " << notes.join(QLatin1Char(' ')).toStdString();
    }
}

// startRefusal returns an empty string when the run may start, or otherwise a sentence saying what
// will not happen. Setup and the screenshot tour write data, so they need a data folder that is
// given, non-empty and absolute. Report and idle only read, so they need none.
TEST(PerfHarnessStart, OnlyThePhasesThatWriteAreRefusedWithoutAGivenDataFolder) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> variables;
        const char* refusal;
    } cases[] = {
        {{{"CADENZO_SHOTS", "/tmp/shots"}}, "the screenshot tour does not run"},
        {{{"CADENZO_PERF_SETUP", "3"}}, "no synthetic catalogue is made"},
        {{{"CADENZO_SHOTS", "/tmp/shots"}, {"CADENZO_DATA_DIR", "/tmp/data"}}, ""},
        {{{"CADENZO_PERF_SETUP", "3"}, {"CADENZO_DATA_DIR", "/tmp/data"}}, ""},
        // A folder the program would not take is no folder given.
        {{{"CADENZO_SHOTS", "/tmp/shots"}, {"CADENZO_DATA_DIR", "relative/data"}}, "the screenshot tour does not run"},
        {{{"CADENZO_SHOTS", "/tmp/shots"}, {"CADENZO_DATA_DIR", ""}}, "the screenshot tour does not run"},
        // Only reading phases, or none.
        {{{"CADENZO_PERF_OUT", "/tmp/r.json"}}, ""},
        {{{"CADENZO_PERF_IDLE", "/tmp/idle.txt"}}, ""},
        {{}, ""},
        // An ignored setup count leaves the tour asked for after it.
        {{{"CADENZO_PERF_SETUP", "abc"}, {"CADENZO_SHOTS", "/tmp/shots"}}, "the screenshot tour does not run"},
    };
    for (const Case& c : cases) {
        QStringList names;
        // These strings serve only to name the failing case.
        for (const auto& [name, value] : c.variables) names << QString::fromLatin1(name) + u'=' + value;
        EXPECT_EQ(PerfHarness::startRefusal(environment(c.variables)), QString::fromUtf8(c.refusal))
            << names.join(u' ').toStdString();
    }
}

// The main window is found by its kind, not by its width: on a screen narrower than the
// tour's window it opens narrower.
TEST(PerfHarnessTour, TheMainWindowIsPlacedAtTheCornerAndSized) {
    // A plain QWidget is not taken for the main window, whatever its size, so nothing is found
    // while it is the only window shown.
    QWidget other;  // a window of its own, wider than the main window: not the main window
    other.resize(1000, 300);
    other.move(500, 400);
    other.show();
    EXPECT_EQ(PerfHarness::placeMainWindow(), nullptr);
    QMainWindow main;
    main.resize(780, 700);
    main.move(300, 200);
    main.show();
    // The shown QMainWindow is returned, and its frame, decorations included, is moved to (40, 40)
    // and resized to 1600 × 960.
    EXPECT_EQ(PerfHarness::placeMainWindow(), &main);
    EXPECT_EQ(main.frameGeometry().topLeft(), QPoint(40, 40));
    EXPECT_EQ(main.size(), QSize(1600, 960));
    // Other top-level windows keep the position they were given.
    EXPECT_EQ(other.frameGeometry().topLeft(), QPoint(500, 400));  // only the main window moves
}

}  // namespace
