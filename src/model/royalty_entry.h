/*
 * Declares a royalty line: income from one source and payer for one song over a period, together
 * with its table name and field accessors as static members.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "model/record.h"
#include "platform/date.h"

// One line of royalty income of a song for a period.
struct RoyaltyEntry {
    static constexpr const char* table = "royalties";
    static const FieldList<RoyaltyEntry>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<RoyaltyEntry>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    RecordId songId;
    // New lines default to "Streaming" and "USD". SongIncome::of counts units only for lines whose
    // source is exactly "Streaming".
    CompactText source = CompactText::literal<"Streaming">();
    CompactText payer;
    // Both ends of the period default to now, so a new line covers a zero-length period until it
    // is edited.
    Date periodStart = Date::now();
    Date periodEnd = Date::now();
    double amount = 0;
    CompactText currency = CompactText::literal<"USD">();
    std::int64_t units = 0;
    CompactText statementRef;
    OptionalDate dateReceived;
    CompactText territory;
    CompactText notes;
};

CADENZO_RECORD_OPERATORS(RoyaltyEntry)
