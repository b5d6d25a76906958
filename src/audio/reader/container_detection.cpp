/*
 * Decides an audio file's container by checking its first 12 bytes against known signatures in a
 * fixed order. It falls back to the extension table when fewer than 12 bytes can be read or when
 * no signature matches.
 */
#include "audio/reader/container_detection.h"

#include <QFileInfo>

#include "audio/reader/core/byte_reader.h"

namespace AudioContainers {

AudioContainer detect(const QString& path) { return detect(FileSource::open(path), path); }

AudioContainer detect(const FileSource& file, const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    const ByteReader head(file.read(0, 12));
    if (head.size() == 12) {
        const bool riff = head.matches(0, "RIFF", 4) || head.matches(0, "RF64", 4) || head.matches(0, "BW64", 4);
        if (riff && head.matches(8, "WAVE", 4)) return AudioContainer::wav;
        if (head.matches(0, "FORM", 4) && (head.matches(8, "AIFF", 4) || head.matches(8, "AIFC", 4)))
            return AudioContainer::aiff;
        if (head.matches(0, "fLaC", 4)) return AudioContainer::flac;
        if (head.matches(4, "ftyp", 4)) return AudioContainer::m4a;
        // A leading ID3v2 tag does not say which container follows; only these two carry one.
        if (head.matches(0, "ID3", 3)) return extension == u"flac" ? AudioContainer::flac : AudioContainer::mp3;
        // The second test checks the top three bits of the second byte, so 0xFF 0xFB counts as MP3
        // and 0xFF 0x10 does not.
        if (head.u8(0) == 0xFF && head.u8(1) >= 0xE0) return AudioContainer::mp3;  // MPEG frame sync
    }
    return byExtension(extension);
}

}  // namespace AudioContainers
