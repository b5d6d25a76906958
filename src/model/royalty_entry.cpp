/*
 * Builds once, on the first call, the field table of a royalty line. Each stored name is paired
 * with its member in declaration order, and songId is the only name listed as indexed.
 */
#include "model/royalty_entry.h"

const FieldList<RoyaltyEntry>& RoyaltyEntry::fields() {
    static const FieldList<RoyaltyEntry> list = {
        {"id", &RoyaltyEntry::id},
        {"songId", &RoyaltyEntry::songId},
        {"source", &RoyaltyEntry::source},
        {"payer", &RoyaltyEntry::payer},
        {"periodStart", &RoyaltyEntry::periodStart},
        {"periodEnd", &RoyaltyEntry::periodEnd},
        {"amount", &RoyaltyEntry::amount},
        {"currency", &RoyaltyEntry::currency},
        {"units", &RoyaltyEntry::units},
        {"statementRef", &RoyaltyEntry::statementRef},
        {"dateReceived", &RoyaltyEntry::dateReceived},
        {"territory", &RoyaltyEntry::territory},
        {"notes", &RoyaltyEntry::notes},
    };
    return list;
}

const QStringList& RoyaltyEntry::indexed() {
    // A static list, built once and returned by reference.
    static const QStringList list = {QStringLiteral("songId")};
    return list;
}
