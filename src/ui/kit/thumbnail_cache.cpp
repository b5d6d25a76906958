/*
 * Keeps decoded thumbnails in a mutex-guarded QCache inside a Shared block held through shared_ptr
 * by the cache and each pool task. request() pushes a keyed job, and startWorkers() starts up to
 * maxWorkers() detached tasks. Each task pops the newest job, decodes it outside the lock, stores
 * the image and posts ready() to the cache's thread. load() wraps request() with a one-shot
 * connection.
 */
#include "ui/kit/thumbnail_cache.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "platform/parallel.h"

// State shared with the pool workers; it outlives the cache while a worker runs.
struct ThumbnailCache::Shared {
    mutable QMutex mutex;
    QCache<QString, QImage> cache{ThumbnailCache::costLimit};
    struct Request {
        QString path;
        int px;
        QString key;
    };
    QList<Request> stack;   // newest last
    // A key stays here from request() until its decode finishes, so a second request for it is
    // ignored meanwhile.
    QSet<QString> waiting;  // keys on the stack or being decoded
    int workers = 0;
    ThumbnailCache* owner = nullptr;  // null once the cache is gone
};

namespace {

QPointer<ThumbnailCache>& sharedThumbnailCache() {
    // A QPointer, so the slot reads null once the cache it points to is deleted, and shared() then
    // makes a new one.
    static QPointer<ThumbnailCache> slot;
    return slot;
}

// Half the pool, kept between 1 and 4: a pool of 6 gives 3, a pool of 1 gives 1, and a pool of 16
// gives 4.
int maxWorkers() { return std::max(1, std::min(4, Parallel::poolSize() / 2)); }

ThumbnailCache::Decoded decodeFrom(QIODevice& device, int px) {
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(ThumbnailCache::allocationLimitMB);
    if (!reader.canRead()) return {{}, QObject::tr("The file is not a picture that can be read.")};
    const QSize full = reader.size();
    // For example, 4000 × 3000 with px 256 gives scale 0.064 and 256 × 192. The max(1, …) keeps a
    // 10000 × 10 strip at px 64 from rounding to zero height.
    if (full.isValid() && px > 0 && std::max(full.width(), full.height()) > px) {
        // Scaled while decoding: JPEG decodes straight at the smaller size.
        const double scale = double(px) / std::max(full.width(), full.height());
        reader.setScaledSize(QSize(std::max(1, int(std::lround(full.width() * scale))),
                                   std::max(1, int(std::lround(full.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull()) return {{}, QObject::tr("The picture could not be decoded (%1).").arg(reader.errorString())};
    // Catches images the reader returned larger than px, such as when the header gave no valid
    // size and no scaled size was set.
    if (px > 0 && std::max(image.width(), image.height()) > px)
        image = image.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {image, {}};
}

}  // namespace

ThumbnailCache::ThumbnailCache(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

ThumbnailCache::~ThumbnailCache() {
    {
        QMutexLocker lock(&shared_->mutex);
        // Cleared before stopWork() so a task that finishes its decode posts nothing to a dying
        // object and quits at its next check.
        shared_->owner = nullptr;
    }
    stopWork();
    if (sharedThumbnailCache() == this) sharedThumbnailCache() = nullptr;
}

void ThumbnailCache::stopWork() {
    // The stop request comes first, so startWorkers() refuses to start more while the stack is
    // emptied and the running decodes are awaited.
    workers_.requestStop();
    {
        QMutexLocker lock(&shared_->mutex);
        shared_->stack.clear();
    }
    workers_.wait();
}

ThumbnailCache& ThumbnailCache::shared() {
    if (!sharedThumbnailCache()) sharedThumbnailCache() = new ThumbnailCache(QCoreApplication::instance());
    return *sharedThumbnailCache();
}

void ThumbnailCache::setShared(ThumbnailCache* cache) { sharedThumbnailCache() = cache; }

// Rounds up to the next bucket and caps at 768: 100 gives 128, while 600 and 5000 both give 768.
int ThumbnailCache::bucket(double px) {
    if (px <= 64) return 64;
    if (px <= 128) return 128;
    if (px <= 256) return 256;
    if (px <= 512) return 512;
    return 768;
}

QString ThumbnailCache::key(const QString& path, int px) { return QString::number(px) + QLatin1Char('|') + path; }

std::optional<QImage> ThumbnailCache::cached(const QString& path, int px) const {
    if (path.isEmpty()) return std::nullopt;
    QMutexLocker lock(&shared_->mutex);
    if (const QImage* image = shared_->cache.object(key(path, px))) return *image;
    return std::nullopt;
}

void ThumbnailCache::request(const QString& path, int px) {
    if (path.isEmpty()) return;
    const QString k = key(path, px);
    {
        QMutexLocker lock(&shared_->mutex);
        if (shared_->cache.contains(k) || shared_->waiting.contains(k)) return;
        shared_->stack.append({path, px, k});
        shared_->waiting.insert(k);
        while (shared_->stack.size() > maxPending) shared_->waiting.remove(shared_->stack.takeFirst().key);
    }
    startWorkers();
}

void ThumbnailCache::load(const QString& path, int px, QObject* context, std::function<void(const QImage&)> done) {
    if (path.isEmpty()) {
        if (done) done({});
        return;
    }
    if (auto hit = cached(path, px)) {
        if (done) done(*hit);
        return;
    }
    const QString k = key(path, px);
    // Held in a shared_ptr so the lambda can disconnect itself after its one matching ready();
    // ready() fires for every key, hence the filter. It is connected before request() and ends if
    // context is destroyed first.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(this, &ThumbnailCache::ready, context, [k, connection, done](const QString& key, const QImage& image) {
            if (key != k) return;
            QObject::disconnect(*connection);
            if (done) done(image);
        });
    request(path, px);
}

void ThumbnailCache::startWorkers() {
    std::shared_ptr<Shared> state = shared_;
    if (workers_.stopRequested()) return;
    int toStart = 0;
    {
        QMutexLocker lock(&state->mutex);
        // Starts only as many tasks as there are free slots and jobs: with 3 allowed, 1 running
        // and 5 queued, 2 start.
        toStart = std::min<int>(maxWorkers() - state->workers, int(state->stack.size()));
        state->workers += std::max(toStart, 0);
    }
    for (int i = 0; i < toStart; ++i) {
        const bool started = workers_.tryDetach([state](std::stop_token stop) {
            for (;;) {
                Shared::Request next;
                {
                    QMutexLocker lock(&state->mutex);
                    // The empty check and the decrement share one lock, so startWorkers() never
                    // counts a task that is about to leave.
                    if (state->stack.isEmpty() || !state->owner || stop.stop_requested()) {
                        --state->workers;
                        return;
                    }
                    next = state->stack.takeLast();
                }
                const Decoded decoded = decodeFile(next.path, next.px);
                QMutexLocker lock(&state->mutex);
                state->waiting.remove(next.key);
                if (!decoded.image.isNull()) {
                    // Cost follows the requested px, not the decoded size, so a 64 px entry costs
                    // 16384 whatever its aspect.
                    const qsizetype cost = qsizetype(next.px) * next.px * 4;
                    state->cache.insert(next.key, new QImage(decoded.image), cost);
                }
                // Posting under the lock: the cache cannot be destroyed meanwhile.
                if (ThumbnailCache* owner = state->owner)
                    QMetaObject::invokeMethod(
                        owner, [owner, key = next.key, image = decoded.image] { emit owner->ready(key, image); },
                        Qt::QueuedConnection);
            }
        });
        if (!started) {
            // No thread to be had: the requests wait on the stack for the next one to try again.
            QMutexLocker lock(&state->mutex);
            // Gives back the reservations of this task and every later one not started: if 3 were
            // reserved and the second fails, 2 come back.
            state->workers -= toStart - i;
            return;
        }
    }
}

ThumbnailCache::Decoded ThumbnailCache::decodeFile(const QString& path, int px) {
    const QFileInfo info(path);
    if (!info.isFile()) return {{}, tr("“%1” is not a picture file.").arg(info.fileName())};
    if (info.size() > maxFileBytes) return {{}, tr("The picture is larger than %1 MB.").arg(maxFileBytes / 1'000'000)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, tr("The picture could not be opened (%1).").arg(file.errorString())};
    return decodeFrom(file, px);
}

ThumbnailCache::Decoded ThumbnailCache::decodeData(const QByteArray& bytes, int px) {
    if (bytes.size() > maxFileBytes) return {{}, tr("The picture is larger than %1 MB.").arg(maxFileBytes / 1'000'000)};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeFrom(buffer, px);
}

std::optional<QSize> ThumbnailCache::pixelSize(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    return size;
}

void ThumbnailCache::clear() {
    QMutexLocker lock(&shared_->mutex);
    shared_->cache.clear();
}

qsizetype ThumbnailCache::totalCost() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->cache.totalCost();
}

bool ThumbnailCache::waitForIdle(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        {
            QMutexLocker lock(&shared_->mutex);
            // Idle means nothing is waiting and no task is alive. The check comes before the
            // timeout test, so an idle cache returns true even past the time.
            if (shared_->waiting.isEmpty() && shared_->workers == 0) break;
        }
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Delivers the ready() calls posted by the last tasks that the final processEvents pass did
    // not reach.
    QCoreApplication::sendPostedEvents();
    return true;
}
