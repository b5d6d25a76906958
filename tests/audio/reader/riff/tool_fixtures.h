#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Fixtures made at test time by independent tools (ffmpeg, sox, flac, metaflac) and what the
// independent readers (ffprobe, mutagen) say about them.
namespace ToolFixtures {

// True when the program is on the PATH (or, for an absolute path, exists).
bool have(const QString& program);
// Runs the program; its standard output, or nothing when it failed to start or exit 0.
std::optional<QByteArray> run(const QString& program, const QStringList& args);
// ffprobe's view of the first audio stream merged over the format: "sample_rate",
// "channels", "bits_per_sample", "duration", "tags" (format tags), ...; empty on failure.
QJsonObject probeAudio(const QString& path);
// Runs a Python snippet with mutagen (Debian's /usr/bin/python3); `path` is sys.argv[1].
// The snippet prints one JSON document, returned here; empty when mutagen is unavailable.
QJsonObject mutagen(const QString& snippet, const QString& path);
// The bytes of a file; empty when it can't be read.
QByteArray readAll(const QString& path);
// Writes bytes to a new file in a fresh temp folder; returns its path.
QString writeTemp(const QString& name, const QByteArray& bytes);

}  // namespace ToolFixtures
