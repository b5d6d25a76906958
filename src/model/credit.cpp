/*
 * Describes the Credit record to the storage layer: each field name is paired with its member, and
 * songId is the one column listed as indexed. isWriter tells whether the credit's role matches one
 * of the writer roles exactly.
 */
#include "model/credit.h"

#include <algorithm>

#include "model/vocab.h"

const FieldList<Credit>& Credit::fields() {
    // Built once, on the first call; every later call returns the same list.
    static const FieldList<Credit> list = {
        {"id", &Credit::id},
        {"songId", &Credit::songId},
        {"name", &Credit::name},
        {"role", &Credit::role},
        {"split", &Credit::split},
        {"pro", &Credit::pro},
        {"ipi", &Credit::ipi},
        {"publisher", &Credit::publisher},
        {"publisherIPI", &Credit::publisherIPI},
        {"publisherPRO", &Credit::publisherPRO},
        {"email", &Credit::email},
        {"notes", &Credit::notes},
        {"sortIndex", &Credit::sortIndex},
    };
    return list;
}

const QStringList& Credit::indexed() {
    static const QStringList list = {QStringLiteral("songId")};
    return list;
}

bool Credit::isWriter() const {
    // Compared as stored: no text is made for the role of each credit asked about.
    const QStringList& roles = Vocab::writerRoles();
    // Case and form count: a role differing from a writer role only in case, or in composition, is
    // not a writer.
    return std::any_of(roles.begin(), roles.end(), [this](const QString& writerRole) { return role == writerRole; });
}
