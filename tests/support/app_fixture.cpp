/*
 * Builds each interface test's application over a fresh data folder with scripted services;
 * resetApp checks the script, then destroys the application, and returns early when none is left,
 * so TearDown after an early reset does nothing.
 */
#include "support/app_fixture.h"

#include <QSettings>

#include "app/core/toast_board.h"
#include "store/catalog_store.h"
#include "support/temp_env.h"

void AppTest::SetUp() {
    QSettings().clear();
    dataFolder_ = testsupport::makeTempDir(QStringLiteral("data"));
    auto services = std::make_unique<ScriptedServices>();
    // Kept before ownership moves into the options; resetApp clears it together with app_.
    services_ = services.get();
    AppShell::Options options;
    options.services = std::move(services);
    options.dataFolder = dataFolder_;
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock_);
    app_ = std::make_unique<AppShell>(std::move(options));
}

void AppTest::TearDown() { resetApp(); }

CatalogStore& AppTest::store() { return app_->store(); }

ToastBoard& AppTest::toasts() { return app_->toasts(); }

void AppTest::resetApp() {
    if (!app_) return;
    services_->verify();
    app_.reset();
    services_ = nullptr;
}
