// The record tabs' main-thread work on a catalogue of 100,000 songs and 600,000 royalty
// lines, under the offscreen platform on a 1920 × 1080 screen, in the real main window:
//
// - TabSwitch/<tab>: choosing the tab in the inspector of a song with 200 royalty lines,
//   20 sync deals, 10 linked files and 5 samples, with the layout and the full repaint of
//   the window that follow (the switch back to "Overview" between rounds is not timed).
// - SongPickerOpen: building the picker over every song (entries ordered by title)
//   and showing its pop-up list, painted.
// - DealEditorOpen: the deal editor (song picker included) built, opened and painted.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/silent_services.h"
#include "app/core/toast_board.h"
#include "app/main_window.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "support/bench_teardown.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/records/deal_editor.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/inspector/records/song_picker.h"
#include "ui/kit/audio_output.h"
#include "ui/library/library_screen.h"

namespace {

constexpr int kSongs = 100'000;
constexpr int kRoyaltyLines = 600'000;

// The shared benchmark catalogue (2 royalty lines and 1 file link per song) with more
// lines for other songs up to 600,000, and one song in the middle brought to 200
// royalty lines, 20 sync deals, 5 samples and 10 linked files.
struct Catalogue {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("catalog"));
    QString songId;  // the song the tabs show

    Catalogue() {
        const QString files = dir.filePath(QStringLiteral("files"));
        DeletedBundle b = benchdata::makeCatalogue(kSongs, files);
        songId = b.songs[kSongs / 2].id;
        const auto line = [&](const QString& song, int k) {
            RoyaltyEntry r;
            r.songId = song;
            r.source = k % 3 == 0 ? QStringLiteral("Streaming") : QStringLiteral("Mechanical");
            r.payer = QStringLiteral("Distributor %1").arg(k % 7);
            r.amount = 10.5 + k % 13;
            r.currency = k % 5 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
            r.units = 1000 + k;
            r.periodEnd = Date{1.7e9 - 2.6e6 * (k % 36)};
            r.periodStart = r.periodEnd.addingSeconds(-2.6e6);
            return r;
        };
        b.royalties.reserve(kRoyaltyLines);
        for (int k = 2; k < 200; ++k) b.royalties.push_back(line(songId, k));
        for (int i = 0; b.royalties.size() < size_t(kRoyaltyLines); ++i)
            if (i % kSongs != kSongs / 2) b.royalties.push_back(line(b.songs[size_t(i % kSongs)].id, i));
        for (int k = 0; k < 20; ++k) {
            SyncDeal d;
            d.songId = songId;
            d.project = QStringLiteral("Campaign %1").arg(k);
            d.licensee = QStringLiteral("Licensee %1").arg(k);
            d.fee = 1500.0 * (k + 1);
            d.mfn = k % 2 == 0;
            b.syncDeals.push_back(d);
        }
        for (int k = 0; k < 5; ++k) {
            SampleClearance s;
            s.songId = songId;
            s.sourceTitle = QStringLiteral("Loop %1").arg(k);
            s.masterOwner = QStringLiteral("Owner");
            s.fee = 250;
            b.samples.push_back(s);
        }
        for (int k = 1; k < 10; ++k) {
            FileLink f;
            f.songId = songId;
            f.kind = QStringLiteral("Mix");
            f.path = files + QStringLiteral("/take-%1.wav").arg(k);
            if (k % 2 == 0) QFile(f.path).open(QIODevice::WriteOnly);
            b.files.push_back(f);
        }
        CatalogStore store(folder);
        store.bundles().insert(b);
    }
};

Catalogue& catalogue() {
    static Catalogue instance;
    return instance;
}

struct Shown {
    FakeClock clock;
    std::unique_ptr<AppShell> app;
    std::unique_ptr<MainWindow> window;
    Shown() {
        AppShell::Options options;
        options.services = std::make_unique<SilentServices>();
        options.dataFolder = catalogue().folder;
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        LibraryUI::install(*app);
        InspectorUI::install(*app);
        RecordTabsUI::install(*app);
        window = std::make_unique<MainWindow>(*app);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        app->state().reveal(catalogue().songId, DetailTab::overview);
        paint();
    }
    void paint() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window->repaint();
    }
};

Shown& shown() {
    static std::unique_ptr<Shown> instance;
    if (!instance) {
        instance = std::make_unique<Shown>();
        benchsupport::atEnd([] { instance.reset(); });  // the window goes before the application
    }
    return *instance;
}

void TabSwitch(benchmark::State& state, DetailTab tab) {
    Shown& s = shown();
    AppState& appState = s.app->state();
    for (auto _ : state) {
        state.PauseTiming();
        appState.setDetailTab(DetailTab::overview);
        s.paint();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        appState.setDetailTab(tab);
        s.paint();
    }
}
BENCHMARK_CAPTURE(TabSwitch, samples, DetailTab::samples)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TabSwitch, sync, DetailTab::sync)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TabSwitch, royalties, DetailTab::royalties)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TabSwitch, files, DetailTab::files)->Unit(benchmark::kMillisecond);

void SongPickerOpen(benchmark::State& state) {
    Shown& s = shown();
    for (auto _ : state) {
        auto picker = std::make_unique<SongPicker>(s.app->store(), QStringLiteral("Song"), catalogue().songId);
        picker->resize(420, 60);
        picker->show();
        picker->combo()->showPopup();
        picker->combo()->view()->window()->repaint();
        state.PauseTiming();
        picker->combo()->hidePopup();
        picker.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(SongPickerOpen)->Unit(benchmark::kMillisecond);

void DealEditorOpen(benchmark::State& state) {
    Shown& s = shown();
    const SyncDeal deal = s.app->store().syncDealsFor(catalogue().songId).front();
    for (auto _ : state) {
        auto* editor = new DealEditor(s.app->store(), s.app->services(), s.app->toasts(), deal, s.window.get());
        editor->open();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        editor->repaint();
        state.PauseTiming();
        editor->dismiss(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(DealEditorOpen)->Unit(benchmark::kMillisecond);

}  // namespace
