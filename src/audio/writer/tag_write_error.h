#pragma once

#include <QString>

#include "platform/error.h"

// The error every tag write, restore and backup raises itself. Its description is one
// sentence: a fixed prefix per kind followed by the carried text, which starts in lower
// case and ends with a full stop.
class TagWriteError : public AppError {
public:
    enum class Kind { Blocked, Io, Verify };

    TagWriteError(Kind kind, QString text);

    static TagWriteError blocked(const QString& text) { return {Kind::Blocked, text}; }
    static TagWriteError io(const QString& text) { return {Kind::Io, text}; }
    static TagWriteError verify(const QString& text) { return {Kind::Verify, text}; }

    Kind kind() const { return kind_; }
    // The carried text, without the kind's prefix; text() is the whole sentence.
    const QString& detail() const { return detail_; }
    const QString& errorDescription() const { return text(); }

    friend bool operator==(const TagWriteError& a, const TagWriteError& b) {
        return a.kind_ == b.kind_ && a.detail_ == b.detail_;
    }

private:
    Kind kind_;
    QString detail_;
};
