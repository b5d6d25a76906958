/*
 * Builds a TagWriteError's one-sentence description from a fixed prefix per kind followed by the
 * carried text.
 */
#include "audio/writer/tag_write_error.h"

namespace {

QString describe(TagWriteError::Kind kind, const QString& text) {
    switch (kind) {
        case TagWriteError::Kind::Blocked:
            return QStringLiteral("Not written: ") + text;
        case TagWriteError::Kind::Io:
            return QStringLiteral("Could not write the file: ") + text;
        case TagWriteError::Kind::Verify:
            return QStringLiteral("Safety check failed, the original file was left untouched: ") + text;
    }
    // Reached only for a value outside the enumeration; the text then stands without a prefix.
    return text;
}

}  // namespace

TagWriteError::TagWriteError(Kind kind, QString text)
    : AppError(Domain::tagWrite, describe(kind, text)), kind_(kind), detail_(std::move(text)) {}
