#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <map>
#include <memory>

#include "audio/reader/core/qt_printers.h"
#include "audio/writer/tag_backup_store.h"
#include "batch/batch_log.h"
#include "store/catalog_store.h"
#include "support/temp_env.h"

namespace batchtest {

enum class Audio { mp3, flac, wav };

// A short tone in the container, made by sox, lame and flac (made once per kind and copied),
// with an artist and a title already tagged. Empty when a tool is missing.
QString makeAudio(const QString& folder, const QString& name, Audio kind);

// Runs a program; its standard output, or none when it did not exit with status 0.
std::optional<QByteArray> runTool(const QString& program, const QStringList& args);

// The tags ffprobe reads from the file's container, names lower-cased.
std::map<QString, QString> ffprobeTags(const QString& path);
// The tags mutagen reads (its "easy" names: artist, composer, copyright, organization, ...).
std::map<QString, QString> mutagenTags(const QString& path);
// The MD5 of the file's audio packets as ffmpeg copies them out: unchanged by any tag change.
QString audioDigest(const QString& path);
// The bytes of the file at `path`; none when it cannot be read.
QByteArray fileBytes(const QString& path);
// Whether two files hold the same bytes, as `cmp` finds.
bool sameBytes(const QString& a, const QString& b);

// A catalogue, tag backups, a batch log and a media folder in a fresh folder.
class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        folder = testsupport::makeTempDir(QStringLiteral("batch"));
        media = folder + QStringLiteral("/media");
        QDir().mkpath(media);
        store = std::make_unique<CatalogStore>(folder + QStringLiteral("/data"));
        backups.emplace(folder + QStringLiteral("/Tag Backups"));
        log.emplace(folder + QStringLiteral("/Batch Logs"));
    }

    // A song, saved, with a master link to `file` when given.
    Song addSong(const QString& title, const std::optional<QString>& file = std::nullopt,
                 const QString& artist = QStringLiteral("Someone"));
    // The song as stored now.
    Song stored(const QString& id) const { return *store->song(id); }
    std::vector<Song> allSongs() const { return store->songs().toVector(); }

    QString folder;
    QString media;
    std::unique_ptr<CatalogStore> store;
    std::optional<TagBackupStore> backups;
    std::optional<BatchLog> log;
};

}  // namespace batchtest
