// One deposit copy: a plain copy or a conversion, made under a temporary name beside
// its destination and renamed into place only when it is complete.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

#include "model/audio_formats.h"
#include "platform/error.h"
#include "platform/media/audio_decoder.h"
#include "platform/media/audio_encoder.h"
#include "platform/media/audio_transfer.h"
#include "registration/registration_export.h"

namespace RegistrationExport {

namespace {

// Plain copies move at most this many bytes at a time.
constexpr qint64 kCopyPiece = 4 * 1024 * 1024;

AppError fileError(const QString& text) { return AppError(AppError::Domain::file, text); }

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

DepositResult copyInto(const QString& source, QFile& out, std::stop_token stop) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("“%1” could not be read (%2).").arg(nameOf(source), in.errorString()));
    QByteArray piece;
    while (true) {
        if (stop.stop_requested()) return DepositResult::cancelled;
        piece = in.read(kCopyPiece);
        if (piece.isEmpty()) break;
        if (out.write(piece) != piece.size())
            throw fileError(
                QStringLiteral("The copy of “%1” could not be written (%2).").arg(nameOf(source), out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        throw fileError(QStringLiteral("“%1” could not be read (%2).").arg(nameOf(source), in.errorString()));
    if (!out.flush())
        throw fileError(
            QStringLiteral("The copy of “%1” could not be written (%2).").arg(nameOf(source), out.errorString()));
    return DepositResult::copied;
}

DepositResult convertInto(const QString& source, const QString& target, bool toAAC, std::stop_token stop) {
    AudioDecoder decoder(source);
    const AudioDecoder::Format& format = decoder.format();
    AudioEncoder encoder(target, {.format = toAAC ? AudioEncoder::Format::aacM4A : AudioEncoder::Format::pcm24WAV,
                                  .sampleRate = format.sampleRate,
                                  .channels = format.channels});
    if (!transferAudio(decoder, encoder, stop)) return DepositResult::cancelled;
    encoder.finish();
    return DepositResult::converted;
}

}  // namespace

DepositResult makeDeposit(const QString& source, const QString& destination, std::stop_token stop) {
    const QFileInfo target(destination);
    if ((target.exists() || target.isSymLink()) && !QFile::remove(destination))
        throw fileError(QStringLiteral("The earlier copy “%1” could not be replaced.").arg(target.fileName()));
    if (stop.stop_requested()) return DepositResult::cancelled;

    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.deposit-XXXXXX.part"));
    if (!temp.open())
        throw fileError(QStringLiteral("No file can be created in the folder of “%1” (%2).")
                            .arg(target.fileName(), temp.errorString()));
    const QString sourceExt = AudioFormats::pathExtension(source).toLower();
    const QString targetExt = AudioFormats::pathExtension(destination).toLower();
    DepositResult result;
    if (sourceExt == targetExt) {
        result = copyInto(source, temp, stop);
        temp.close();
    } else {
        temp.close();
        result = convertInto(source, temp.fileName(), targetExt == u"m4a", stop);
    }
    if (result == DepositResult::cancelled) return result;  // the temporary file goes with `temp`

    // A deposit is an ordinary document of the user's, not a private temporary file.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(destination).constData()) != 0)
        throw fileError(QStringLiteral("“%1” could not be put in place.").arg(target.fileName()));
    temp.setAutoRemove(false);
    return result;
}

}  // namespace RegistrationExport
