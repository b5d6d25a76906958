#pragma once

#include <QString>
#include <cstdint>

#include "model/record.h"

// A writer or other contributor of one song, with share and society details.
struct Credit {
    static constexpr const char* table = "credits";
    static const FieldList<Credit>& fields();
    static const std::vector<Column>& columns() { return RecordFields::columns<Credit>(); }
    static const QStringList& indexed();

    RecordId id = RecordId::generate();
    RecordId songId;
    CompactText name;
    CompactText role = CompactText::literal<"Writer">();
    double split = 0;  // percent of the composition
    CompactText pro = CompactText::literal<"BMI">();
    CompactText ipi;
    CompactText publisher;
    CompactText publisherIPI;
    CompactText publisherPRO;
    CompactText email;
    CompactText notes;
    std::int64_t sortIndex = 0;

    // Whether the role is one of the writer roles (exact comparison).
    bool isWriter() const;
};

CADENZO_RECORD_OPERATORS(Credit)
