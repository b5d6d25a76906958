#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Showing a file in the desktop's file manager: the freedesktop FileManager1 interface
// over the session bus (ShowItems selects the item in a window of its folder), else the
// item's folder opened as a location. The item itself is never opened: a desktop entry
// or a script would run.
namespace DesktopReveal {

// The folder holding `path`, as a local URL.
QUrl folderOf(const QString& path);

// Asks the file manager asynchronously; when there is no session bus, no file manager
// on it, or it answers with an error, `openFolder` is called with folderOf(path).
void reveal(const QString& path, std::function<void(const QUrl&)> openFolder);

}  // namespace DesktopReveal
