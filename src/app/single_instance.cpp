#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <utility>

namespace {

// Off unless asked for (QT_LOGGING_RULES="cadenzo.instance.info=true"): what a start waits
// for, for whoever watches it from outside.
Q_LOGGING_CATEGORY(instanceLog, "cadenzo.instance", QtWarningMsg)

// How long a request and its answer may take: a running copy answers from its event loop.
constexpr int kAnswerMs = 1500;
// While a copy that did not answer holds the lock, it is asked again this often, and its lock
// tried in between at this pace.
constexpr int kAskAgainMs = 1000;
constexpr int kLockTriedEveryMs = 50;
constexpr char kActivate[] = "activate\n";
constexpr char kCameForward[] = "forward\n";

int remainingMs(const QDeadlineTimer& deadline) { return int(std::max<qint64>(0, deadline.remainingTime())); }

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), folder_(dataFolder), server_(this) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                if (answering_ && socket->readAll().contains("activate")) {
                    emit activationRequested();
                    socket->write(kCameForward);
                }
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
    const QDeadlineTimer deadline(kEndingWaitMs);
    bool toldWaiting = false;
    for (;;) {
        if (lock_->tryLock(0)) {
            listen();
            return Outcome::first;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            lock_.reset();
            return Outcome::first;  // nothing to share the folder with
        }
        if (askToComeForward()) {
            lock_.reset();
            return Outcome::forwarded;
        }
        if (deadline.hasExpired()) {
            lock_.reset();
            return Outcome::elsewhere;
        }
        if (!std::exchange(toldWaiting, true))
            qCInfo(instanceLog, "another copy holds the catalogue and does not answer: waiting for it to end");
        if (waitForLock(std::min(kAskAgainMs, remainingMs(deadline)))) {
            listen();
            return Outcome::first;
        }
    }
}

bool SingleInstance::askToComeForward() const {
    QLocalSocket socket;
    const QDeadlineTimer deadline(kAnswerMs);
    socket.connectToServer(socketPath(folder_));
    if (!socket.waitForConnected(remainingMs(deadline))) return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(remainingMs(deadline))) return false;
    // A request is taken in by the system even where no one will read it (a copy that is
    // ending, or stuck): only the answer says that a window came forward.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(remainingMs(deadline))) return false;
    return socket.readLine() == kCameForward;
}

bool SingleInstance::waitForLock(int ms) {
    const QDeadlineTimer deadline(ms);
    for (;;) {
        if (lock_->tryLock(0)) return true;
        if (lock_->error() != QLockFile::LockFailedError || deadline.hasExpired()) return false;
        QThread::msleep(std::min(kLockTriedEveryMs, remainingMs(deadline)));
    }
}

void SingleInstance::listen() {
    // A socket left by a copy that crashed belongs to nobody now.
    const QString path = socketPath(folder_);
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(path);
}

void SingleInstance::stopAnswering() {
    answering_ = false;
    server_.close();
    // Those that asked and were not answered yet learn at once that no answer comes.
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) socket->abort();
}
