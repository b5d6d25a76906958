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

    QString id = Text::newId();
    QString songId;
    QString licensee;
    QString project;
    QString mediaType = QStringLiteral("TV");
    QString usage;
    QString territory = QStringLiteral("Worldwide");
    QString term = QStringLiteral("Perpetuity");
    double fee = 0;
    QString currency = QStringLiteral("USD");
    bool mfn = false;
    bool exclusive = false;
    QString rights = QStringLiteral("Master + Sync");
    QString stage = QStringLiteral("Pitched");
    QString contact;
    std::optional<Date> datePitched = Date::now();
    std::optional<Date> dateLicensed;
    std::optional<Date> datePaid;
    QString notes;
    Date updatedAt = Date::now();
};

CADENZO_RECORD_OPERATORS(SyncDeal)
