/*
 * Reveals a file through the FileManager1 service on the session bus, calling its ShowItems method
 * asynchronously with the file's URL. If the bus is missing or that name is not registered, the
 * caller's openFolder gets the file's folder at once. An error reply also falls back to the
 * folder. The reply is awaited by a watcher parented to the application, which deletes itself once
 * the reply has arrived.
 */
#include "app/desktop_reveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>

namespace DesktopReveal {

namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";

}  // namespace

// absolutePath() is the containing folder, resolved against the current directory when the path is
// relative.
QUrl folderOf(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absolutePath()); }

void reveal(const QString& path, std::function<void(const QUrl&)> openFolder) {
    const QUrl folder = folderOf(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    // Asked without starting anything: a bus that could only activate a file manager
    // would leave the user waiting.
    if (!names || !names->isServiceRegistered(QString::fromLatin1(kService)).value()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id; the empty string passes no startup id.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    // The watcher is parented to the application so it lives past this call; openFolder is moved
    // into the lambda, which may run after reveal() has returned.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openFolder = std::move(openFolder)] {
                         if (watcher->isError()) openFolder(folder);
                         watcher->deleteLater();
                     });
}

}  // namespace DesktopReveal
