#include "audio/reader/core/audio_container.h"

#include <array>

namespace AudioContainers {

namespace {
constexpr std::array<AudioContainer, 6> all = {AudioContainer::mp3,  AudioContainer::wav, AudioContainer::aiff,
                                               AudioContainer::flac, AudioContainer::m4a, AudioContainer::other};
}

QString rawValue(AudioContainer container) {
    switch (container) {
        case AudioContainer::mp3:
            return QStringLiteral("MP3");
        case AudioContainer::wav:
            return QStringLiteral("WAV");
        case AudioContainer::aiff:
            return QStringLiteral("AIFF");
        case AudioContainer::flac:
            return QStringLiteral("FLAC");
        case AudioContainer::m4a:
            return QStringLiteral("M4A");
        case AudioContainer::other:
            break;
    }
    return QStringLiteral("Other");
}

std::optional<AudioContainer> fromRawValue(const QString& text) {
    for (AudioContainer container : all)
        if (rawValue(container) == text) return container;
    return std::nullopt;
}

bool canWrite(AudioContainer container) {
    return container == AudioContainer::mp3 || container == AudioContainer::wav || container == AudioContainer::aiff ||
           container == AudioContainer::flac;
}

}  // namespace AudioContainers
