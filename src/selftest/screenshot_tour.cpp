// The screenshot set: a fixed tour of the program's screens, one PNG of the main window at
// each stop, three pictures of the help, then a marker file and quit.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPixmap>
#include <QWidget>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/help_window.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "platform/safe_save.h"
#include "selftest/audio_fixtures.h"
#include "selftest/busy_time.h"
#include "selftest/perf_harness.h"
#include "selftest/picture_file.h"
#include "store/catalog_store.h"
#include "store/sample_data.h"

namespace PerfHarness {

namespace {

// Every failure of the tour's file work leaves that file out and goes on.
void quietly(const std::function<void()>& work) {
    // Only std::exception is caught, and it is dropped without any report, so the missing file is
    // the only sign that a step failed.
    try {
        work();
    } catch (const std::exception&) {
    }
}

// Saves the image whole or not at all: a failed encoding or write leaves no picture.
void savePng(const QPixmap& image, const QString& path) {
    // A null pixmap is skipped before encoding, so no empty PNG is written for it.
    if (!image.isNull()) quietly([&] { PictureFile::save(image.toImage(), path, "PNG"); });
}

// A null window writes nothing, as happens when placeMainWindow found no visible main window.
void capture(QWidget* window, const QString& path) {
    if (window) savePng(window->grab(), path);
}

// The sheet over the main window when one shows as a window of its own.
QWidget* findSheet() {
    // Returns the first visible top-level widget that is a sheet or a dialog. With several
    // showing, the order Qt lists them in decides which one is returned.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (window->windowType() == Qt::Sheet || window->windowType() == Qt::Dialog))
            return window;
    return nullptr;
}

// Fills an empty catalogue with the sample songs, a synthetic tagged WAV master in a media folder,
// and a link from the first song to that master. Each step runs on its own, so a failure skips
// only that step.
void prepareSampleCatalogue(CatalogStore& store) {
    quietly([&] { store.bundles().insert(SampleData::build()); });
    const QString media = QDir(store.folder()).filePath(QStringLiteral("media"));
    // The result of mkpath is ignored. If the folder can't be made, the fixture write below fails
    // and is swallowed.
    QDir().mkpath(media);
    const QString master = QDir(media).filePath(QStringLiteral("Silver Static (Master).wav"));
    quietly([&] {
        TagSelfTest::WavOptions wav;
        wav.bits = 24;
        wav.seconds = 8.0;
        wav.extraChunks = {{QStringLiteral("bext"), TagSelfTest::bext(QStringLiteral("Silver Static master"))}};
        // A 24-bit, 8-second WAV with a bext chunk added beside its usual ones.
        TagSelfTest::writeFixture(master, TagSelfTest::wav(wav));
    });
    quietly([&] {
        TagEdit edit;
        edit.set = {{TagKey::title, QStringLiteral("Silver Static")},
                    {TagKey::artist, QStringLiteral("DJ Testwave")},
                    {TagKey::composer, QStringLiteral("Ardenholt")},
                    {TagKey::publisher, QStringLiteral("Tamsel Records")},
                    {TagKey::copyright, QStringLiteral("\u00A9 2025 Ardenholt")},
                    {TagKey::year, QStringLiteral("2025")},
                    {TagKey::genre, QStringLiteral("House")},
                    {TagKey::bpm, QStringLiteral("124")},
                    {TagKey::key, QStringLiteral("Am")},
                    {TagKey::isrc, QStringLiteral("USZK82500001")}};
        edit.custom = {{QStringLiteral("CATALOGNUMBER"), QStringLiteral("TR-001")}};
        // Writes the tag edit into the master. The backup store is made here for this one write,
        // inside the catalogue's Tag Backups folder.
        TagWriter::write(master, edit, QStringLiteral("QA sample"), std::nullopt,
                         TagBackupStore(QDir(store.folder()).filePath(QStringLiteral("Tag Backups"))));
    });
    // When the sample insert failed there is no song, so the master stays unlinked.
    if (store.songs().empty()) return;
    const QString songId = store.songs().front().id;
    // Removes every audio link of the first song first, so that the master linked below is left as
    // its audio.
    for (const FileLink& link : store.filesFor(songId))
        if (link.isAudio()) quietly([&] { store.remove(link); });
    quietly([&] {
        FileLink link;
        link.songId = songId;
        link.kind = QStringLiteral("Master Audio");
        link.path = master;
        link.label = QFileInfo(master).fileName();
        store.save(link);
    });
    // Reloads so the store's lists reflect the insert and the link changes before any screen is
    // pictured.
    quietly([&] { store.reloadAll(); });
}

}  // namespace

// Moves and sizes the first visible QMainWindow, so every picture has the same frame. Returns null
// when no main window is showing.
QWidget* placeMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QMainWindow*>(window)) {
            window->move(40, 40);  // the frame's corner, title bar included
            window->resize(1600, 960);
            return window;
        }
    return nullptr;
}

