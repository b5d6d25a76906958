#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <vector>

#include "model/credit.h"
#include "model/file_link.h"
#include "model/release.h"
#include "model/royalty_entry.h"
#include "model/sample_clearance.h"
#include "model/song.h"
#include "model/sync_deal.h"

// The derived lookups of a whole catalogue, built in one call from its record arrays
// and never changed afterwards. Children are grouped by the id they carry, whether
// or not that song or release exists; a key is present only when some record has it.
//
// Keys are ids in their canonical form (Text::canonical); the accessors below take
// care of that, and answer an empty list, set or zero for a missing key.
struct CatalogIndex {
    QHash<QString, qsizetype> songPos;
    QHash<QString, qsizetype> releasePos;
    QHash<QString, QList<Credit>> credits;  // by sortIndex
    QHash<QString, QList<SampleClearance>> samples;
    QHash<QString, QList<SyncDeal>> syncDeals;
    QHash<QString, QList<RoyaltyEntry>> royalties;  // periodEnd, newest first
    QHash<QString, QList<FileLink>> files;
    QHash<QString, QList<ReleaseTrack>> tracksByRelease;  // by disc, then track number
    QHash<QString, QSet<QString>> releaseIDsBySong;
    QHash<QString, qsizetype> isrcOwners;  // cleaned ISRC → number of songs

    CatalogIndex() = default;
    CatalogIndex(const std::vector<Song>& songs, const std::vector<Credit>& credits,
                 const std::vector<Release>& releases, const std::vector<ReleaseTrack>& tracks,
                 const std::vector<SampleClearance>& samples, const std::vector<SyncDeal>& syncDeals,
                 const std::vector<RoyaltyEntry>& royalties, const std::vector<FileLink>& files);

    std::optional<qsizetype> songPosition(const QString& songId) const;
    std::optional<qsizetype> releasePosition(const QString& releaseId) const;
    QList<Credit> creditsOf(const QString& songId) const { return credits.value(Text::canonical(songId)); }
    QList<SampleClearance> samplesOf(const QString& songId) const { return samples.value(Text::canonical(songId)); }
    QList<SyncDeal> syncDealsOf(const QString& songId) const { return syncDeals.value(Text::canonical(songId)); }
    QList<RoyaltyEntry> royaltiesOf(const QString& songId) const { return royalties.value(Text::canonical(songId)); }
    QList<FileLink> filesOf(const QString& songId) const { return files.value(Text::canonical(songId)); }
    QList<ReleaseTrack> tracksOf(const QString& releaseId) const {
        return tracksByRelease.value(Text::canonical(releaseId));
    }
    QSet<QString> releaseIDsOf(const QString& songId) const { return releaseIDsBySong.value(Text::canonical(songId)); }
    // Number of songs carrying this ISRC (compared in its cleaned form).
    qsizetype isrcCount(const QString& isrc) const;
};
