/*
 * Each test gets a fresh application with the File & Tags tab registered, a temporary folder for
 * audio files, and a store clock pinned to one value. Helpers save songs and file links into the
 * store, then open the tab and drain jobs and posted events until it has done its first read.
 * Audio helpers build files through the writer test makers or outside tools. They return a Fixture
 * whose reason decides the FIXTURE macro's outcome: "ffmpeg is not installed" contains "install"
 * and skips, while "ffmpeg could not make an M4A" fails. Inspection helpers run ffmpeg,
 * mutagen-inspect, ffprobe and cmp to judge files independently of the program's own readers.
 */
#include "ui/filetags/filetags_fixture.h"

#include <QFile>
#include <QJsonDocument>

#include "app/core/job_runner.h"
#include "audio/writer/writer_test_files.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "ui/kit/thumbnail_cache.h"

// The base setup runs first; the store's clock then returns one fixed value, so every timestamp
// the store records is the same from run to run.
void FileTagsTest::SetUp() {
    AppTest::SetUp();
    folderPath_ = folder_.path();
    FileTagsUI::install(app());
    store().setClock([] { return Date{1'780'000'000}; });
}

// The change callback runs before the save. The returned song is the one the store gave back,
// including the id that tests link files to.
Song FileTagsTest::addSong(const QString& title, const std::function<void(Song&)>& change) {
    Song song;
    song.title = title;
    if (change) change(song);
    store().edit([&](StoreEdit& edit) { song = edit.save(song); });
    return song;
}

FileLink FileTagsTest::link(const QString& songId, const QString& path, const QString& kind) {
    FileLink link;
    link.songId = songId;
    link.path = path;
    link.kind = kind;
    store().save(link);
    return link;
}

// The mp3, wav and flac helpers pass their options straight to the writer test makers, always
// inside the test's folder.
writertest::Fixture FileTagsTest::mp3(const QString& name, writertest::Mp3Options options) {
    return writertest::makeMp3(folderPath_, name, options);
}

writertest::Fixture FileTagsTest::wav(const QString& name, writertest::WavOptions options) {
    return writertest::makeWav(folderPath_, name, options);
}

writertest::Fixture FileTagsTest::flac(const QString& name, writertest::FlacOptions options) {
    return writertest::makeFlac(folderPath_, name, options);
}

writertest::Fixture FileTagsTest::aiff(const QString& name) {
    return writertest::makeAiff(folderPath_, name, false, true, false);
}

writertest::Fixture FileTagsTest::m4a(const QString& name) {
    // A missing ffmpeg gives a reason containing "install", so FIXTURE skips; an ffmpeg that runs
    // but fails gives a reason without it, so the test fails.
    if (!writertest::haveTool("ffmpeg")) return {{}, QStringLiteral("ffmpeg is not installed")};
    const QString path = folderPath_ + "/" + name;
    // The input is a generated one-second 440 Hz sine encoded as AAC with the title "Rain"; -y
    // overwrites a file left at that path.
    if (writertest::run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a",
                                   "aac", "-metadata", "title=Rain", path}) != 0)
        return {{}, QStringLiteral("ffmpeg could not make an M4A")};
    return {path, {}};
}

writertest::Fixture FileTagsTest::lameMp3(const QString& name, const QStringList& lameOptions, double seconds) {
    if (!writertest::haveTool("sox") || !writertest::haveTool("lame"))
        return {{}, QStringLiteral("sox or lame is not installed")};
    // The intermediate WAV gets its own name, "tone-<name>.wav", and is removed only after lame
    // succeeds.
    const QString wavPath = folderPath_ + "/tone-" + name + ".wav";
    const QString path = folderPath_ + "/" + name;
    // The length is given with two decimals, so seconds = 1.0 reaches sox as "1.00".
    if (writertest::run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wavPath, "synth",
                                QString::number(seconds, 'f', 2), "pinknoise"}) != 0)
        return {{}, QStringLiteral("sox could not make a tone")};
    // With lameOptions {"-b", "320"} this runs: lame --quiet -b 320 tone-<name>.wav <name>.
    if (writertest::run("lame", QStringList{"--quiet"} + lameOptions + QStringList{wavPath, path}) != 0)
        return {{}, QStringLiteral("lame could not encode")};
    QFile::remove(wavPath);
    return {path, {}};
}

// A fixed size keeps the layout the same in every run. settle() runs after show(), so the tab's
// first read has finished before it is returned.
std::unique_ptr<FileTagsTab> FileTagsTest::openTab(const QString& songId) {
    auto tab = std::make_unique<FileTagsTab>(app(), songId);
    tab->resize(460, 1000);
    tab->show();
    settle();
    return tab;
}

void FileTagsTest::settle() {
    // Three rounds let a job's posted events start further jobs, which then finish too. Each wait
    // is bounded to 20000 ms, and its result is not checked.
    for (int round = 0; round < 3; ++round) {
        app().jobs().waitForAll(20000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Only the audio stream is mapped, so tag and artwork writes leave the hash unchanged. On failure
// the text "ffmpeg failed" never equals a real hash, so comparisons fail.
QString FileTagsTest::decodedAudioHash(const QString& path) {
    QByteArray out;
    if (writertest::run("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-f", "hash", "-hash", "sha256", "-"},
                        &out) != 0)
        return QStringLiteral("ffmpeg failed");
    return QString::fromUtf8(out.trimmed());
}

QStringList FileTagsTest::mutagenFrames(const QString& path) {
    QByteArray out;
    // On failure a one-item list is returned, and it holds no frame a test looks for.
    if (writertest::run("mutagen-inspect", {path}, &out) != 0) return {QStringLiteral("mutagen-inspect failed")};
    QStringList frames = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines name the file and describe its audio.
    return frames.mid(2);
}

QJsonObject FileTagsTest::ffprobe(const QString& path) {
    QByteArray out;
    // The exit code is ignored; empty or broken output parses to an empty object.
    writertest::run("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", path}, &out);
    return QJsonDocument::fromJson(out).object();
}

// cmp -s exits 0 only for identical bytes; a missing file also gives false.
bool FileTagsTest::sameBytes(const QString& a, const QString& b) { return writertest::run("cmp", {"-s", a, b}) == 0; }

bool FileTagsTest::copyFile(const QString& from, const QString& to) {
    // QFile::copy does not overwrite an existing target, so any old copy is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}
