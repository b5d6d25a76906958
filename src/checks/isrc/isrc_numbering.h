#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

#include "checks/isrc/isrc_prefix.h"
#include "store/catalog_reader.h"

namespace CatalogTools {

// Numbers new ISRCs for one run of assignments: the codes in use are gathered once, and
// every code handed out joins them, so one run never gives a code twice. Codes continue
// the highest designation in use for the prefix and year; gaps below it are not filled.
// Codes are formed only from A–Z and 0–9.
class IsrcNumbering {
public:
    struct Assignment {
        std::optional<QString> code;  // display form, CC-XXX-YY-NNNNN
        QString problem;              // why there is no code, when there is none
    };

    // `prefix` as the user typed it; `skipping` adds codes to treat as used (clean form).
    IsrcNumbering(const CatalogReader& catalog, const QString& prefix, const QSet<QString>& skipping = {});

    // Why no code can be given at all (no prefix; one that is not five letters or digits,
    // or whose first two, the country code, are not letters), or empty when the prefix is
    // usable. The typed prefix is quoted cut to a dozen characters.
    const QString& prefixProblem() const { return prefixProblem_; }

    // The next free code of `year`, now counted as used; or why there is none.
    Assignment next(int year);

private:
    QString prefix_;  // cleaned, five characters when usable
    QString prefixProblem_;
    QSet<QString> inUse_;          // clean forms
    QHash<QString, int> nextFor_;  // stem (prefix + two-digit year) → lowest designation to try
};

// The next free code of `year` for the saved prefix in display form, treating the codes of
// `skipping` (clean form) as used; none when the prefix is unusable or the year is used up.
std::optional<QString> nextISRC(int year, const CatalogReader& catalog, const QSet<QString>& skipping = {});

}  // namespace CatalogTools
