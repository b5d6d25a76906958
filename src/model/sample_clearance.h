#pragma once

#include <QString>
#include <optional>

#include "model/record.h"
#include "platform/date.h"

// A sample, loop or interpolation used by a song, and how far its clearance has got.
struct SampleClearance {
    static constexpr const char* table = "samples";
    static const FieldList<SampleClearance>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<SampleClearance>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    RecordId songId;
    CompactText sourceTitle;
    CompactText sourceArtist;
    CompactText masterOwner;
    CompactText publishingOwner;
    CompactText type = CompactText::literal<"Master + Composition">();
    CompactText usage;
    CompactText status = CompactText::literal<"Not Requested">();
    double fee = 0;
    CompactText currency = CompactText::literal<"USD">();
    double royaltyShare = 0;  // percent
    OptionalDate dateRequested;
    OptionalDate dateCleared;
    CompactText contact;
    CompactText notes;

    // Whether no further clearance work is needed (cleared, royalty-free or public domain).
    bool isResolved() const;
};

CADENZO_RECORD_OPERATORS(SampleClearance)
