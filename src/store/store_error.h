#pragma once

#include <QString>
#include <stdexcept>

// A failure of the store that is not the database's: a folder or file that cannot be
// made, copied or read, or a backup that is not a usable catalogue. The message is a
// complete sentence for the user.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The user-readable text of any error the store reports or passes on.
QString errorDescription(const std::exception& error);
