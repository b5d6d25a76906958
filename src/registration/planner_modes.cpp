// Planning for one chosen mode on top of the fixed rules.
#include <QSet>

#include "model/text.h"
#include "registration/registration_planner.h"

namespace RegistrationPlanner {

namespace {

// Canonical ids of the songs in a skip list.
QSet<QString> idsOf(const std::vector<RegSkip>& skipped) {
    QSet<QString> ids;
    for (const RegSkip& s : skipped) ids.insert(Text::canonical(s.song.id));
    return ids;
}

// Every plannable song on its own Standard Application, in the order picked.
RegPlan standardOnly(const std::vector<Song>& songs, RegPlan planned, const CatalogReader& catalog,
                     const RegSettings& settings) {
    RegPlan result;
    result.skipped = std::move(planned.skipped);
    const QSet<QString> skippedIds = idsOf(result.skipped);
    for (const Song& song : songs) {
        if (skippedIds.contains(Text::canonical(song.id))) continue;
        RegBatch batch;
        batch.kind = RegKind::standardApp;
        batch.label = song.displayTitle();
        RegWork w = work(song, RegKind::standardApp, catalog, settings);
        w.publicationDate = isPublished(song) ? publicationDate(song, catalog) : std::nullopt;
        const bool undated = song.status == QStringLiteral("Released") && !w.publicationDate;
        batch.works.push_back(std::move(w));
        if (undated)
            batch.problems.append(
                QStringLiteral("Released but there is no release date (the first publication date is required)."));
        if (settings.scope == RegScope::both)
            batch.notes.append(
                QStringLiteral("One application can cover the recording and the music when the same "
                               "claimant owns both (choose “Sound Recording” as the type of work)."));
        finish(batch, RegKind::standardApp);
        result.batches.push_back(std::move(batch));
    }
    return result;
}

// Only the applications of the mode's kinds; every song they leave out is reported
// once, with the reason of the first dropped application that held it.
RegPlan filtered(RegMode mode, RegPlan planned) {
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

}  // namespace

RegPlan plan(const std::vector<Song>& songs, RegMode mode, const CatalogReader& catalog, const RegSettings& settings) {
    RegPlan planned = plan(songs, catalog, settings);
    switch (mode) {
        case RegMode::automatic:
            return planned;
        case RegMode::standard:
            return standardOnly(songs, std::move(planned), catalog, settings);
        case RegMode::single:
        case RegMode::gruw:
        case RegMode::gram:
            return filtered(mode, std::move(planned));
    }
    return planned;
}

}  // namespace RegistrationPlanner
