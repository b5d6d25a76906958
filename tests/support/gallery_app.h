#pragma once

#include <memory>

#include "app/app_shell.h"
#include "ui/kit/audio_output.h"

class Gallery;

// The application as the screenshot programs show it: the sample catalogue in the
// gallery's scratch folder, services that answer no dialog, a silent preview output.
struct GalleryApp {
    explicit GalleryApp(const Gallery& gallery);
    ~GalleryApp();

    AppShell& operator*() { return *app; }
    AppShell* operator->() { return app.get(); }

    FakeClock clock;
    std::unique_ptr<AppShell> app;
};
