#pragma once

#include <QSet>
#include <QString>

// The file extensions that count as audio.
namespace AudioFormats {

// The 15 lower-case extensions.
const QSet<QString>& extensions();

// Extension of the last path component: the text after its last dot; empty when none.
QString pathExtension(const QString& path);

// Last path component (trailing slashes ignored).
QString lastPathComponent(const QString& path);

// Whether the path's (last) extension, lower-cased, is an audio extension.
bool isAudio(const QString& path);

}  // namespace AudioFormats
