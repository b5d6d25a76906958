#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/parallel.h"

// Small decoded artwork images, made off the main thread and kept in a memory cache
// limited to 48 MiB (each entry costs px × px × 4, least recently used goes first).
// Keys are "<px>|<path>" with px one of the size buckets. Files are decoded on the
// shared pool, newest request first; when too many requests wait, the oldest are
// dropped (their views have usually scrolled away and ask again when shown).
//
// Decoding reads only regular files, at most maxFileBytes, decides the type from the
// bytes (never the extension), scales while decoding (the longer side at most px; no
// enlarging), applies the orientation stored in the file and refuses pictures whose
// decoding would need more than allocationLimitMB.
class ThumbnailCache : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype costLimit = 0x3000000;  // 48 MiB
    static constexpr qint64 maxFileBytes = 64'000'000;
    static constexpr int allocationLimitMB = 256;
    static constexpr int maxPending = 256;

    struct Decoded {
        QImage image;   // null when the picture could not be made
        QString error;  // why, in a sentence, when image is null
    };

    explicit ThumbnailCache(QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The instance artwork views use: the one installed with setShared(), else one
    // created on first use and owned by the application.
    static ThumbnailCache& shared();
    static void setShared(ThumbnailCache* cache);

    // The pixel size to request for a wanted size: 64, 128, 256, 512 or 768.
    static int bucket(double px);
    static QString key(const QString& path, int px);

    // The cached image, or none; an empty path gives none without looking. Any thread.
    std::optional<QImage> cached(const QString& path, int px) const;
    // Decodes in the background unless cached or already waiting; ready() follows on the
    // main thread with the image (null when it failed; failures are not remembered).
    void request(const QString& path, int px);
    // The same with a callback on the main thread, dropped when `context` is gone.
    void load(const QString& path, int px, QObject* context, std::function<void(const QImage&)> done);

    static Decoded decodeFile(const QString& path, int px);
    static Decoded decodeData(const QByteArray& bytes, int px);
    // Width and height from the picture's header, without decoding it.
    static std::optional<QSize> pixelSize(const QByteArray& bytes);

    void clear();
    qsizetype totalCost() const;
    // Processes events until no decode is waiting or running (tests, shut-down).
    bool waitForIdle(int timeoutMs = 10000);
    // Drops the waiting requests and waits for the decodes under way (the program is
    // ending); no decode starts after it. The destructor does the same.
    void stopWork();

signals:
    void ready(const QString& key, const QImage& image);

private:
    struct Shared;
    void startWorkers();
    std::shared_ptr<Shared> shared_;
    Parallel::TaskGroup workers_;
};
