#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "audio/reader/core/id3_records.h"
#include "audio/reader/core/tag_key.h"

// Building single ID3v2 frames, deciding which frames carry a tag key, and carrying
// frames between ID3v2.3 and ID3v2.4.
namespace TagWriter {

// The encoding a text is written in: UTF-8 for v2.4; for v2.3 ISO-8859-1 when the text
// fits, else UTF-16 with byte-order mark.
std::uint8_t textEncoding(const QString& text, std::uint8_t major);

ID3Frame textFrame(const QString& id, const QString& value, std::uint8_t major);
// A frame with a description (TXXX), or a language and a description (COMM, USLT).
ID3Frame describedFrame(const QString& id, const QString& desc, const std::optional<QString>& lang,
                        const QString& value, std::uint8_t major);
// A front-cover APIC frame with an empty description, in ISO-8859-1.
ID3Frame pictureFrame(const QByteArray& image, const QString& mime);

// Whether a frame holds the value of a tag key (all date frames for the year, only the
// undescribed comment, every lyrics frame, the TXXX barcode names).
bool frameMatches(const ID3Frame& frame, TagKey key);

// The frame as the target version carries it: nothing (dropped), or one frame.
QList<ID3Frame> convert(const ID3Frame& frame, std::uint8_t toMajor);

}  // namespace TagWriter
