/*
 * Decides whether a path names an audio file. It cuts out the last path component, takes the text
 * after that component's last dot as the extension, then lower-cases it and looks it up in one
 * fixed set built on first use.
 */
#include "model/audio_formats.h"

namespace AudioFormats {

const QSet<QString>& extensions() {
    static const QSet<QString> set = {"mp3", "wav", "wave", "bwf", "rf64", "aif", "aiff", "aifc",
                                      "m4a", "aac", "flac", "caf", "alac", "mp4", "ogg"};
    return set;
}

QString lastPathComponent(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/') --end;
    const QString trimmed = path.left(end);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    // With no slash, or a path made only of slashes, the trimmed text is returned whole, so "/"
    // and "///" both give "/".
    if (slash < 0 || trimmed == u"/") return trimmed;
    return trimmed.mid(slash + 1);
}

QString pathExtension(const QString& path) {
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

bool isAudio(const QString& path) { return extensions().contains(pathExtension(path).toLower()); }

}  // namespace AudioFormats
