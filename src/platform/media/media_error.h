#pragma once

#include <QString>

#include "platform/error.h"

// Failure of the media layer, with a sentence the user can read.
class MediaError : public AppError {
public:
    enum class Kind {
        Open,    // the file could not be opened or holds no audio we can decode
        Decode,  // the audio data is damaged or the read failed part-way
    };

    MediaError(Kind kind, const QString& message) : AppError(Domain::media, message), kind_(kind) {}

    Kind kind() const { return kind_; }
    const QString& message() const { return text(); }

private:
    Kind kind_;
};
