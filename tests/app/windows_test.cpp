// The help window's link policy and reuse, the settings window's panes, the about
// window, and one copy of the program per data folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <atomic>

#include "app/about_dialog.h"
#include "app/appearance_pane.h"
#include "app/catalog_pane.h"
#include "app/data_pane.h"
#include "app/desktop_reveal.h"
#include "app/help_window.h"
#include "app/launcher.h"
#include "app/settings_dialog.h"
#include "app/settings_parts.h"
#include "app/single_instance.h"
#include "app/website.h"
#include "checks/isrc/isrc_prefix.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "support/app_fixture.h"
#include "support/main_drain_check.h"
#include "support/temp_env.h"
#include "ui/health/health_runs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/theme.h"
#include "ui/kit/ui_state.h"

using Link = HelpWindow::LinkAction;

TEST(HelpLinks, StayInsideOrGoToTheDesktopOrNowhere) {
    // Each case pairs a link with the action linkAction gives it. Anchors and the help page itself
    // stay in the window. Web and mail links go to the desktop, also when the scheme is in
    // capitals. Other schemes, unknown pages and other bundled files are ignored.
    const QUrl page(HelpWindow::pageUrl);
    struct Case {
        const char* link;
        Link action;
    } cases[] = {
        {"#faq", Link::scrollToAnchor},
        {"help.html#tags", Link::scrollToAnchor},
        {"qrc:/help/help.html", Link::showPage},
        {"https://quorvane.com", Link::openOutside},
        {"HTTP://example.com", Link::openOutside},
        {"mailto:someone@example.com", Link::openOutside},
        {"file:///etc/passwd", Link::ignore},
        {"javascript:alert(1)", Link::ignore},
        {"ftp://example.com/x", Link::ignore},
        {"missing.html", Link::ignore},
        {"qrc:/kit/icons/LICENSE", Link::ignore},
    };
    // The base passed is the help page's address without its fragment, so "help.html#tags" is
    // judged against that page and counts as an anchor on it.
    for (const Case& c : cases)
        EXPECT_EQ(HelpWindow::linkAction(QUrl(QString::fromLatin1(c.link)), page.adjusted(QUrl::RemoveFragment)),
                  c.action)
            << c.link;
}

using HelpTest = AppTest;

TEST_F(HelpTest, OneWindowJumpsToEachAnchorAndSendsLinksOut) {
    ASSERT_TRUE(HelpWindow::pageExists());
    // Asking for help twice yields the same window: the second openHelp reuses it and only changes
    // the anchor.
    app().openHelp("quickstart");
    HelpWindow* help = app().helpWindow();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), "Vorlix Cadenzo Help");
    EXPECT_EQ(help->size(), QSize(HelpWindow::defaultWidth, HelpWindow::defaultHeight));
    // Each topic must appear as a name="…" attribute in the loaded HTML.
    for (const char* anchor : {"quickstart", "tags", "faq", "batch", "health", "copyright", "copyright-eco", "tools"})
        EXPECT_TRUE(help->browser()->toHtml().contains(QStringLiteral("name=\"%1\"").arg(anchor))) << anchor;
    app().openHelp("faq");
    EXPECT_EQ(app().helpWindow(), help);

    // Only the allowed web link reaches services().urls; the file link is dropped, and neither one
    // replaces the page the browser shows.
    help->follow(QUrl("https://quorvane.com"));
    help->follow(QUrl("file:///etc/passwd"));
    EXPECT_EQ(services().urls, QList<QUrl>{QUrl("https://quorvane.com")});
    EXPECT_EQ(help->browser()->source().adjusted(QUrl::RemoveFragment), QUrl(HelpWindow::pageUrl));

    // Closed and asked again: the same size and place.
    help->resize(700, 500);
    // Closing only hides the window: it stays app().helpWindow(), and it comes back at the 700 ×
    // 500 it was closed at.
    help->close();
    EXPECT_FALSE(help->isVisible());
    app().openHelp();
    EXPECT_EQ(app().helpWindow(), help);
    EXPECT_EQ(help->size(), QSize(700, 500));
    EXPECT_FALSE(help->snapshot().isNull());
}

