/*
 * Test helpers that drive external audio tools. runTool runs a program and yields its standard
 * output only when it exits normally with code 0. The other helpers build on it to make tagged
 * sample files, read tags back through ffprobe or mutagen, digest audio packets and compare files.
 * makeAudio keeps one generated source per Audio kind in a mutex-guarded static map and copies it
 * for each call, so the tools run at most once per kind in the process. BatchTest::addSong saves a
 * song and, when a path is given, a FileLink tying it to that file.
 */
#include "batch/batch_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>

#include "support/temp_env.h"

namespace batchtest {

std::optional<QByteArray> runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // A program that cannot be found or started fails here within ten seconds and gives no output,
    // which callers read as a missing tool.
    if (!process.waitForStarted(10000)) return std::nullopt;
    // Closing stdin means a tool that reads it sees end of input instead of waiting for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        // A tool still running after a minute is killed and reaped before returning, so the
        // QProcess is not destroyed while its child runs.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A crash or a nonzero exit code counts as failure, the same as not starting.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

namespace {

QString makeSource(Audio kind) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("audio-source"));
    const QString wav = dir + QStringLiteral("/tone.wav");
    // Every kind starts from this 0.3 s, 440 Hz, 16-bit stereo sine at 44.1 kHz, so a failing sox
    // leaves whichever kind was asked for empty.
    if (!runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "0.3", "sine", "440"})) return {};
    switch (kind) {
        case Audio::wav:
            return wav;
        case Audio::mp3: {
            const QString mp3 = dir + QStringLiteral("/tone.mp3");
            if (!runTool("lame", {"--quiet", "-b", "128", wav, mp3})) return {};
            // Each MP3 and FLAC source starts tagged with artist "Old Artist" and title "Old
            // Title".
            if (!runTool("mid3v2", {"-a", "Old Artist", "-t", "Old Title", mp3})) return {};
            return mp3;
        }
        case Audio::flac: {
            const QString flac = dir + QStringLiteral("/tone.flac");
            if (!runTool("flac", {"-s", "-f", "-o", flac, wav})) return {};
            if (!runTool("metaflac", {"--set-tag=ARTIST=Old Artist", "--set-tag=TITLE=Old Title", flac})) return {};
            return flac;
        }
    }
    return {};
}

}  // namespace

QString makeAudio(const QString& folder, const QString& name, Audio kind) {
    static QMutex mutex;
    static std::map<Audio, QString> sources;
    QMutexLocker lock(&mutex);
    auto it = sources.find(kind);
    // A failed makeSource is cached as an empty path too, so a missing tool is tried once per kind
    // and later calls return empty at once.
    if (it == sources.end()) it = sources.emplace(kind, makeSource(kind)).first;
    if (it->second.isEmpty()) return {};
    const QString path = folder + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so any file already at the destination is removed first.
    QFile::remove(path);
    return QFile::copy(it->second, path) ? path : QString();
}

std::map<QString, QString> ffprobeTags(const QString& path) {
    std::map<QString, QString> tags;
    const auto out = runTool("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    // A failed read gives a single "error" entry rather than an empty map, so it differs from a
    // file with no tags.
    if (!out) return {{"error", "ffprobe failed"}};
    const QJsonObject format = QJsonDocument::fromJson(*out).object().value("format").toObject();
    const QJsonObject list = format.value("tags").toObject();
    // Keys are lower-cased, so "ARTIST" and "artist" both land under "artist"; a value that is not
    // a JSON string becomes empty.
    for (auto it = list.begin(); it != list.end(); ++it) tags[it.key().toLower()] = it.value().toString();
    return tags;
}

std::map<QString, QString> mutagenTags(const QString& path) {
    // mutagen's easy tags map each name to a list, joined here with "; ", e.g. two artists A and B
    // give "A; B"; a file mutagen cannot open prints {}.
    static const QString script = QStringLiteral(
        "import json, sys, mutagen\n"
        "f = mutagen.File(sys.argv[1], easy=True)\n"
        "tags = f.tags if f is not None and f.tags is not None else {}\n"
        "print(json.dumps({k.lower(): '; '.join(v) for k, v in tags.items()}))\n");
    const auto out = runTool("/usr/bin/python3", {"-c", script, path});
    if (!out) return {{"error", "mutagen failed"}};
    std::map<QString, QString> tags;
    const QJsonObject object = QJsonDocument::fromJson(*out).object();
    for (auto it = object.begin(); it != object.end(); ++it) tags[it.key()] = it.value().toString();
    return tags;
}

QString audioDigest(const QString& path) {
    // Copies the input's audio streams unchanged into ffmpeg's md5 muxer on stdout; an empty
    // result means ffmpeg failed.
    const auto out = runTool("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"});
    return out ? QString::fromLatin1(*out).trimmed() : QString();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// cmp -s exits 0 only for identical files and prints nothing, so a present but empty output means
// the files match.
bool sameBytes(const QString& a, const QString& b) { return runTool("cmp", {"-s", a, b}).has_value(); }

Song BatchTest::addSong(const QString& title, const std::optional<QString>& file, const QString& artist) {
    Song song;
    song.title = title;
    song.artist = artist;
    store->save(song);
    if (file) {
        FileLink link;
        link.songId = song.id;
        link.path = *file;
        store->save(link);
    }
    // Returns the song as the store holds it after both saves, not the local copy.
    return *store->song(song.id);
}

}  // namespace batchtest
