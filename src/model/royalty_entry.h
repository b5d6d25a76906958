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

    QString id = Text::newId();
    QString songId;
    QString source = QStringLiteral("Streaming");
    QString payer;
    Date periodStart = Date::now();
    Date periodEnd = Date::now();
    double amount = 0;
    QString currency = QStringLiteral("USD");
    std::int64_t units = 0;
    QString statementRef;
    std::optional<Date> dateReceived;
    QString territory;
    QString notes;
};

CADENZO_RECORD_OPERATORS(RoyaltyEntry)
