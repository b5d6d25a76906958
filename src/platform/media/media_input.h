#pragma once

// Internal to the media layer: opening untrusted local files with FFmpeg.

#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media_input {

// Owns an opened demuxer; closes it on destruction.
struct FormatContext {
    AVFormatContext* ctx = nullptr;
    FormatContext() = default;
    ~FormatContext();
    FormatContext(const FormatContext&) = delete;
    FormatContext& operator=(const FormatContext&) = delete;
};

// Opens a regular local file (only the "file" protocol, a bounded probe) and reads its
// stream information. Returns an error sentence, or an empty text on success.
QString open(const QString& path, FormatContext& out);

// FFmpeg's description of an error code.
QString errorText(int code);

}  // namespace media_input
