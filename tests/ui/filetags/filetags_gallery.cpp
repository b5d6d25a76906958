// Development program: the main window on the sample catalogue with the inspector's "File &
// Tags" tab, one picture per view (Tags, Raw Tags, Technical, History) at zoom 1 and 2,
// plus editing with pending changes, the preview sheet and a song without audio. The audio
// files are made with sox and ffmpeg. `make screenshots` runs it.
//
//     filetags-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/main_window.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_tab.h"
#include "ui/filetags/tag_preview_sheet.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/themed.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/kit/ui_state.h"
#include "ui/library/library_screen.h"

namespace {

void settle(AppContext& app, int ms = 150) {
    for (int round = 0; round < 3; ++round) {
        app.jobs().waitForAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QEventLoop loop;
        QTimer::singleShot(ms / 3, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ThumbnailCache::shared().waitForIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// A cover with some colour in it, so the artwork row shows a picture.
QByteArray cover(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor("#FF3DCB"));
    gradient.setColorAt(1, QColor("#3D8BFF"));
    p.fillRect(image.rect(), gradient);
    p.setPen(QPen(Qt::white, side / 40.0));
    p.drawEllipse(QRectF(side * 0.25, side * 0.25, side * 0.5, side * 0.5));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

FileTagsTab* shownTab(QWidget& window) { return window.findChild<FileTagsTab*>(); }

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("filetags"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;

    GalleryApp app(gallery);
    LibraryUI::install(*app);
    InspectorUI::install(*app);
    FileTagsUI::install(*app);

    // A Broadcast WAV master and an MP3 mix for the first song, the master written once
    // through the writer (a new title and cover) so that its history has a row.
    const QString audio = gallery.scratch(QStringLiteral("audio"));
    QDir().mkpath(audio);
    const writertest::Fixture master = writertest::makeWav(audio, QStringLiteral("Night Drive (Master).wav"), {});
    const writertest::Fixture mix = writertest::makeMp3(audio, QStringLiteral("Night Drive (Radio Mix).mp3"), {});
    if (!master.skipReason.isEmpty() || !mix.skipReason.isEmpty()) {
        std::fprintf(stderr, "filetags-gallery: %s%s\n", qPrintable(master.skipReason), qPrintable(mix.skipReason));
        return 1;
    }
    // Two songs without audio files: one gets the files, one stays bare.
    QStringList bareSongs;
    for (const Song& other : app->store().songs())
        if (!app->store().masterAudio(other.id)) bareSongs << other.id;
    if (bareSongs.size() < 2) {
        std::fprintf(stderr, "filetags-gallery: the sample catalogue has too few songs without audio\n");
        return 1;
    }
    const Song song = *app->store().song(bareSongs[0]);
    const QString bare = bareSongs[1];
    for (const auto& [path, kind] :
         {std::pair{master.path, QStringLiteral("Master Audio")}, std::pair{mix.path, QStringLiteral("Mix")}}) {
        FileLink link;
        link.songId = song.id;
        link.path = path;
        link.kind = kind;
        app->store().save(link);
    }
    TagEdit first;
    first.set[TagKey::title] = song.title;
    first.set[TagKey::genre] = QStringLiteral("Synthwave");
    first.set[TagKey::bpm] = QStringLiteral("118");
    first.artwork = ArtworkChange::replace(cover(1200), QStringLiteral("image/jpeg"));
    TagWriter::write(master.path, first, QStringLiteral("Edit tags"), std::nullopt, app->tagBackups());

    const auto grab = [&](QWidget& window, const QString& name) {
        settle(*app);
        gallery.save(window, name);
    };

    for (double zoom : {1.0, 2.0}) {
        app->ui().setZoom(zoom);
        auto window = std::make_unique<MainWindow>(*app);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        const QString suffix = QStringLiteral("-zoom%1").arg(int(zoom));
        app->state().reveal(song.id, DetailTab::tags);
        settle(*app);
        for (FileTagsSession::Mode mode : FileTagsSession::modes()) {
            const QString name = FileTagsSession::modeText(mode).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            FileTagsTab* tab = shownTab(*window);
            if (tab) {
                tab->session().setMode(mode);
                if (mode == FileTagsSession::Mode::tech) tab->session().computeChecksums();
            }
            grab(*window, name + suffix);
            // The whole tab, also what lies below the inspector's fold.
            if (tab) grab(*tab, name + QStringLiteral("-whole") + suffix);
        }
        if (FileTagsTab* tab = shownTab(*window)) {
            FileTagsSession& session = tab->session();
            session.setMode(FileTagsSession::Mode::friendly);
            session.setEditing(true);
            session.changeEdits([](PendingEdits& edits) {
                edits.fields[TagKey::artist] = QStringLiteral("Mara Vell feat. Oskar");
                edits.fields[TagKey::album] = QString();
                edits.custom[QStringLiteral("CATALOGNUMBER")] = QStringLiteral("VRX-031");
                edits.bext[QStringLiteral("Description")] = QStringLiteral("Final master, 24-bit");
            });
            grab(*window, QStringLiteral("editing") + suffix);
            grab(*tab, QStringLiteral("editing-whole") + suffix);
            session.previewPending();
            settle(*app);
            if (TagPreviewSheet* sheet = tab->previewSheet()) grab(*sheet, QStringLiteral("preview") + suffix);
            session.closePreview();
            session.resetEdits();
        }
        app->state().reveal(bare, DetailTab::tags);
        grab(*window, QStringLiteral("no-audio") + suffix);
    }
    gallery.report("file & tags");
    return 0;
}
