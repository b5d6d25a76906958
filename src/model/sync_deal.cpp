/*
 * Lists the sync deal fields under their stored names and marks songId in indexed(); both lists
 * are function-local statics built on the first call and returned by reference after.
 */
#include "model/sync_deal.h"

// One entry per member of SyncDeal, in declaration order, each name matching its member.
const FieldList<SyncDeal>& SyncDeal::fields() {
    static const FieldList<SyncDeal> list = {
        {"id", &SyncDeal::id},
        {"songId", &SyncDeal::songId},
        {"licensee", &SyncDeal::licensee},
        {"project", &SyncDeal::project},
        {"mediaType", &SyncDeal::mediaType},
        {"usage", &SyncDeal::usage},
        {"territory", &SyncDeal::territory},
        {"term", &SyncDeal::term},
        {"fee", &SyncDeal::fee},
        {"currency", &SyncDeal::currency},
        {"mfn", &SyncDeal::mfn},
        {"exclusive", &SyncDeal::exclusive},
        {"rights", &SyncDeal::rights},
        {"stage", &SyncDeal::stage},
        {"contact", &SyncDeal::contact},
        {"datePitched", &SyncDeal::datePitched},
        {"dateLicensed", &SyncDeal::dateLicensed},
        {"datePaid", &SyncDeal::datePaid},
        {"notes", &SyncDeal::notes},
        {"updatedAt", &SyncDeal::updatedAt},
    };
    return list;
}

const QStringList& SyncDeal::indexed() {
    // The same single name as the sample clearance list.
    static const QStringList list = {QStringLiteral("songId")};
    return list;
}
