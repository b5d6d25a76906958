/*
 * Lists the sample clearance fields by stored name, marks songId in indexed(), and decides when a
 * clearance needs no more work.
 */
#include "model/sample_clearance.h"

// Built once on the first call, in the header's member order, and the same list is returned after.
const FieldList<SampleClearance>& SampleClearance::fields() {
    static const FieldList<SampleClearance> list = {
        {"id", &SampleClearance::id},
        {"songId", &SampleClearance::songId},
        {"sourceTitle", &SampleClearance::sourceTitle},
        {"sourceArtist", &SampleClearance::sourceArtist},
        {"masterOwner", &SampleClearance::masterOwner},
        {"publishingOwner", &SampleClearance::publishingOwner},
        {"type", &SampleClearance::type},
        {"usage", &SampleClearance::usage},
        {"status", &SampleClearance::status},
        {"fee", &SampleClearance::fee},
        {"currency", &SampleClearance::currency},
        {"royaltyShare", &SampleClearance::royaltyShare},
        {"dateRequested", &SampleClearance::dateRequested},
        {"dateCleared", &SampleClearance::dateCleared},
        {"contact", &SampleClearance::contact},
        {"notes", &SampleClearance::notes},
    };
    return list;
}

// Only songId, one of the names in fields().
const QStringList& SampleClearance::indexed() {
    static const QStringList list = {QStringLiteral("songId")};
    return list;
}

// Exact, case-sensitive matches: the defaults "Not Requested" and "Master + Composition" give
// false, and so does "cleared" in lower case.
bool SampleClearance::isResolved() const {
    return status == u"Cleared" || status == u"Royalty-Free" || type == u"Public Domain" ||
           type == u"Royalty-Free Library";
}
