// One deposit copy: a plain copy or a conversion, made under a hidden name beside its
// destination (SafeSaveFile), checked, flushed to disk and renamed into place only when it
// is complete.
#include <QFile>
#include <QFileInfo>

#include "model/audio_formats.h"
#include "platform/error.h"
#include "platform/media/audio_decoder.h"
#include "platform/media/audio_encoder.h"
#include "platform/media/audio_transfer.h"
#include "platform/media/media_error.h"
#include "platform/safe_save.h"
#include "registration/registration_export.h"

namespace RegistrationExport {

namespace {

// Plain copies move at most this many bytes at a time.
constexpr qint64 kCopyPiece = 4 * 1024 * 1024;

AppError fileError(const QString& text) { return AppError(AppError::Domain::file, text); }

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

DepositResult copyInto(const QString& source, SafeSaveFile& out, std::stop_token stop) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("“%1” could not be read (%2).").arg(nameOf(source), in.errorString()));
    const qint64 size = in.size();
    qint64 copied = 0;
    QByteArray piece;
    while (true) {
        if (stop.stop_requested()) return DepositResult::cancelled;
        piece = in.read(kCopyPiece);
        if (piece.isEmpty()) break;
        out.write(piece);
        copied += piece.size();
    }
    if (in.error() != QFileDevice::NoError)
        throw fileError(QStringLiteral("“%1” could not be read (%2).").arg(nameOf(source), in.errorString()));
    // A master that shrank while it was read would give a short copy that looks whole.
    if (copied < size)
        throw fileError(QStringLiteral("“%1” changed while it was copied; copy it again.").arg(nameOf(source)));
    return DepositResult::copied;
}

// A conversion as FFmpeg wrote it is checked before it is named: it must read back as
// audio with the channels it was made with, and a WAV must hold the samples its header
// counts (a file cut short by the disk would not).
void checkConverted(const QString& path, const QString& destination, int channels, bool toAAC) {
    const auto damaged = [&] {
        return fileError(QStringLiteral("The converted copy “%1” did not read back whole; nothing was saved under its "
                                        "name.")
                             .arg(nameOf(destination)));
    };
    AudioDecoder::Format format;
    try {
        format = AudioDecoder(path).format();
    } catch (const MediaError&) {
        throw damaged();
    }
    constexpr qint64 kWavSampleBytes = 3;
    if (format.channels != channels || (!toAAC && format.estimatedFrames > 0 &&
                                        QFileInfo(path).size() < format.estimatedFrames * channels * kWavSampleBytes))
        throw damaged();
}

DepositResult convertInto(const QString& source, const QString& target, const QString& destination, bool toAAC,
                          std::stop_token stop) {
    AudioDecoder decoder(source);
    const AudioDecoder::Format& format = decoder.format();
    {
        AudioEncoder encoder(target, {.format = toAAC ? AudioEncoder::Format::aacM4A : AudioEncoder::Format::pcm24WAV,
                                      .sampleRate = format.sampleRate,
                                      .channels = format.channels});
        if (!transferAudio(decoder, encoder, stop)) return DepositResult::cancelled;
        encoder.finish();
    }
    checkConverted(target, destination, format.channels, toAAC);
    return DepositResult::converted;
}

}  // namespace

DepositResult makeDeposit(const QString& source, const QString& destination, std::stop_token stop) {
    const QFileInfo target(destination);
    if ((target.exists() || target.isSymLink()) && !QFile::remove(destination))
        throw fileError(QStringLiteral("The earlier copy “%1” could not be replaced.").arg(target.fileName()));
    if (stop.stop_requested()) return DepositResult::cancelled;

    // Throws SaveError naming the copy and the cause (a missing folder, a full disk).
    SafeSaveFile file(destination);
    const QString sourceExt = AudioFormats::pathExtension(source).toLower();
    const QString targetExt = AudioFormats::pathExtension(destination).toLower();
    const DepositResult result =
        sourceExt == targetExt ? copyInto(source, file, stop)
                               : convertInto(source, file.temporaryPath(), destination, targetExt == u"m4a", stop);
    if (result == DepositResult::cancelled) return result;  // the hidden file goes with `file`
    file.commit();
    return result;
}

}  // namespace RegistrationExport