// Each stop applies a change to the app state, pumps events for a set number of seconds so the
// screen can redraw, then grabs the main window as "<name>.png".
void shotsPhase(AppShell& app, const QString& folder) {
    // An empty catalogue gets sample songs and a master below: never the user's own.
    if (!writesIntoGivenFolder(app, PhaseKind::shots)) return;
    const QDir out(folder);
    // The result of mkpath is ignored. If the folder can't be made, every save below fails
    // quietly.
    QDir().mkpath(folder);
    CatalogStore& store = app.store();
    // Only an empty catalogue is prepared; a catalogue that already has songs is pictured as it
    // is.
    if (store.songs().empty()) prepareSampleCatalogue(store);
    BusyTime::pump(3.0);

    // Looked up once. Every later stop grabs this same pointer, so a main window that shows up
    // later is never captured.
    QWidget* main = placeMainWindow();
    AppState& state = app.state();
    const auto stop = [&](const std::function<void()>& change, double wait, const QString& name) {
        change();
        BusyTime::pump(wait);
        capture(main, out.filePath(name + QStringLiteral(".png")));
    };

    // The song shown: the first with a master file, else the first.
    std::optional<QString> shown;
    // Takes the first song in catalogue order that has a master. After prepareSampleCatalogue this
    // is the first song, provided its link was saved.
    for (const Song& song : store.songs())
        if (store.masterAudio(song.id)) {
            shown = song.id;
            break;
        }
    if (!shown && !store.songs().empty()) shown = store.songs().front().id;
    // With no songs at all, the five library shots are skipped and the tour starts at Catalog
    // Health.
    if (shown) {
        stop(
            [&] {
                state.setSection(AppSection::library);
                state.setSelectedSongIDs({*shown});
                state.setDetailTab(DetailTab::overview);
            },
            2.5, QStringLiteral("01 Library and song inspector"));
        stop([&] { state.setDetailTab(DetailTab::tags); }, 4.0, QStringLiteral("02 File & Tags - WAV tags"));
        stop([&] { state.setDetailTab(DetailTab::publishing); }, 2.5,
             QStringLiteral("03 Publishing - PRO, MLC, registration fields"));
        stop(
            [&] {
                // Collects up to four ids in catalogue order. With fewer songs the selection holds
                // them all.
                QSet<QString> firstFour;
                for (const Song& song : store.songs()) {
                    if (firstFour.size() == 4) break;
                    firstFour.insert(song.id);
                }
                state.setSelectedSongIDs(firstFour);
            },
            2.5, QStringLiteral("04 Multi-selection with Batch Edit"));
        // The batch edit is opened outside stop so that its sheet can be grabbed on its own.
        // findSheet runs right after opening; when no separate sheet window exists, the main
        // window is grabbed instead.
        state.openBatchEdit();
        QWidget* sheet = findSheet();
        BusyTime::pump(3.0);
        capture(sheet ? sheet : main, out.filePath(QStringLiteral("05 Batch Edit.png")));
        // Closes the batch edit before the tour leaves the library.
        state.setShowBatchEdit(false);
        BusyTime::pump(1.0);
    }
    stop(
        [&] {
            state.setSection(AppSection::health);
            // With no focus, shot 06 shows the by-problem view. Shot 07 then focuses the critical
            // severity.
            state.setHealthFocus(std::nullopt);
        },
        2.5, QStringLiteral("06 Catalog Health - by problem"));
    stop([&] { state.setHealthFocus(HealthIssue::Severity::critical); }, 2.5,
         QStringLiteral("07 Catalog Health - Critical tile clicked"));
    stop(
        [&] {
            state.setHealthFocus(std::nullopt);
            state.setSection(AppSection::registration);
        },
        2.5, QStringLiteral("08 Copyright Prep"));
    stop([&] { state.setSection(AppSection::tools); }, 2.5, QStringLiteral("09 Catalog Tools"));

    const std::pair<QString, QString> helpPages[] = {
        {QStringLiteral("copyright"), QStringLiteral("10 Help - copyright guide")},
        {QStringLiteral("tags"), QStringLiteral("11 Help - File & Tags")},
        {QStringLiteral("health"), QStringLiteral("12 Help - Catalog Health")}};
    // Each anchor opens the help at that page. The help window's own snapshot is saved, and
    // nothing is saved when there is no help window.
    for (const auto& [anchor, name] : helpPages) {
        app.openHelp(anchor);
        BusyTime::pump(3.0);
        if (HelpWindow* help = app.helpWindow())
            savePng(QPixmap::fromImage(help->snapshot()), out.filePath(name + QStringLiteral(".png")));
    }

    // Written after every picture, so its presence shows that the tour reached the end.
    quietly([&] { SafeSave::write(out.filePath(QStringLiteral(".done")), QByteArrayLiteral("done")); });
    QCoreApplication::quit();
}

}  // namespace PerfHarness
