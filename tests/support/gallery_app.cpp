/*
 * Builds an AppShell for screenshot runs: silent services, a data folder in the gallery's scratch
 * home, a null audio output given the member clock, and the sample bundles, with startup toasts
 * cleared.
 */
#include "support/gallery_app.h"

#include "app/core/silent_services.h"
#include "app/core/toast_board.h"
#include "store/catalog_store.h"
#include "store/sample_data.h"
#include "support/gallery.h"

GalleryApp::GalleryApp(const Gallery& gallery) {
    AppShell::Options options;
    options.services = std::make_unique<SilentServices>();
    options.dataFolder = gallery.scratch(QStringLiteral("catalog"));
    // clock is declared before app, so it already exists here and outlives the shell.
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
    app = std::make_unique<AppShell>(std::move(options));
    app->store().bundles().insert(SampleData::build());
    app->toasts().clear();
}

GalleryApp::~GalleryApp() = default;
