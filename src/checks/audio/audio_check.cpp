/*
 * Checks one master file. The reader's audio range is hashed for the fingerprint, and with
 * `loudness` the file is decoded and measured. Each failure becomes a line in `problems`, and the
 * value it concerns stays absent.
 */
#include "checks/audio/audio_check.h"

#include <QFileInfo>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/tag_reader.h"
#include "checks/loudness/loudness_meter.h"

namespace CatalogTools {

AudioCheck check(const QString& path, bool loudness) {
    AudioCheck result;
    const FileMetadata metadata = TagReader::read(path, PictureRead::sizeAndKind);
    const TechInfo& tech = metadata.tech;
    const QString name = QFileInfo(path).fileName();
    if (tech.audioLength == 0) {
        result.problems.append(
            QStringLiteral("No audio data was found in \u201C%1\u201D, so it has no fingerprint.").arg(name));
    } else {
        // A read that stops short leaves `sha` empty and is reported just below.
        result.sha = FileBytes::sha256(path, ByteRange{tech.audioStart, tech.audioStart + tech.audioLength});
        if (!result.sha)
            result.problems.append(
                QStringLiteral("The audio of \u201C%1\u201D could not be read to its end, so it has no fingerprint.")
                    .arg(name));
    }
    if (loudness) {
        try {
            LoudnessMeter::Measurement measured = LoudnessMeter::measure(path);
            result.report = measured.report;
            if (!measured.warning.isEmpty()) result.problems.append(measured.warning);
        } catch (const LoudnessError& error) {
            result.problems.append(error.text());
        }
    }
    // The duration is the reader's, taken even when no audio was found.
    result.duration = tech.duration;
    return result;
}

}  // namespace CatalogTools
