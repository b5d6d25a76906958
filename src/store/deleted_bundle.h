#pragma once

#include <QString>
#include <vector>

#include "model/credit.h"
#include "model/file_link.h"
#include "model/release.h"
#include "model/royalty_entry.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "model/sync_deal.h"

// A set of catalogue records handled together: what a deletion keeps for undo, and
// what importers and the sample catalogue hand to the store to insert in one go.
// Every list holds complete copies, so writing them back restores every field.
struct DeletedBundle {
    std::vector<Song> songs;
    std::vector<Credit> credits;
    std::vector<ReleaseTrack> tracks;
    std::vector<SampleClearance> samples;
    std::vector<SyncDeal> syncDeals;
    std::vector<RoyaltyEntry> royalties;
    std::vector<FileLink> files;
    std::vector<Release> releases;
    QString label;  // for messages: “Intro”, 3 songs, release “Night Drive”
};
