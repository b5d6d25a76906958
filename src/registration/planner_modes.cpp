// Planning for one chosen mode on top of the fixed rules.
#include "registration/planner_modes.h"

#include <QSet>

#include "model/text.h"

namespace RegistrationPlanner {

namespace {

// Canonical ids of the songs in a skip list.
QSet<QString> idsOf(const std::vector<RegSkip>& skipped) {
    QSet<QString> ids;
    for (const RegSkip& s : skipped) ids.insert(Text::canonical(s.song.id));
    return ids;
}

}  // namespace

RegPlan onlyKindsOf(RegMode mode, RegPlan planned) {
    RegPlan result;
    std::vector<RegSkip> skipped = std::move(planned.skipped);
    QSet<QString> skippedIds = idsOf(skipped);
    QSet<QString> keptSongs;  // canonical ids of songs on kept applications
    for (RegBatch& batch : planned.batches) {
        if (RegModes::takes(mode, batch.kind)) {
            for (const RegWork& w : batch.works) keptSongs.insert(Text::canonical(w.song.id));
            result.batches.push_back(std::move(batch));
            continue;
        }
        for (const RegWork& w : batch.works) {
            const QString id = Text::canonical(w.song.id);
            if (skippedIds.contains(id) || keptSongs.contains(id)) continue;
            skippedIds.insert(id);
            skipped.push_back({w.song, RegModes::whyNot(mode, batch.kind)});
        }
    }
    QSet<QString> seen;
    for (RegSkip& skip : skipped) {
        const QString id = Text::canonical(skip.song.id);
        if (keptSongs.contains(id) || seen.contains(id)) continue;
        seen.insert(id);
        result.skipped.push_back(std::move(skip));
    }
    return result;
}

}  // namespace RegistrationPlanner
