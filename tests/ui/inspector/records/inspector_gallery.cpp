// Development program: the main window on the sample catalogue with each record tab of
// the inspector (samples, sync, royalties, files) at zoom 1 and 2, each for the song
// with the most records of its kind, and the three editor sheets. `make screenshots`
// runs it.
//
//     inspector-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/file_linker.h"
#include "app/core/toast_board.h"
#include "app/main_window.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/records/files_tab.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/inspector/records/samples_tab.h"
#include "ui/inspector/records/song_royalties_tab.h"
#include "ui/inspector/records/song_sync_tab.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/themed.h"
#include "ui/kit/ui_state.h"
#include "ui/library/library_screen.h"

namespace {

void settle(int ms = 150) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The song with the most records a count gives.
QString mostOf(const CatalogStore& store, const std::function<qsizetype(const QString&)>& count) {
    QString best = store.songs().front().id;
    qsizetype most = -1;
    for (const Song& song : store.songs())
        if (const qsizetype n = count(song.id); n > most) {
            most = n;
            best = song.id;
        }
    return best;
}

template <class Tab>
Tab* shownTab(QWidget& window) {
    for (SongInspector* inspector : window.findChildren<SongInspector*>())
        if (auto* tab = qobject_cast<Tab*>(inspector->currentTab())) return tab;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("inspector"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;

    GalleryApp app(gallery);
    LibraryUI::install(*app);
    InspectorUI::install(*app);
    RecordTabsUI::install(*app);
    CatalogStore& store = app->store();

    const QString samplesSong = mostOf(store, [&](const QString& id) { return store.samplesFor(id).size(); });
    const QString dealsSong = mostOf(store, [&](const QString& id) { return store.syncDealsFor(id).size(); });
    const QString royaltiesSong = mostOf(store, [&](const QString& id) { return store.royaltiesFor(id).size(); });
    // Files beside the sample catalogue's masters (which are on a drive that is not there).
    const QString filesSong = store.songs().front().id;
    QDir().mkpath(gallery.scratch(QStringLiteral("files/Stems")));
    for (const char* name : {"Mix v3.wav", "Split sheet signed.pdf", "Cover.png", "Session.als"}) {
        QFile file(gallery.scratch(QStringLiteral("files/") + QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
    }
    FileLinking::addFiles(
        *app, filesSong,
        {gallery.scratch(QStringLiteral("files/Mix v3.wav")), gallery.scratch(QStringLiteral("files/Stems")),
         gallery.scratch(QStringLiteral("files/Split sheet signed.pdf")),
         gallery.scratch(QStringLiteral("files/Cover.png")), gallery.scratch(QStringLiteral("files/Session.als"))});
    app->toasts().clear();

    const auto save = [&](QWidget& widget, const QString& name) {
        settle();
        gallery.save(widget, name);
    };

    // The shown tab alone, at its full height, on the theme's background colour (at zoom 2
    // the inspector stands under the table and shows little of its tab).
    const auto saveTab = [&](QWidget& window, const QString& name) {
        settle();
        SongInspector* inspector = window.findChild<SongInspector*>();
        QWidget* tab = inspector ? inspector->currentTab() : nullptr;
        if (!tab) return;
        QPixmap picture(tab->size());
        picture.fill(app->ui().theme().bgMid);
        tab->render(&picture, {}, {}, QWidget::DrawChildren);
        gallery.save(picture, name + QStringLiteral("-tab"));
    };

    for (double zoom : {1.0, 2.0}) {
        app->ui().setZoom(zoom);
        MainWindow window(*app);
        window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window.show();
        const QString suffix = QStringLiteral("-zoom%1").arg(int(zoom));

        app->state().reveal(samplesSong, DetailTab::samples);
        save(window, QStringLiteral("samples") + suffix);
        saveTab(window, QStringLiteral("samples") + suffix);
        if (auto* tab = shownTab<SamplesTab>(window)) {
            QDialog* sheet = tab->edit(store.samplesFor(samplesSong).value(0, tab->newSample()));
            save(*sheet, QStringLiteral("sample-editor") + suffix);
            sheet->close();
        }

        app->state().reveal(dealsSong, DetailTab::sync);
        save(window, QStringLiteral("sync") + suffix);
        saveTab(window, QStringLiteral("sync") + suffix);
        if (auto* tab = shownTab<SongSyncTab>(window)) {
            QDialog* sheet = tab->edit(store.syncDealsFor(dealsSong).value(0, tab->newDeal()));
            save(*sheet, QStringLiteral("deal-editor") + suffix);
            sheet->close();
        }

        app->state().reveal(royaltiesSong, DetailTab::royalties);
        save(window, QStringLiteral("royalties") + suffix);
        saveTab(window, QStringLiteral("royalties") + suffix);
        if (auto* tab = shownTab<SongRoyaltiesTab>(window)) {
            QDialog* sheet = tab->edit(store.royaltiesFor(royaltiesSong).value(0, tab->newLine()));
            save(*sheet, QStringLiteral("royalty-editor") + suffix);
            sheet->close();
        }

        app->state().reveal(filesSong, DetailTab::files);
        save(window, QStringLiteral("files") + suffix);
        saveTab(window, QStringLiteral("files") + suffix);
    }
    gallery.report("inspector");
    return 0;
}
