/*
 * Runs outside programs for tests and turns their output into values the tests can compare. `have`
 * and `run` find and launch a program. `probeAudio` and `mutagen` both go through `run` and parse
 * the JSON that ffprobe, or a Python mutagen snippet, prints on standard output. `readAll` and
 * `writeTemp` move raw bytes between a test and the disk. A failure in `run`, `probeAudio`,
 * `mutagen` or `readAll` gives nullopt or an empty value rather than an error.
 */
#include "audio/reader/riff/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include "support/temp_env.h"

namespace ToolFixtures {

bool have(const QString& program) {
    // An absolute path is checked in place; a bare name is searched for on PATH.
    if (QFileInfo(program).isAbsolute()) return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<QByteArray> run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) return std::nullopt;
    // Closing standard input lets a tool that reads it see end of input instead of blocking until
    // the 60 s timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        // A tool still running after 60 s is killed, and waited on again so that it has ended
        // before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A crash and a nonzero exit code both count as failure, and whatever the tool printed is then
    // discarded.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

QJsonObject probeAudio(const QString& path) {
    const auto out =
        run(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", "-of", "json", path});
    if (!out) return {};
    const QJsonObject doc = QJsonDocument::fromJson(*out).object();
    // The format object is the base, and keys of the first audio stream overwrite keys of the same
    // name, so a stream "duration" replaces the format's.
    QJsonObject result = doc.value("format").toObject();
    for (const QJsonValue& stream : doc.value("streams").toArray()) {
        const QJsonObject s = stream.toObject();
        if (s.value("codec_type").toString() != QLatin1String("audio")) continue;
        for (auto it = s.begin(); it != s.end(); ++it) {
            // The stream's own "tags" are skipped, so "tags" in the result stays the format's
            // tags.
            if (it.key() != QLatin1String("tags")) result.insert(it.key(), it.value());
        }
        // Only the first stream whose codec_type is "audio" is merged; later audio streams are
        // ignored.
        break;
    }
    return result;
}

QJsonObject mutagen(const QString& snippet, const QString& path) {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!have(python)) return {};
    // The snippet gets sys, json and mutagen already imported, and `path` follows the script as
    // its first argument.
    const QString script = QStringLiteral("import sys, json, mutagen\n") + snippet;
    const auto out = run(python, {"-c", script, path});
    if (!out) return {};
    return QJsonDocument::fromJson(*out).object();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString writeTemp(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(testsupport::makeTempDir()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

}  // namespace ToolFixtures
