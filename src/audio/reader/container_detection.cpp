#include "audio/reader/container_detection.h"

#include <QFileInfo>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/file_bytes.h"

namespace AudioContainers {

namespace {

AudioContainer byExtension(const QString& extension) {
    if (extension == u"mp3") return AudioContainer::mp3;
    if (extension == u"wav" || extension == u"wave" || extension == u"bwf") return AudioContainer::wav;
    if (extension == u"aif" || extension == u"aiff" || extension == u"aifc") return AudioContainer::aiff;
    if (extension == u"flac") return AudioContainer::flac;
    if (extension == u"m4a" || extension == u"aac" || extension == u"mp4" || extension == u"alac")
        return AudioContainer::m4a;
    return AudioContainer::other;
}

}  // namespace

AudioContainer detect(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    const ByteReader head(FileBytes::read(path, 0, 12));
    if (head.size() == 12) {
        const bool riff = head.matches(0, "RIFF", 4) || head.matches(0, "RF64", 4) || head.matches(0, "BW64", 4);
        if (riff && head.matches(8, "WAVE", 4)) return AudioContainer::wav;
        if (head.matches(0, "FORM", 4) && (head.matches(8, "AIFF", 4) || head.matches(8, "AIFC", 4)))
            return AudioContainer::aiff;
        if (head.matches(0, "fLaC", 4)) return AudioContainer::flac;
        if (head.matches(4, "ftyp", 4)) return AudioContainer::m4a;
        // A leading ID3v2 tag does not say which container follows; only these two carry one.
        if (head.matches(0, "ID3", 3)) return extension == u"flac" ? AudioContainer::flac : AudioContainer::mp3;
        if (head.u8(0) == 0xFF && head.u8(1) >= 0xE0) return AudioContainer::mp3;  // MPEG frame sync
    }
    return byExtension(extension);
}

}  // namespace AudioContainers
