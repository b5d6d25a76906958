/*
 * Serves peak outlines by path from an in-memory hash. On a miss it starts one background
 * computation per path, and the loading set keeps repeated requests during that work from starting
 * more. The completion callback and the one taking a message text both store an outline, clear the
 * loading mark and emit peaksReady(). A caller that got none waits for that signal and asks again.
 */
#include "ui/kit/waveform_cache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include "ui/kit/waveform_peaks.h"

namespace {

QPointer<WaveformCache>& sharedWaveformCache() {
    static QPointer<WaveformCache> slot;
    return slot;
}

}  // namespace

WaveformCache::WaveformCache(QObject* parent) : QObject(parent) {}

WaveformCache& WaveformCache::shared() {
    if (!sharedWaveformCache()) sharedWaveformCache() = new WaveformCache(QCoreApplication::instance());
    return *sharedWaveformCache();
}

void WaveformCache::setShared(WaveformCache* cache) { sharedWaveformCache() = cache; }

std::optional<std::vector<float>> WaveformCache::peaks(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const auto it = peaks_.constFind(path);
    if (it != peaks_.constEnd()) return *it;
    load(path);
    return std::nullopt;
}

void WaveformCache::load(const QString& path) {
    // A path already loading, or not a regular file, returns without storing anything, so the next
    // peaks() call checks the file again.
    if (loading_.contains(path) || !QFileInfo(path).isFile()) return;
    loading_.insert(path);
    jobs_.run(
        JobRunner::Spec{QString(), QString(), this},
        [path](const JobContext& ctx) { return kit::peaks::compute(path, bucketCount, ctx.stop); },
        [this, path](std::optional<std::vector<float>> result) {
            // A computation that gave none is kept as an empty outline, so the file is not read
            // again this run.
            peaks_.insert(path, result.value_or(std::vector<float>{}));
            loading_.remove(path);
            emit peaksReady(path);
        },
        [this, path](const QString&) {
            peaks_.insert(path, {});
            loading_.remove(path);
            emit peaksReady(path);
        });
}

bool WaveformCache::waitForIdle(int timeoutMs) { return jobs_.waitForAll(timeoutMs); }
