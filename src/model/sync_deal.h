/*
 * Declares the sync deal record: its table name, its field and column lists, and members with the
 * defaults a new deal starts from.
 */
#pragma once

#include <QString>
#include <optional>

#include "model/record.h"
#include "platform/date.h"

// One licensing deal that places a song in a production, moving through the sync stages.
struct SyncDeal {
    static constexpr const char* table = "sync_deals";
    static const FieldList<SyncDeal>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<SyncDeal>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    RecordId songId;
    CompactText licensee;
    CompactText project;
    CompactText mediaType = CompactText::literal<"TV">();
    CompactText usage;
    CompactText territory = CompactText::literal<"Worldwide">();
    CompactText term = CompactText::literal<"Perpetuity">();
    double fee = 0;
    CompactText currency = CompactText::literal<"USD">();
    bool mfn = false;
    bool exclusive = false;
    CompactText rights = CompactText::literal<"Master + Sync">();
    // Starts at "Pitched", the first of Vocab::syncStages().
    CompactText stage = CompactText::literal<"Pitched">();
    CompactText contact;
    // Set to the moment of creation, unlike the licensed and paid dates, which stay empty until
    // filled.
    OptionalDate datePitched = Date::now();
    OptionalDate dateLicensed;
    OptionalDate datePaid;
    CompactText notes;
    // Not optional, unlike the dates above; defaults to the creation time.
    Date updatedAt = Date::now();
};

CADENZO_RECORD_OPERATORS(SyncDeal)
