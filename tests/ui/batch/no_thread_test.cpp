// The sheet on a machine out of threads: a preview or an apply that cannot start leaves the
// sheet as the user had it (the choices, the preview's rows) and says what did not start and why.
#include <QTest>

#include "batch/batch_preset.h"
#include "store/catalog_store.h"
#include "support/no_new_threads.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/buttons.h"

namespace batchui {
namespace {

using Page = BatchEditSheet::Page;

constexpr char kWhy[] = ": the system let Cadenzo start no more threads. Nothing was changed.";

BatchPreset artistInTheCatalog(const QString& artist) {
    BatchPreset preset;
    preset.name = QStringLiteral("Untitled");
    preset.values["artist"] = artist;
    preset.toCatalog = true;
    preset.toFiles = false;
    return preset;
}

TEST_F(SheetTest, WithNoThreadToBeHadPreviewAndApplyKeepTheSheetAsItWasAndSayWhy) {
    const Song song = addSong(QStringLiteral("Night Drive"));
    BatchEditSheet& s = open({song.id});
    s.session().setPreset(artistInTheCatalog(QStringLiteral("Neon Ghost")));

    {
        app().jobs().waitForAll();
        const testsupport::NoNewThreads none;
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(s.session().page(), Page::edit);
        EXPECT_EQ(s.session().preset().values.at("artist"), "Neon Ghost");
        EXPECT_TRUE(toastIsError());
        EXPECT_TRUE(toast().startsWith(QStringLiteral("Couldn't start planning the batch") + kWhy))
            << toast().toStdString();
        EXPECT_TRUE(s.primaryButton()->isEnabled());
    }

    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(s.session().page(), Page::preview);
    ASSERT_EQ(s.session().changingCount(), 1u);

    {
        app().jobs().waitForAll();
        const testsupport::NoNewThreads none;
        services().expectConfirm("The batch wasn't applied.", true);
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
        settle();
        services().verify();
        ASSERT_FALSE(services().alerts.isEmpty());
        EXPECT_TRUE(services().alerts.last().informative.startsWith(
            QStringLiteral("Couldn't start applying “Batch edit”") + kWhy))
            << services().alerts.last().informative.toStdString();
        EXPECT_EQ(s.session().page(), Page::preview);
        EXPECT_EQ(s.session().changingCount(), 1u) << "the preview's rows came back";
        EXPECT_EQ(s.previewPage()->model()->rowCount(), 1);
        EXPECT_EQ(store().song(song.id)->artist, "Someone");
        EXPECT_TRUE(s.primaryButton()->isEnabled());
    }

    // The preview kept is the one applied once threads can be had again.
    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store().song(song.id)->artist, "Neon Ghost");
}

}  // namespace
}  // namespace batchui
