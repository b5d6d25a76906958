#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "audio/reader/core/file_window.h"
#include "audio/reader/core/id3_records.h"
#include "audio/reader/core/metadata_parts.h"
#include "audio/reader/core/tag_field.h"

// Parses ID3v2.2/2.3/2.4 tags into frames and ID3v1/1.1 tags, and turns both into the tag
// fields and pictures the rest of the program shows. Never throws: input that is not a tag
// gives no tag; a damaged tag gives the frames read up to the damage and a warning.
namespace ID3Parser {

// The most bytes of a leading ID3v2 tag the readers load (64 MiB). A tag larger than this
// cannot be read whole, so writing such a file is refused.
constexpr int64_t readLimit = 64 * 1024 * 1024;

// Frame id to display name (the default field labels).
const QHash<QString, QString>& frameNames();
// ID3v2.2 three-character id to its v2.3/2.4 id.
const QHash<QString, QString>& v22Map();

// Bytes occupied by the ID3v2 tag starting at the first byte (header, body and a v2.4
// footer), from its first 10 bytes; absent when they are no ID3v2 header.
std::optional<int64_t> totalSize(const QByteArray& header);

// Parses a whole ID3v2 tag that starts at the first byte. Warnings are appended to `warnings`.
// A size-and-kind read keeps only the first bytes of a picture frame's content and counts the
// rest in the frame's `unreadBytes`.
std::optional<ID3Tag> parse(const QByteArray& bytes, QStringList& warnings,
                            PictureRead pictures = PictureRead::withBytes);

// The same for a size-and-kind read of the tag of `length` bytes (no more than the file holds)
// at `at` in the file, read through `window` frame by frame: the pictures' images are passed
// over, never read. A tag unsynchronised as a whole is read whole.
std::optional<ID3Tag> parseLeavingImages(FileWindow& window, uint64_t at, int64_t length, QStringList& warnings);

// Whether the first bytes of an APIC frame's content hold its MIME type, picture type and
// description whole, and the image's first byte.
bool pictureHeadComplete(const QByteArray& head);

// Removes unsynchronisation: a zero byte right after a copied 0xFF is left out.
QByteArray deunsync(const QByteArray& data);

// True when the text has exactly `len` characters, each A-Z or 0-9.
bool validID(const QString& text, int len);

// Parses exactly 128 bytes starting with "TAG".
std::optional<ID3v1Tag> parseV1(const QByteArray& bytes);

// "ID3v2." + the major version.
QString source(const ID3Tag& tag);

struct Fields {
    QList<TagField> fields;
    QList<Picture> pictures;
};
// One field per frame (at most), in frame order, and the pictures of the APIC frames.
Fields fields(const ID3Tag& tag);
// Five to seven fields of an ID3v1 tag.
QList<TagField> fieldsV1(const ID3v1Tag& tag);

}  // namespace ID3Parser
