#pragma once

#include <QString>
#include <stdexcept>

// Failure of the media layer, with a sentence the user can read.
class MediaError : public std::runtime_error {
public:
    enum class Kind {
        Open,    // the file could not be opened or holds no audio we can decode
        Decode,  // the audio data is damaged or the read failed part-way
    };

    MediaError(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), kind_(kind) {}

    Kind kind() const { return kind_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind kind_;
};
