#include "whole_window.h"

#include <QDir>
#include <QFileInfo>

#include "selftest/audio_fixtures.h"
#include "store/catalog_store.h"
#include "store/record_bundles.h"
#include "store/sample_data.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/filetags/file_tags_tab.h"
#include "ui/health/health_screen.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/library/library_screen.h"
#include "ui/registration/registration_screen.h"
#include "ui/releases/releases_screen.h"
#include "ui/rights/rights_screen.h"
#include "ui/royalties/royalties_screen.h"
#include "ui/sync/sync_board_screen.h"

namespace WholeWindow {

void installEveryScreen(AppContext& app) {
    LibraryUI::install(app);
    InspectorUI::install(app);
    RecordTabsUI::install(app);
    FileTagsUI::install(app);
    RegistrationUI::install(app);
    BatchEditUI::install(app);
    HealthUI::install(app);
    RoyaltiesUI::install(app);
    SyncBoardUI::install(app);
    ReleasesUI::install(app);
    RightsUI::install(app);
}

QStringList addSampleCatalogueWithMasters(CatalogStore& store, const QString& folder) {
    // The round trip's own files: a tagged WAV, an MP3 and a FLAC.
    const QStringList wanted = {QStringLiteral("Master Test.wav"), QStringLiteral("Song.mp3"),
                                QStringLiteral("Song.flac")};
    const QDir masters(folder);
    masters.mkpath(QStringLiteral("."));
    QStringList paths;
    for (const TagSelfTest::Fixture& fixture : TagSelfTest::tagFixtures()) {
        if (!wanted.contains(fixture.name)) continue;
        paths << masters.filePath(fixture.name);
        TagSelfTest::writeFixture(paths.last(), fixture.bytes);
    }
    DeletedBundle bundle = SampleData::build();
    qsizetype linked = 0;
    for (FileLink& link : bundle.files) {
        if (link.isAudio() && linked < paths.size()) {
            link.path = paths[linked++];
            link.label = QFileInfo(link.path).fileName();
        } else {
            link.path = masters.filePath(QStringLiteral("missing/") + QFileInfo(link.path).fileName());
        }
    }
    store.bundles().insert(bundle);
    return paths;
}

}  // namespace WholeWindow
