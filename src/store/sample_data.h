#pragma once

#include "platform/date.h"
#include "store/deleted_bundle.h"

// A complete example catalogue of one artist on one label (songs at every stage,
// writers with splits, releases, samples, sync deals, a year and a half of royalty
// lines, master file links), built in memory as one bundle labelled "sample data".
// Every record gets a fresh id, so each build is a new, independent catalogue.
namespace SampleData {

DeletedBundle build();
// The same, with "now" given (dates that depend on the current month follow it).
DeletedBundle build(const Date& now);

}  // namespace SampleData
