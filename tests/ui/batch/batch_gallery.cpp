// Development program: the batch edit sheet on the sample catalogue, one picture per page
// (songs and fields, the filter scope, the preview, the result with its log, the history with
// a record that cannot be read)
// at zoom 1 and 2 in two themes, on a 1920 × 1080 and a 1280 × 800 screen. `make
// screenshots` runs it.
//
//     batch-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "batch/batch_log.h"
#include "batch/batch_preset.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/kit/ui_state.h"

namespace {

void settle(AppContext& app) {
    for (int round = 0; round < 3; ++round) {
        app.jobs().waitForAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("batch"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    GalleryApp app(gallery);

    // The sample songs, a few handed over, with a preset that changes catalogue and files.
    QSet<QString> handed;
    for (const Song& song : app->store().songs())
        if (handed.size() < 6) handed << song.id;
    BatchPreset preset = BatchPresets::seeds().first();
    preset.values["genre"] = QStringLiteral("Synthwave");
    preset.custom[QStringLiteral("LABELCODE")] = QStringLiteral("LC 01234");
    preset.toCatalog = true;
    preset.toFiles = true;

    // A long tag name, cut with "…" in its row.
    preset.custom[QStringLiteral("DISTRIBUTOR_CATALOGUE_REFERENCE_NUMBER")] = QStringLiteral("{isrc}");

    // A record whose later changes have a damaged line, listed in the history with why.
    const BatchLog log = BatchLog::inDataFolder(app->store().folder());
    BatchRecord damaged;
    damaged.date = Date::fromSeconds(Date::now().secondsSince1970 - 86'400);
    damaged.id = BatchRecords::makeBatchID(damaged.date);
    damaged.name = QStringLiteral("Genres for the spring releases");
    if (log.save(damaged)) {
        QFile parts(log.partsFile(damaged.id));
        if (parts.open(QIODevice::WriteOnly)) parts.write("{\"songs\": 7}\n");
    }

    // Each round sets another genre, so every round has changes to apply. The sheet on a
    // 1920 × 1080 screen, and in a 1280 × 800 one (the smallest the program is made for).
    const QStringList genres = {"Synthwave", "Darkwave", "Chillwave", "Outrun"};
    const QList<std::pair<QSize, QString>> screens = {{QSize(1920, 1080), QString()},
                                                      {QSize(1280, 800), QStringLiteral("-1280x800")}};
    int round = 0;
    for (const char* theme : {"neon", "aurora"}) {
        app->ui().setThemeID(QString::fromLatin1(theme));
        for (double zoom : {1.0, 2.0}) {
            app->ui().setZoom(zoom);
            for (const auto& [screen, size] : screens) {
                preset.values["genre"] = genres[round++ % genres.size()];
                const QString suffix =
                    QStringLiteral("-%1-zoom%2").arg(QString::fromLatin1(theme)).arg(int(zoom)) + size;
                app->state().openBatchEdit(handed);
                app->state().setShowBatchEdit(false);
                BatchEditSheet sheet(*app, nullptr, screen);
                sheet.session().setPreset(preset);
                sheet.show();
                settle(*app);
                gallery.save(sheet, QStringLiteral("edit") + suffix);

                sheet.session().setScope(BatchScope::Kind::filter);
                settle(*app);
                gallery.save(sheet, QStringLiteral("filter") + suffix);
                sheet.session().setScope(BatchScope::Kind::selection);

                sheet.session().makePreview();
                settle(*app);
                gallery.save(sheet, QStringLiteral("preview") + suffix);

                sheet.session().apply();
                settle(*app);
                gallery.save(sheet, QStringLiteral("result") + suffix);

                sheet.session().showHistory();
                settle(*app);
                gallery.save(sheet, QStringLiteral("history") + suffix);
            }
        }
    }
    gallery.report("batch edit");
    return 0;
}
