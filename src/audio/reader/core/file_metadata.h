#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "audio/reader/core/audio_container.h"
#include "audio/reader/core/file_layout.h"
#include "audio/reader/core/id3_records.h"
#include "audio/reader/core/metadata_parts.h"
#include "audio/reader/core/tag_field.h"
#include "audio/reader/core/tag_key.h"
#include "audio/reader/core/tech_info.h"

using TextPair = std::pair<QString, QString>;

// Everything the reader learns from one audio file. A new record has only `url` and
// `container` set; the container's reader fills the rest and never fails as a whole.
struct FileMetadata {
    QString url;  // the path of the file that was read
    AudioContainer container = AudioContainer::other;
    TechInfo tech;
    // Every tag value of every tag block, in the order the readers produce them.
    QList<TagField> fields;
    QList<Picture> pictures;
    QList<ChunkInfo> chunks;
    std::optional<ID3Tag> id3;
    std::optional<ID3v1Tag> id3v1;
    QList<TextPair> riffInfo;  // (INFO id, text)
    std::optional<BextInfo> bext;
    std::optional<QString> ixml;
    QString vorbisVendor;
    QList<TextPair> vorbis;    // (name as stored, value)
    QList<TextPair> aiffText;  // (chunk id, text)
    bool hasAPE = false;
    QStringList warnings;
    // Why tags must not be written to this file; absent when writing is allowed.
    std::optional<QString> writeBlock;
    // The chunk or block walk the reader made, which the writer rebuilds the file from.
    FileLayout layout;

    FileMetadata() = default;
    FileMetadata(QString path, AudioContainer kind) : url(std::move(path)), container(kind) {}

    bool canWrite() const { return !writeBlock.has_value(); }

    // Sets the write block unless one is already set: the first reason found is the one kept.
    void blockWriting(const QString& reason) {
        if (!writeBlock) writeBlock = reason;
    }

    // The current value of a common field, from the first tag block (by a fixed ranking of
    // sources) that holds it non-empty; empty when none does.
    QString value(TagKey key) const;
    // ID3 custom-text frames and Vorbis comments without a common meaning.
    QList<TagField> customFields() const;
    // Keys (in TagKeys::allCases order) that have a value.
    QList<TagKey> filled() const;
    // Keys the user could still fill; none for read-only containers (M4A, other).
    QList<TagKey> availableEmpty() const;
};
