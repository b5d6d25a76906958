/*
 * Generates the test media, the same bytes for the same seed, and reports failure as false instead
 * of throwing. writeWAV writes a 44-byte RIFF header from wavHeader and then streams 24-bit stereo
 * frames in blocks through one SafeSaveFile that is committed only after the last block.
 * coverDesign turns a seed into two gradient colours and sixty circles with a 64-bit generator.
 * writeArtwork paints that design, scaled from its 3000-unit square, onto an RGB32 image and saves
 * it as a quality-85 JPEG.
 */
#include "selftest/synthetic_media.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/safe_save.h"
#include "selftest/picture_file.h"

namespace PerfHarness {

namespace {

constexpr qint64 frameRate = 48000;
// 48000 × 6 = 288000 bytes per second of audio, the byte rate the header records.
constexpr qint64 bytesPerFrame = 6;  // two channels of three bytes
constexpr double fullTurn = 6.283185307179586;

// Appends the lowest `bytes` bytes of value, least significant first; 0x123456 with 3 bytes gives
// 56 34 12. Higher bytes are dropped, which is what turns a negative sample's 32-bit pattern into
// its 24-bit two's complement.
void putLE(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray wavHeader(quint32 dataBytes) {
    QByteArray header;
    header.reserve(44);
    header.append("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: "WAVE" (4) + the fmt chunk (8 + 16) +
    // the data chunk header (8) = 36, plus the samples.
    putLE(header, dataBytes + 36u, 4);
    header.append("WAVEfmt ", 8);
    putLE(header, 16, 4);
    putLE(header, 1, 2);  // integer PCM
    putLE(header, 2, 2);
    putLE(header, frameRate, 4);
    putLE(header, frameRate * bytesPerFrame, 4);
    putLE(header, bytesPerFrame, 2);
    putLE(header, 24, 2);
    header.append("data", 4);
    putLE(header, dataBytes, 4);
    return header;
}

}  // namespace

bool writeWAV(const QString& path, qint64 seconds, qint64 seed) {
    // The maxima keep the header fields within 32 bits: 14913 s × 288000 + 36 = 4,294,944,036, and
    // the largest seed + 7 is 4,294,967,295, the largest quint32.
    if (seconds < 0 || seconds > maxMasterSeconds || seed < 0 || seed > maxMasterSeed) return false;
    const qint64 frames = seconds * frameRate;
    try {
        SafeSaveFile file(path, SafeSaveFile::Durability::unsynced);
        file.write(wavHeader(quint32(frames * bytesPerFrame)));

        // Angular frequency in radians per second; seed 7 gives (7 mod 5 + 1) × 110 = 330 Hz.
        const double omega = double(seed % 5 + 1) * 110.0 * fullTurn;
        quint32 noise = quint32(seed + 7);
        // Bounds memory per write: 90 s is 4,320,000 frames, 65 full blocks and a shorter last
        // one.
        constexpr qint64 piece = 1 << 16;  // frames per write
        QByteArray block;
        for (qint64 start = 0; start < frames; start += piece) {
            block.clear();
            const qint64 end = std::min(frames, start + piece);
            block.reserve(int((end - start) * bytesPerFrame));
            for (qint64 f = start; f < end; ++f) {
                const double t = double(f) / double(frameRate);
                // Ranges from 0.3 to 1.0, so the tone never falls silent.
                const double swell = std::fabs(std::sin(0.7 * t)) * 0.7 + 0.3;
                // A 32-bit linear congruential step; the unsigned product wraps modulo 2^32. Read
                // as signed, it gives n in about −1…1.
                noise = noise * 1664525u + 1013904223u;
                const double n = double(qint32(noise)) / 2147483647.0;
                const double x =
                    std::clamp(0.05 * n + 0.6 * swell * std::sin(omega * double(f) / double(frameRate)), -1.0, 1.0);
                // 8388607 is 2^23 − 1, 24-bit full scale; the peak |x| is at most 0.05 + 0.6 =
                // 0.65.
                const auto sample = quint32(qint32(x * 8388607.0));  // truncated toward zero
                putLE(block, sample, 3);
                // The same sample goes to both channels.
                putLE(block, sample, 3);
            }
            file.write(block);
        }
        file.commit();
        return true;
    } catch (const std::exception&) {
        return false;  // a master that cannot be written is left out
    }
}

CoverDesign coverDesign(quint64 seed) {
    constexpr quint64 multiplier = 6364136223846793005ull;
    // Only seed mod 12 picks the colours, so seeds 12 apart share a gradient; `to` is the hue 0.4
    // further round the circle, darker.
    const double hue = double(seed % 12) / 12.0;
    CoverDesign design;
    design.from = QColor::fromHsvF(float(hue), 0.8f, 0.9f, 1.0f);
    design.to = QColor::fromHsvF(float(std::fmod(hue + 0.4, 1.0)), 0.7f, 0.3f, 1.0f);
    // Each circle takes one step of the 64-bit generator, wrapping modulo 2^64. x and y come from
    // different bit ranges of the same value (mod 3000), the diameter lies in 50…949 and the hue
    // in 0…0.99.
    quint64 s = (seed + 1) * multiplier;
    for (int i = 0; i < 60; ++i) {
        s = s * multiplier + 1442695040888963407ull;
        design.circles.push_back(
            {qint64((s >> 8) % 3000), qint64((s >> 20) % 3000), qint64(s % 900 + 50), double(s % 100) / 100.0});
    }
    return design;
}

bool writeArtwork(const QString& path, qint64 seed, int edge) {
    if (seed < 0 || edge <= 0) return false;
    // At the default edge of 3000 this image takes 3000 × 3000 × 4 bytes, 36 MB; isNull catches a
    // failed allocation.
    QImage image(edge, edge, QImage::Format_RGB32);
    if (image.isNull()) return false;
    const CoverDesign design = coverDesign(quint64(seed));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn in the design's 3000-unit square, y upwards from the bottom left.
        painter.scale(double(edge) / 3000.0, double(edge) / 3000.0);
        // Qt's y runs downwards, so (0, 3000) is the bottom left and (3000, 0) the top right.
        QLinearGradient gradient(QPointF(0, 3000), QPointF(3000, 0));
        gradient.setColorAt(0, design.from);
        gradient.setColorAt(1, design.to);
        painter.fillRect(QRectF(0, 0, 3000, 3000), gradient);
        painter.setPen(Qt::NoPen);
        for (const CoverCircle& circle : design.circles) {
            painter.setBrush(QColor::fromHsvF(float(circle.hue), 0.6f, 0.8f, 0.5f));
            const double d = double(circle.diameter);
            // Flips the design's upward y into Qt's downward one: y = 0 with d = 100 gives top
            // 2900, a circle resting on the bottom edge.
            painter.drawEllipse(QRectF(double(circle.x), 3000.0 - double(circle.y) - d, d, d));
        }
    }
    try {
        PictureFile::save(image, path, "jpeg", 85);
        return true;
    } catch (const std::exception&) {
        return false;  // a cover that cannot be written is left out
    }
}

}  // namespace PerfHarness
