// The registration planner over the benchmark catalogue (5 writers, 2 royalty lines and a
// master link each; every tenth master on disk), every song picked, as the Copyright Prep
// screen's plan job runs it: the picked songs taken from a snapshot in catalogue order,
// then planned in the recommended mix. Every song is released and co-written, so each is
// one Standard Application. `applications` is the plan's size.
//
// - PlanEverySong: a plan made afresh.
// - TickWithEverySongPicked: one song unpicked or picked again, planned with what the last
//   plan left (the memo), as a tick on the screen is.
#include <benchmark/benchmark.h>

#include <QSet>
#include <QTemporaryDir>
#include <memory>

#include "registration/registration_planner.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_snapshot.h"

namespace {

// The benchmark catalogue, its masters on disk while it lives, with every song picked.
struct EverySongPicked {
    QTemporaryDir dir;
    CatalogSnapshotPtr snapshot;
    QSet<QString> picked;

    explicit EverySongPicked(int songs)
        : snapshot(CatalogSnapshot::of(benchdata::makeCatalogue(songs, dir.filePath(QStringLiteral("files"))))) {
        for (const Song& song : snapshot->songs()) picked.insert(song.id);
    }
};

void PlanEverySong(benchmark::State& state) {
    EverySongPicked catalogue(int(state.range(0)));
    const CatalogSnapshotPtr& snapshot = catalogue.snapshot;
    QSet<QString>& picked = catalogue.picked;
    const RegSettings settings;
    size_t applications = 0;
    for (auto _ : state) {
        const RegPlan plan = RegistrationPlanner::plan(picked, RegMode::automatic, *snapshot, settings);
        applications = plan.batches.size();
        benchmark::DoNotOptimize(applications);
    }
    state.counters["applications"] = double(applications);
}
BENCHMARK(PlanEverySong)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void TickWithEverySongPicked(benchmark::State& state) {
    EverySongPicked catalogue(int(state.range(0)));
    const CatalogSnapshotPtr& snapshot = catalogue.snapshot;
    QSet<QString>& picked = catalogue.picked;
    const RegSettings settings;
    auto memo = std::make_shared<RegistrationPlanner::PlanMemo>();
    RegistrationPlanner::plan(picked, RegMode::automatic, *snapshot, settings, nullptr, *memo);
    const QString ticked = snapshot->songs()[1].id;
    size_t applications = 0;
    for (auto _ : state) {
        if (!picked.remove(ticked)) picked.insert(ticked);
        auto next = std::make_shared<RegistrationPlanner::PlanMemo>();
        const RegPlan plan =
            RegistrationPlanner::plan(picked, RegMode::automatic, *snapshot, settings, memo.get(), *next);
        applications = plan.batches.size();
        memo = next;
    }
    state.counters["applications"] = double(applications);
}
BENCHMARK(TickWithEverySongPicked)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
