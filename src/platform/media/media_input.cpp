#include "platform/media/media_input.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "platform/media/ffmpeg_library.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace media_input {

namespace {

// Headers of audio files are small; a damaged file must not make us read megabytes to guess.
constexpr const char* kProbeSize = "2000000";
constexpr const char* kAnalyzeMicroseconds = "5000000";

void quietenLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { ffmpeg().av_log_set_level(AV_LOG_ERROR); });
}

}  // namespace

FormatContext::~FormatContext() {
    if (ctx) ffmpeg().avformat_close_input(&ctx);
}

QString errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

QString open(const QString& path, FormatContext& out) {
    QString unavailable;
    if (!FFmpegLibrary::load(&unavailable)) return unavailable.left(1).toUpper() + unavailable.mid(1);
    quietenLibraryLog();
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("The file “%1” does not exist.").arg(info.fileName());
    // Devices and pipes could block or never end.
    if (!info.isFile()) return QStringLiteral("“%1” is not a regular file.").arg(info.fileName());

    AVDictionary* options = nullptr;
    ffmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ffmpeg().av_dict_set(&options, "probesize", kProbeSize, 0);
    ffmpeg().av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    // The "file:" prefix keeps a colon in the path from being read as a protocol name.
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    int rc = ffmpeg().avformat_open_input(&out.ctx, url.constData(), nullptr, &options);
    ffmpeg().av_dict_free(&options);
    if (rc < 0) {
        out.ctx = nullptr;
        return QStringLiteral("“%1” could not be opened as audio (%2).").arg(info.fileName(), errorText(rc));
    }
    rc = ffmpeg().avformat_find_stream_info(out.ctx, nullptr);
    if (rc < 0) return QStringLiteral("“%1” could not be read as audio (%2).").arg(info.fileName(), errorText(rc));
    return {};
}

}  // namespace media_input
