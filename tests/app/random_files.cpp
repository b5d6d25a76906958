#include "random_files.h"

#include <QDir>
#include <QFileInfo>

#include "exchange/catalog_json.h"
#include "exchange/exchange_files.h"
#include "platform/date.h"
#include "platform/error.h"
#include "selftest/audio_fixtures.h"
#include "selftest/synthetic_catalog.h"
#include "selftest/synthetic_media.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/record_bundles.h"

namespace {

// A cell of a CSV line: quoted, with quotes doubled.
QString cell(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void writeText(const QString& path, const QString& text) { ExchangeFiles::write(path, text.toUtf8()); }

// A few new songs, with writers and a key, and the catalogue's first song again (an update).
QString songsSheet(const CatalogStore& store) {
    QString text = QStringLiteral(
        "Title,Artist,ISRC,BPM,Key,Genre,Writers\n"
        "Harbour Lights,Ana Ruiz feat. Ö Ünal,,122,8A,House,Ana Ruiz 50%; Ö Ünal 50%\n"
        "Late Ferry,Ardenholt,USZK82600001,98,11B,Pop,Ardenholt\n"
        "\"Quotes, Commas\",Ardenholt,,,,,\n");
    if (!store.songs().empty()) {
        const Song& first = store.songs().front();
        text += cell(first.title) + QLatin1Char(',') + cell(first.artist) + QLatin1Char(',') + cell(first.isrc) +
                QStringLiteral(",128,,Techno,\n");
    }
    return text;
}

// Lines for the catalogue's first songs by title and by ISRC, one for a song the catalogue
// lacks and one from a source nobody knows.
QString statement(const CatalogStore& store) {
    QString text = QStringLiteral("Title,ISRC,Source,Payer,Period,Amount,Currency\n");
    int lines = 0;
    for (const Song& song : store.songs()) {
        if (lines == 6) break;
        const QString isrc = lines % 2 ? QString(song.isrc) : QString();
        text += cell(song.title) + QLatin1Char(',') + cell(isrc) + QStringLiteral(",Streaming,DSP,2025-06,") +
                QString::number(3.25 + lines) + QStringLiteral(",USD\n");
        ++lines;
    }
    text += QStringLiteral(
        "Nobody's Song,,Performance,PRO,2025-06,1.10,USD\n"
        "Harbour Lights,,Carrier Pigeon,Somebody,2025-07,0.40,EUR\n");
    return text;
}

}  // namespace

RandomFiles::RandomFiles(CatalogStore& store, const QString& folder) {
    const QDir root(folder);
    root.mkpath(QStringLiteral("masters"));
    root.mkpath(QStringLiteral("out"));
    outputFolder = root.filePath(QStringLiteral("out"));

    songsSheet = root.filePath(QStringLiteral("New Songs.csv"));
    writeText(songsSheet, ::songsSheet(store));
    statement = root.filePath(QStringLiteral("Statement 2025-06.csv"));
    writeText(statement, ::statement(store));
    catalogue = root.filePath(QStringLiteral("Catalog.json"));
    ExchangeFiles::write(catalogue, Exporter::catalogJSON(store, Date::now()));

    // Made where Back Up Now makes them, then kept apart: pressing Back Up Now often enough
    // prunes the oldest.
    const std::optional<QString> made = store.backups().backupNow(QStringLiteral("manual"));
    if (!made) throw AppError(AppError::Domain::file, QStringLiteral("The run's backup couldn't be made."));
    backup = root.filePath(QStringLiteral("Catalog Backup.sqlite"));
    if (!QFile::copy(*made, backup))
        throw AppError(AppError::Domain::file, QStringLiteral("The run's backup couldn't be copied."));

    artworkPng = root.filePath(QStringLiteral("Cover.png"));
    TagSelfTest::writeFixture(artworkPng, TagSelfTest::png());
    artworkJpeg = root.filePath(QStringLiteral("Cover.jpg"));
    if (!PerfHarness::writeArtwork(artworkJpeg, 7, 600))
        throw AppError(AppError::Domain::file, QStringLiteral("The run's artwork couldn't be made."));

    // The tag round trip's files: a tagged WAV, MP3s, an AIFF, a FLAC and a damaged WAV.
    mastersFolder = root.filePath(QStringLiteral("masters"));
    for (const TagSelfTest::Fixture& fixture : TagSelfTest::tagFixtures()) {
        masters << QDir(mastersFolder).filePath(fixture.name);
        TagSelfTest::writeFixture(masters.last(), fixture.bytes);
    }
}

QString RandomFiles::newOutputFolder() const {
    const QDir out(outputFolder);
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("folder ") + QString::number(n);
        if (!out.exists(name) && out.mkpath(name)) return out.filePath(name);
    }
}

QString RandomFiles::savePath(const QString& suggestedName) const {
    const QString name = QFileInfo(suggestedName).fileName();
    return QDir(outputFolder).filePath(name.isEmpty() ? QStringLiteral("Saved") : name);
}

namespace RandomCatalogues {

void addThousandSongs(CatalogStore& store, const QString& mediaFolder) {
    QDir().mkpath(mediaFolder);
    DeletedBundle bundle = PerfHarness::syntheticBundle(1000, mediaFolder);
    // Small real files where the synthetic catalogue names large ones: one-second masters,
    // and covers for the songs that have them.
    const QByteArray master = TagSelfTest::wav({.seconds = 1.0});
    for (const FileLink& link : bundle.files) TagSelfTest::writeFixture(link.path, master);
    for (size_t i = 0; i < bundle.songs.size() && i < bundle.files.size(); ++i)
        PerfHarness::writeArtwork(bundle.songs[i].artworkPath, qint64(i), 240);
    store.bundles().insert(bundle);
}

}  // namespace RandomCatalogues
