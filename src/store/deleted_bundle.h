#pragma once

#include <QString>
#include <tuple>
#include <vector>

#include "model/record_set.h"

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

private:
    // Before the accessors that call it: clang needs the deduced return type known where a
    // call that depends on no template parameter names it.
    static constexpr auto lists() {
        return std::tuple{&DeletedBundle::songs,   &DeletedBundle::credits,   &DeletedBundle::tracks,
                          &DeletedBundle::samples, &DeletedBundle::syncDeals, &DeletedBundle::royalties,
                          &DeletedBundle::files,   &DeletedBundle::releases};
    }

public:
    // The list of one record type, for code that handles every list alike.
    template <class R>
    std::vector<R>& list() {
        return this->*std::get<std::vector<R> DeletedBundle::*>(lists());
    }
    template <class R>
    const std::vector<R>& list() const {
        return this->*std::get<std::vector<R> DeletedBundle::*>(lists());
    }

    bool empty() const {
        bool none = true;
        forEachRecordType([&]<class R>() { none = none && list<R>().empty(); });
        return none;
    }
};
