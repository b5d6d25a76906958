#pragma once

#include <QColor>
#include <QString>

#include "model/file_link.h"
#include "model/royalty_entry.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "model/sync_deal.h"
#include "ui/kit/theme.h"

// The texts and colours the record tabs show for one record, kept apart from the
// painting so that the rules can be read and tested on their own.
namespace RecordLines {

// ---- Sample clearances ----
// The source title ("Untitled source" when empty), with " — " and the artist when set.
QString sampleTitle(const SampleClearance& sample);
// Type and usage, those that are set, joined by " · "; empty when neither is.
QString sampleUse(const SampleClearance& sample);
// "Owners: " and the master and publishing owners that are set, joined by " / "; empty
// when neither is.
QString sampleOwners(const SampleClearance& sample);
// ok when resolved, danger for exactly "Denied", warn otherwise.
QColor sampleStatusColor(const SampleClearance& sample);
// "1,250.00 share"-like line: the percentage followed by " share".
QString sampleShare(const SampleClearance& sample);

// ---- Sync deals ----
QString dealProject(const SyncDeal& deal);   // "Untitled project" when empty
QString dealLicensee(const SyncDeal& deal);  // "Licensee TBD" when empty
// Territory, term and rights joined by " · ".
QString dealTerms(const SyncDeal& deal);
// The song's display title, with " (version)" unless the version is empty or "Original Mix".
QString songWithVersion(const Song& song);

// ---- Royalty lines ----
// Source, " · " and payer (the separator stays when the payer is empty).
QString royaltySource(const RoyaltyEntry& line);
// "Jan 1, 2026 – Jan 31, 2026", with " · 1,500 units" when there are units.
QString royaltyPeriod(const RoyaltyEntry& line);

// ---- File links ----
// The symbol of a link's kind ("doc" for a kind the catalogue does not list).
QString fileKindSymbol(const QString& kind);
// "1 linked file is missing — …" / "2 linked files are missing — …".
QString missingBanner(qsizetype missing);

}  // namespace RecordLines
