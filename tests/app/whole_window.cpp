/*
 * Writes the round trip's WAV, MP3 and FLAC fixtures into `folder` and inserts the sample bundle
 * with its file links rewritten, so that every path the catalogue names lies under `folder`.
 */
#include "whole_window.h"

#include <QDir>
#include <QFileInfo>

#include "selftest/audio_fixtures.h"
#include "store/catalog_store.h"
#include "store/record_bundles.h"
#include "store/sample_data.h"

namespace WholeWindow {

QStringList addSampleCatalogueWithMasters(CatalogStore& store, const QString& folder) {
    // The round trip's own files: a tagged WAV, an MP3 and a FLAC.
    const QStringList wanted = {QStringLiteral("Master Test.wav"), QStringLiteral("Song.mp3"),
                                QStringLiteral("Song.flac")};
    const QDir masters(folder);
    masters.mkpath(QStringLiteral("."));
    QStringList paths;
    for (const TagSelfTest::Fixture& fixture : TagSelfTest::tagFixtures()) {
        // The order of `paths` follows tagFixtures(), not `wanted`, and that order decides which
        // audio link gets which master.
        if (!wanted.contains(fixture.name)) continue;
        paths << masters.filePath(fixture.name);
        TagSelfTest::writeFixture(paths.last(), fixture.bytes);
    }
    DeletedBundle bundle = SampleData::build();
    qsizetype linked = 0;
    for (FileLink& link : bundle.files) {
        // Audio links beyond the number of masters written fall to the else branch, as do all
        // non-audio links.
        if (link.isAudio() && linked < paths.size()) {
            link.path = paths[linked++];
            link.label = QFileInfo(link.path).fileName();
        } else {
            // The link keeps its file name but moves under `missing/`, which this code never
            // creates, so it names an absent file inside `folder`.
            link.path = masters.filePath(QStringLiteral("missing/") + QFileInfo(link.path).fileName());
        }
    }
    store.bundles().insert(bundle);
    return paths;
}

}  // namespace WholeWindow
