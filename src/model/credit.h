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

    QString id = Text::newId();
    QString songId;
    QString name;
    QString role = QStringLiteral("Writer");
    double split = 0;  // percent of the composition
    QString pro = QStringLiteral("BMI");
    QString ipi;
    QString publisher;
    QString publisherIPI;
    QString publisherPRO;
    QString email;
    QString notes;
    std::int64_t sortIndex = 0;

    // Whether the role is one of the writer roles (exact comparison).
    bool isWriter() const;
};

CADENZO_RECORD_OPERATORS(Credit)
