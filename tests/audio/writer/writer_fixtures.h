#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

// Audio files for the writer's round trips, made at test time by independent tools
// (ffmpeg, sox, flac) and completed in code with the tag blocks under test.
namespace writertest {

struct Fixture {
    QString path;
    QString skipReason;  // set when a tool is missing; the test then skips
};

enum class Mp3Tag { None, V22, V23, V24 };

struct Mp3Options {
    Mp3Tag tag = Mp3Tag::V23;
    bool id3v1 = false;
    bool ape = false;
    bool lyrics3 = false;
    double seconds = 1.0;
};
Fixture makeMp3(const QString& folder, const QString& name, const Mp3Options& options);

struct WavOptions {
    bool info = true;
    bool bext = true;
    bool ixml = true;
    bool id3Chunk = true;
    bool oddChunk = true;  // an odd-sized unknown chunk, with its pad byte
    double seconds = 1.0;
};
Fixture makeWav(const QString& folder, const QString& name, const WavOptions& options);

Fixture makeAiff(const QString& folder, const QString& name, bool aifc, bool textChunks, bool id3Chunk);

struct FlacOptions {
    bool leadingID3 = false;
    bool comments = true;
    bool pictures = true;  // a front and a back cover
    double seconds = 1.0;
};
Fixture makeFlac(const QString& folder, const QString& name, const FlacOptions& options);

// A small PNG image of the given size.
QByteArray pngImage(int width, int height);

// The title, artist and album ("title", "artist", "album") as independent readers see
// them; a key they do not find is absent. Holds "error" when the tool failed.
std::map<QString, QString> mutagenTags(const QString& path);
std::map<QString, QString> ffprobeTags(const QString& path);
// mutagen's ID3v2 major version of the file's tag, 0 when it has none.
int mutagenID3Version(const QString& path);

}  // namespace writertest
