// Cover thumbnails and waveform peaks.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

#include "platform/media/audio_decoder.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/kit/waveform_peaks.h"

namespace {

// One scratch folder per process, shared by the cover and the FLAC file; it lasts until static
// objects are destroyed at exit.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A 3000 × 3000 JPEG with detail everywhere (gradients and rings), made once.
const QString& cover() {
    // A function-local static, so the image is drawn and encoded on the first call only; each
    // benchmark calls this before its loop, which keeps that work out of the timings.
    static const QString path = [] {
        QImage image(3000, 3000, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 3000, 3000);
        g.setColorAt(0, QColor(255, 120, 40));
        g.setColorAt(1, QColor(20, 30, 140));
        p.fillRect(image.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        // Sixty rings with radii growing by 25 and 22 px, so the last is 1475 × 1298 and nearly
        // fills the square; hues step by 37 degrees modulo 360.
        for (int i = 0; i < 60; ++i) {
            p.setPen(QPen(QColor::fromHsv((i * 37) % 360, 200, 255, 160), 9));
            p.drawEllipse(QPointF(1500, 1500), 25.0 * i, 22.0 * i);
        }
        p.end();
        const QString file = scratch().path() + QStringLiteral("/cover.jpg");
        image.save(file, "JPG", 90);
        return file;
    }();
    return path;
}

void thumbnailDecode(benchmark::State& state) {
    const QString& path = cover();
    // The decode runs on this thread with no cache, the pool's share of a request; DoNotOptimize
    // keeps the image from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(ThumbnailCache::decodeFile(path, 96).image);
}
BENCHMARK(thumbnailDecode)->Name("Thumbnail/3000px_jpeg_to_96px/worker")->Unit(benchmark::kMillisecond);

// What the main thread spends asking for a thumbnail that is not cached: the decode
// itself runs on the pool.
void thumbnailRequest(benchmark::State& state) {
    const QString& path = cover();
    ThumbnailCache cache;
    for (auto _ : state) {
        // Emptied every round so each request misses and the timed part is only the main thread's
        // hand-off.
        cache.clear();
        cache.request(path, 96);
        // Waiting for the pool is untimed, so the decode stays out of the figure and the next
        // round starts with the pool idle.
        state.PauseTiming();
        cache.waitForIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(thumbnailRequest)
    ->Name("Thumbnail/3000px_jpeg_to_96px/main_thread")
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// A 10-minute stereo FLAC at 44.1 kHz, made once with ffmpeg.
const QString& flac() {
    static const QString path = [] {
        const QString file = scratch().path() + QStringLiteral("/ten-minutes.flac");
        // Blocks until ffmpeg exits: d=600 asks for 600 seconds of pink noise, that is 26,460,000
        // frames per channel at 44,100 Hz.
        QProcess::execute(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anoisesrc=d=600:c=pink:r=44100:a=0.3"),
             QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac"), file});
        return file;
    }();
    return path;
}

void peaksOfFlac(benchmark::State& state) {
    const QString& path = flac();
    for (auto _ : state) benchmark::DoNotOptimize(kit::peaks::compute(path, 160));
}
BENCHMARK(peaksOfFlac)->Name("Peaks/10min_flac/peaks")->Unit(benchmark::kMillisecond);

// The same file decoded alone, in blocks of the same size: the floor for the peaks.
void decodeFlac(benchmark::State& state) {
    const QString& path = flac();
    for (auto _ : state) {
        AudioDecoder decoder(path);
        const int channels = decoder.format().channels;
        // One plane of 16,384 floats per channel, read into through the array of plane pointers.
        std::vector<std::vector<float>> planes(size_t(channels), std::vector<float>(16384));
        std::vector<float*> pointers;
        for (auto& plane : planes) pointers.push_back(plane.data());
        int64_t frames = 0;
        while (int64_t n = decoder.read(pointers.data(), 16384)) frames += n;
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(decodeFlac)->Name("Peaks/10min_flac/decode_only")->Unit(benchmark::kMillisecond);

}  // namespace
