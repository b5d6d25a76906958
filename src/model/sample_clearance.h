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

    QString id = Text::newId();
    QString songId;
    QString sourceTitle;
    QString sourceArtist;
    QString masterOwner;
    QString publishingOwner;
    QString type = QStringLiteral("Master + Composition");
    QString usage;
    QString status = QStringLiteral("Not Requested");
    double fee = 0;
    QString currency = QStringLiteral("USD");
    double royaltyShare = 0;  // percent
    std::optional<Date> dateRequested;
    std::optional<Date> dateCleared;
    QString contact;
    QString notes;

    // Whether no further clearance work is needed (cleared, royalty-free or public domain).
    bool isResolved() const;
};

CADENZO_RECORD_OPERATORS(SampleClearance)
