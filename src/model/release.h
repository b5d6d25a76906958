/*
 * Declares the release record and the track record that places a song on a release. Each one
 * carries its table name, field list, columns and indexed names as static members. Default member
 * values fill a new record: a fresh id, a type of Single, status Planned and the creation time.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "model/record.h"
#include "platform/date.h"

// A single, EP, album or other product.
struct Release {
    static constexpr const char* table = "releases";
    static const FieldList<Release>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<Release>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    CompactText title;
    // The type is free text, so a new release starts as "Single" but any other word may be stored.
    CompactText type = CompactText::literal<"Single">();
    CompactText artist;
    CompactText label;
    CompactText distributor;
    CompactText catalogNumber;
    CompactText upc;
    // The release date may be unset, unlike createdAt, which defaults to the moment of
    // construction.
    OptionalDate releaseDate;
    CompactText status = CompactText::literal<"Planned">();
    CompactText artworkPath;
    CompactText copyrightLine;
    CompactText phonogramLine;
    CompactText notes;
    Date createdAt = Date::now();
};

CADENZO_RECORD_OPERATORS(Release)

// The placing of one song on one release at a disc and track number.
struct ReleaseTrack {
    static constexpr const char* table = "release_tracks";
    static const FieldList<ReleaseTrack>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<ReleaseTrack>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    // Unlike id, these have no initialiser, so a new track refers to no release or song until they
    // are set.
    RecordId releaseId;
    RecordId songId;
    // Both numbers start at 1, which makes a new track the first one on the first disc.
    std::int64_t trackNumber = 1;
    std::int64_t disc = 1;
};

CADENZO_RECORD_OPERATORS(ReleaseTrack)
