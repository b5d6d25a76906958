#include "store/catalog_snapshot.h"

#include "store/catalog_store.h"

std::shared_ptr<const CatalogSnapshot> CatalogSnapshot::of(const CatalogStore& store) {
    std::shared_ptr<CatalogSnapshot> snap(new CatalogSnapshot);
    snap->songs_ = std::make_shared<const std::vector<Song>>(store.songs());
    snap->credits_ = std::make_shared<const std::vector<Credit>>(store.credits());
    snap->releases_ = std::make_shared<const std::vector<Release>>(store.releases());
    snap->tracks_ = std::make_shared<const std::vector<ReleaseTrack>>(store.tracks());
    snap->samples_ = std::make_shared<const std::vector<SampleClearance>>(store.samples());
    snap->syncDeals_ = std::make_shared<const std::vector<SyncDeal>>(store.syncDeals());
    snap->royalties_ = std::make_shared<const std::vector<RoyaltyEntry>>(store.royalties());
    snap->files_ = std::make_shared<const std::vector<FileLink>>(store.files());
    snap->index_ = std::make_shared<const CatalogIndex>(store.index());
    snap->earnings_ = store.earnings();
    snap->revision_ = store.revision();
    return snap;
}
