#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int kAnswerMs = 1500;
constexpr char kActivate[] = "activate\n";

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent) : QObject(parent), folder_(dataFolder) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("activate")) emit activationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance() {
    server_.close();
    if (lock_) lock_->unlock();
}

QString SingleInstance::socketPath(const QString& dataFolder) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    const QByteArray key = QFileInfo(dataFolder).absoluteFilePath().toUtf8();
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(runtime).filePath(QStringLiteral("cadenzo-") + digest + QStringLiteral(".sock"));
}

SingleInstance::Outcome SingleInstance::claim() {
    if (!QDir().mkpath(folder_)) return Outcome::first;  // the catalogue falls back to a private one
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral(".cadenzo.lock")));
    lock_->setStaleLockTime(0);  // stale only when its process is gone
    if (!lock_->tryLock(0)) {
        const QLockFile::LockError error = lock_->error();
        lock_.reset();
        if (error != QLockFile::LockFailedError) return Outcome::first;  // nothing to share the folder with
        QLocalSocket socket;
        socket.connectToServer(socketPath(folder_));
        if (socket.waitForConnected(kAnswerMs)) {
            socket.write(kActivate);
            // Once written the request waits in the socket for the other copy to read.
            if (socket.waitForBytesWritten(kAnswerMs)) {
                socket.disconnectFromServer();
                return Outcome::forwarded;
            }
        }
        return Outcome::elsewhere;
    }
    // A socket left by a copy that crashed belongs to nobody now.
    const QString path = socketPath(folder_);
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(path);
    return Outcome::first;
}