using SettingsTest = AppTest;

TEST_F(SettingsTest, AlwaysOpensOnAppearanceAndFollowsTheZoom) {
    // The dialog opens at 640 × 560 on tab 0, and a tab chosen before closing is not kept for the
    // next opening.
    app().openSettings();
    SettingsDialog* settings = app().settingsWindow();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->tab(), 0);
    EXPECT_TRUE(settings->tabButtons()[0]->selected());
    EXPECT_EQ(settings->size(), QSize(640, 560));
    settings->setTab(2);
    settings->close();
    app().openSettings();
    EXPECT_EQ(app().settingsWindow()->tab(), 0);
    // Worked: 0.94 × 1080 = 1015.2, and the expected height is 1015.
    app().ui().setZoom(2.0);
    // 1280 × 1120 wanted; the screen (1080 high) caps the height at 94 %.
    EXPECT_EQ(app().settingsWindow()->size(), QSize(1280, 1015));
}

TEST_F(SettingsTest, TheAppearancePaneChoosesThemesAndZoomsInFiveSteps) {
    // There are eight swatches, and exactly one is marked both before and after a click.
    AppearancePane pane(app().ui());
    ASSERT_EQ(pane.swatches().size(), 8);
    // Counts the selected swatches, adding 1 for each true selected().
    const auto marked = [&] {
        int n = 0;
        for (ThemeSwatch* s : pane.swatches()) n += s->selected();
        return n;
    };
    EXPECT_EQ(marked(), 1);
    // Clicking swatch 4 picks theme 4 of Theme::all(), so the swatches follow that list's order.
    QTest::mouseClick(pane.swatches()[4], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(app().ui().themeID(), Theme::all()[4].id);
    EXPECT_TRUE(pane.swatches()[4]->selected());
    EXPECT_EQ(marked(), 1);

    pane.zoomSlider()->setValue(107);  // lands on the nearest step
    EXPECT_DOUBLE_EQ(app().ui().zoom(), 1.05);
    EXPECT_EQ(pane.zoomLabel()->text(), "105%");
    // 400 lies above the slider's top and ends at zoom 2.0.
    pane.zoomSlider()->setValue(400);
    EXPECT_DOUBLE_EQ(app().ui().zoom(), 2.0);
    QTest::mouseClick(pane.resetButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(app().ui().zoom(), 1.0);
    EXPECT_EQ(pane.zoomLabel()->text(), "100%");

    // The bar heights are pinned as values: 8 at 0, about 26.65 at 1 and 29.52 at 13.
    EXPECT_DOUBLE_EQ(ThemeSwatch::barHeight(0), 8);
    EXPECT_NEAR(ThemeSwatch::barHeight(1), 26.65, 0.01);
    EXPECT_NEAR(ThemeSwatch::barHeight(13), 29.52, 0.01);
}

TEST_F(SettingsTest, TheCatalogPaneStoresExactlyWhatIsTyped) {
    // The currency is stored before the pane is built, so its picker lists it first.
    QSettings().setValue("currency", "CHF");
    CatalogPane pane;
    EXPECT_EQ(pane.claimantField()->text(), "Ardenholt");  // the default as text, not only a hint
    EXPECT_EQ(pane.currencyPicker()->entries().first(), "CHF");
    // Typed text is stored unchanged: the artist keeps its spaces, the prefix its lower case, and
    // an emptied claimant is stored as an empty string rather than removed.
    QTest::keyClicks(pane.artistField(), " The Artist ");
    QTest::keyClicks(pane.isrcPrefixField(), "us-zk8");
    pane.claimantField()->selectAll();
    QTest::keyClick(pane.claimantField(), Qt::Key_Delete);
    EXPECT_EQ(Prefs::defaultArtist(), " The Artist ");
    EXPECT_EQ(QSettings().value("isrcPrefix").toString(), "us-zk8");
    EXPECT_TRUE(QSettings().contains("regClaimant"));
    EXPECT_EQ(QSettings().value("regClaimant").toString(), "");
    // A new song takes the stored default artist, spaces included.
    const Song song = *store().newSong();
    EXPECT_EQ(song.artist, " The Artist ");
}

// The box that asks for an ISRC prefix names where it is set and opens the preferences there.
TEST_F(SettingsTest, TheIsrcPrefixBoxOpensTheCatalogPane) {
    const Song song = *store().newSong();
    // Runs the ISRC fix with no prefix, then with one that lacks the country code. Each run must
    // raise one alert whose accept button opens the settings window on the Catalog pane (tab 1).
    for (const char* prefix : {"", "12ABC"}) {
        CatalogTools::setIsrcPrefix(QString::fromLatin1(prefix));
        // The settings window is deleted first, so each pass must make a new one through the
        // alert.
        delete app().settingsWindow();
        HealthRuns& runs = HealthRuns::of(app());
        QSignalSpy finished(&runs, &HealthRuns::busyChanged);
        // Accepting the box with true is what opens the preferences.
        services().expectConfirm(*prefix ? "The ISRC prefix \u201C12ABC\u201D must begin with the 2-letter country "
                                           "code (such as US or GB), then the 3-character registrant code."
                                         : "Set your ISRC registrant code first",
                                 true);
        runs.runFix(HealthAutoFix::assignISRC, {song});
        while (runs.fixing()) ASSERT_TRUE(finished.wait(5000));
        services().verify();
        ASSERT_EQ(services().alerts.size(), 1);
        EXPECT_TRUE(services().alerts.front().informative.contains("Edit \u25B8 Preferences\u2026 \u25B8 Catalog"));
        EXPECT_EQ(services().alerts.front().acceptText, "Open Preferences\u2026");
        services().alerts.clear();
        ASSERT_TRUE(app().settingsWindow());
        EXPECT_TRUE(app().settingsWindow()->isVisible());
        EXPECT_EQ(app().settingsWindow()->tab(), 1);
        EXPECT_TRUE(qobject_cast<CatalogPane*>(app().settingsWindow()->pane())) << prefix;
    }
}

TEST_F(SettingsTest, TheDataPaneOnAFreshInstallationAndItsBounds) {
    // On a fresh installation: backups are on, daily, 14 are kept, and none exist yet.
    DataPane pane(app());
    EXPECT_TRUE(pane.autoBackupToggle()->isChecked());
    EXPECT_EQ(pane.intervalPicker()->currentText(), "Day");
    EXPECT_EQ(pane.keepText(), "Keep 14 backups");
    EXPECT_EQ(pane.statusText(), "Last backup: never · 0 saved");

    pane.autoBackupToggle()->click();
    EXPECT_FALSE(Prefs::autoBackup());
    // Turning backups off disables the interval picker but leaves its choice shown.
    EXPECT_FALSE(pane.intervalPicker()->isEnabledTo(&pane));
    EXPECT_EQ(pane.intervalPicker()->currentText(), "Day");  // still shown
    pane.autoBackupToggle()->click();

    Prefs::setBackupIntervalHours(48);  // stored by other means: no choice is highlighted
    // 48 hours matches none of the picker's choices, so none is current.
    EXPECT_EQ(pane.intervalPicker()->currentIndex(), -1);
    pane.intervalPicker()->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's pick
    // would send it; choice 3 stores 168 hours.
    emit pane.intervalPicker()->activated(3);
    EXPECT_EQ(Prefs::backupIntervalHours(), 168);

    Prefs::setBackupsToKeep(4);
    // Two steps down from 4 reach 3 and disable the button, so 3 is the fewest that can be kept.
    pane.keepFewer()->click();
    pane.keepFewer()->click();
    EXPECT_EQ(Prefs::backupsToKeep(), 3);
    EXPECT_FALSE(pane.keepFewer()->isEnabled());
    Prefs::setBackupsToKeep(100);  // shown as stored until stepped
    EXPECT_EQ(pane.keepText(), "Keep 100 backups");
    // One step down from a stored 100 lands on 60, not 99.
    pane.keepFewer()->click();
    EXPECT_EQ(Prefs::backupsToKeep(), 60);

    store().newSong("A");
    store().backups().backupNow();
    EXPECT_TRUE(pane.statusText().endsWith(" · 1 saved"));
    EXPECT_FALSE(pane.statusText().contains("never"));
}

TEST_F(SettingsTest, TheAboutWindowIgnoresTheZoom) {
    // With no version set, the line reads "Version 1.0 (1)"; version 2.3 with the cadenzoBuild
    // property at 45 reads "Version 2.3 (45)".
    QCoreApplication::setApplicationVersion({});
    EXPECT_EQ(AboutDialog::versionLine(), "Version 1.0 (1)");
    QCoreApplication::setApplicationVersion("2.3");
    qApp->setProperty("cadenzoBuild", "45");
    EXPECT_EQ(AboutDialog::versionLine(), "Version 2.3 (45)");
    qApp->setProperty("cadenzoBuild", QVariant());
    app().openAbout();
    AboutDialog* about = app().aboutWindow();
    ASSERT_TRUE(about);
    // The window is 420 wide and keeps its size when the zoom goes to 2.
    const QSize size = about->size();
    EXPECT_EQ(size.width(), 420);
    app().ui().setZoom(2.0);
    EXPECT_EQ(about->size(), size);
    ASSERT_EQ(about->links().size(), 3);
    // The second link opens Website::url() through services.
    about->links()[1]->click();
    EXPECT_EQ(services().urls.last(), Website::url());
}

TEST(SingleInstance, ASecondCopyAsksTheFirstToComeForward) {
    const QString folder = testsupport::makeTempDir("instance");
    // first is made on the heap because it moves to another thread and is deleted there.
    auto* first = new SingleInstance(folder);
    ASSERT_EQ(first->claim(), SingleInstance::Outcome::first);
    // asked is atomic because it is counted on the running thread and read on this one.
    std::atomic<int> asked = 0;
    QObject::connect(first, &SingleInstance::activationRequested, first, [&asked] { ++asked; });
    // The first copy answers from an event loop of its own, as a running program does.
    QThread running;
    // With first on its own running thread, it can answer while second's claim() waits on this
    // thread.
    first->moveToThread(&running);
    running.start();
    SingleInstance second(folder);
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::forwarded);
    EXPECT_EQ(asked, 1);  // heard before it answered
    // Once the first copy is gone the folder is free again.
    QMetaObject::invokeMethod(
        first, [first] { delete first; }, Qt::BlockingQueuedConnection);
    running.quit();
    running.wait();
    SingleInstance third(folder);
    EXPECT_EQ(third.claim(), SingleInstance::Outcome::first);
    // A different folder is claimed on its own, whatever holds this one.
    EXPECT_EQ(SingleInstance(testsupport::makeTempDir("other")).claim(), SingleInstance::Outcome::first);
}

TEST(Launcher, OnlyTheExactArgumentAsksForTheSelfTest) {
    // Only an argument exactly equal to "--selftest", anywhere after the first, counts.
    EXPECT_TRUE(Launcher::wantsSelfTest({"cadenzo", "--selftest"}));
    EXPECT_TRUE(Launcher::wantsSelfTest({"cadenzo", "-v", "--selftest", "x"}));
    EXPECT_FALSE(Launcher::wantsSelfTest({"cadenzo", "--selftest=1"}));
    EXPECT_FALSE(Launcher::wantsSelfTest({"cadenzo", "--SELFTEST"}));
    EXPECT_FALSE(Launcher::wantsSelfTest({"--selftest"}));  // the program's own path
    EXPECT_FALSE(Launcher::wantsSelfTest({"cadenzo"}));
}

TEST(DesktopReveal, WithoutAFileManagerTheFolderOpensNeverTheFile) {
    const QString folder = testsupport::makeTempDir("reveal");
    const QString script = folder + "/run-me.desktop";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QList<QUrl> opened;
    // The callback receives only the folder that holds the .desktop file, never the file itself.
    DesktopReveal::reveal(script, [&](const QUrl& url) { opened << url; });  // this test has no session bus
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

// The main of this program lets work left on the pool end before its application object goes.
CADENZO_CHECK_MAIN_DRAINS_THE_POOL(AppTestMain)
