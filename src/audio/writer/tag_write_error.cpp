#include "audio/writer/tag_write_error.h"

TagWriteError::TagWriteError(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {
    what_ = errorDescription().toStdString();
}

QString TagWriteError::errorDescription() const {
    switch (kind_) {
        case Kind::Blocked:
            return QStringLiteral("Not written: ") + text_;
        case Kind::Io:
            return QStringLiteral("Could not write the file: ") + text_;
        case Kind::Verify:
            return QStringLiteral("Safety check failed, the original file was left untouched: ") + text_;
    }
    return text_;
}
