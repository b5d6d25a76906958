// The application context: opening the catalogue (or its fallback), the data folder it
// chooses, and its registries of screens and tabs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/data_dir.h"
#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "platform/data_folder.h"
#include "store/catalog_store.h"
#include "support/app_fixture.h"
#include "support/temp_env.h"
#include "ui/kit/ui_state.h"

namespace {

// Sets an environment variable for one scope.
class EnvironmentValue {
public:
    // The old value and whether the variable was set are read in the member initialisers, which
    // run before the body overwrites the variable, so the destructor can put back exactly what was
    // there.
    EnvironmentValue(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvironmentValue() {
        // qgetenv returns an empty array both for an unset variable and for one set to empty, so
        // had_ decides between restoring and unsetting; restoring old_ alone would leave an unset
        // variable set to empty.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the caller's string must outlive this object.
    const char* name_;
    QByteArray old_;
    bool had_;
};

}  // namespace

using ContextTest = AppTest;

// The fixture's data folder holds the catalogue file, and each shared() accessor returns the same
// object the context hands out, so code reaching state either way sees one state.
TEST_F(ContextTest, OpensTheCatalogInItsFolderAndSharesItsObjects) {
    EXPECT_EQ(store().folder(), dataFolder());
    EXPECT_TRUE(QFile::exists(QDir(dataFolder()).filePath("Cadenzo.sqlite")));
    EXPECT_EQ(&AppContext::current(), &app());
    EXPECT_EQ(&AppState::shared(), &app().state());
    EXPECT_EQ(&SongSelection::shared(), &app().selection());
    EXPECT_EQ(&InspectorDraft::shared(), &app().draft());
    EXPECT_EQ(&UIState::shared(), &app().ui());
    EXPECT_TRUE(app().dataFolderGiven());
}

TEST_F(ContextTest, ASelectionShowsItsSongInTheDraft) {
    const Song song = *store().newSong("Night Drive");
    // Revealing a song in the state is enough for the draft to hold it; no show() call is made
    // here.
    app().state().reveal(song.id, DetailTab::publishing);
    EXPECT_EQ(app().draft().songID(), song.id);
    EXPECT_EQ(app().draft().song().title, "Night Drive");
}

TEST_F(ContextTest, AnUnopenableCatalogFallsBackWithItsToast) {
    resetApp();
    // A file where the data folder should be: neither folder nor database can be made.
    const QString blocked = testsupport::makeTempDir("blocked") + "/not-a-folder";
    // A plain file at the data folder's path, so both creating the folder and opening the database
    // there fail.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    AppShell::Options options;
    auto services = std::make_unique<ScriptedServices>();
    options.services = std::move(services);
    options.dataFolder = blocked;
    AppShell fallback(std::move(options));
    CatalogStore& store = fallback.store();
    EXPECT_NE(store.folder(), blocked);
    // The temporary catalogue lies in a subfolder of the fallback folder, not in the fallback
    // folder itself.
    EXPECT_TRUE(QFileInfo(store.folder()).path() == DataFolder::fallbackFolder());
    const std::optional<Toast>& toast = fallback.toasts().toast();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isError);
    // Only the start and end are fixed, because the part in the brackets carries the underlying
    // error text.
    EXPECT_TRUE(toast->message.startsWith("Couldn't open your catalog ("));
    EXPECT_TRUE(toast->message.endsWith("). Using a temporary catalog."));
    EXPECT_TRUE(QFileInfo(blocked).isFile());  // the user's path is left as it was
}

// Each case sets the variable for one loop pass and is restored at its end. For example,
// "/srv/catalog/../other/" is cleaned to "/srv/other", while the empty, relative and "~" values
// give nothing, since "~" is not expanded.
TEST(DataDir, TheEnvironmentCountsOnlyAsANonEmptyAbsolutePath) {
    struct Case {
        QByteArray value;
        std::optional<QString> chosen;
    } cases[] = {
        {"/srv/catalog", QString("/srv/catalog")},
        {"/srv/catalog/../other/", QString("/srv/other")},
        {"", std::nullopt},
        {"relative/folder", std::nullopt},
        {"~/catalog", std::nullopt},
    };
    for (const Case& c : cases) {
        EnvironmentValue env(DataDir::environmentVariable, c.value);
        EXPECT_EQ(DataDir::fromEnvironment(), c.chosen) << c.value.toStdString();
    }
    // A relative value is ignored by choose() too, which falls back to the user's data folder,
    // while an explicit argument is returned as given.
    EnvironmentValue env(DataDir::environmentVariable, "relative");
    EXPECT_TRUE(DataDir::choose().endsWith("/Vorlix Cadenzo"));  // the user's data folder instead
    EXPECT_EQ(DataDir::choose(QString("/given")), "/given");
}

// Nothing is registered by default, so make() returns null for every section and tab. After set(),
// make() returns exactly the widget the factory built, and the unique_ptr owns it since its parent
// is null.
TEST_F(ContextTest, ScreensAndTabsComeOnlyFromWhatIsRegistered) {
    // The shell has no stand-ins: the program registers every screen (program_interface_test).
    for (AppSection section : kAllAppSections)
        EXPECT_FALSE(app().screens().make(app(), section, nullptr)) << appSectionTitle(section).toStdString();
    for (DetailTab tab : kAllDetailTabs)
        EXPECT_FALSE(app().inspectorTabs().make(app(), tab, {}, nullptr)) << detailTabTitle(tab).toStdString();
    QWidget* built = nullptr;
    app().screens().set(AppSection::tools, [&](AppContext&, QWidget* parent) { return built = new QWidget(parent); });
    std::unique_ptr<QWidget> screen(app().screens().make(app(), AppSection::tools, nullptr));
    EXPECT_EQ(screen.get(), built);
}

TEST(ContextFolder, AnOlderDataFolderIsCarriedOverBeforeTheCatalogOpens) {
    // The variable is cleared and both folders removed so the default location is chosen and the
    // carry-over starts clean.
    qunsetenv(DataDir::environmentVariable);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir(base + "/Vorlix Cadenzo").removeRecursively();
    const QString older = base + "/Quorvane Cadenzo";
    QDir(older).removeRecursively();
    {
        // Scoped so the older store is closed, and its song written, before the shell opens its
        // own catalogue.
        CatalogStore old(older);
        old.newSong("From the older folder");
    }
    AppShell::Options options;
    options.services = std::make_unique<ScriptedServices>();
    AppShell app(std::move(options));
    EXPECT_EQ(app.store().folder(), base + "/Vorlix Cadenzo");
    ASSERT_EQ(app.store().songs().size(), 1u);
    EXPECT_EQ(app.store().songs().front().title, "From the older folder");
    // The older catalogue file still exists afterwards, so it was copied and not moved.
    EXPECT_TRUE(QFileInfo::exists(older + "/Cadenzo.sqlite"));  // left in place
}
