#pragma once

#include <QStringList>

// The fixed pick lists the editors offer. Records keep the chosen text as plain
// text, so values outside a list stay valid; the lists only decide what is offered
// and in which order. Membership tests compare texts exactly.
namespace Vocab {

const QStringList& versions();
const QStringList& advisories();
const QStringList& statuses();
const QStringList& genres();
const QStringList& moods();
const QStringList& writerRoles();
const QStringList& otherRoles();
const QStringList& pros();
const QStringList& releaseTypes();
const QStringList& releaseStatuses();
const QStringList& sampleTypes();
const QStringList& sampleStatuses();
const QStringList& mediaTypes();
const QStringList& syncStages();
const QStringList& rightsCovered();
const QStringList& royaltySources();
const QStringList& currencies();
const QStringList& fileKinds();

// writerRoles() followed by otherRoles(), built anew on each call.
QStringList allRoles();

}  // namespace Vocab
