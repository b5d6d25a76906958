// The registration planner over the benchmark catalogue (5 writers, 2 royalty lines and a
// master link each; every tenth master on disk), every song picked, as the Copyright Prep
// screen's plan job runs it: the picked songs taken from a snapshot in catalogue order,
// then planned in the recommended mix. Every song is released and co-written, so each is
// one Standard Application. `applications` is the plan's size.
#include <benchmark/benchmark.h>

#include <QSet>
#include <QTemporaryDir>

#include "registration/registration_planner.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_snapshot.h"

namespace {

void PlanEverySong(benchmark::State& state) {
    QTemporaryDir dir;
    const DeletedBundle bundle = benchdata::makeCatalogue(int(state.range(0)), dir.filePath(QStringLiteral("files")));
    const CatalogSnapshotPtr snapshot = CatalogSnapshot::of(bundle);
    QSet<QString> picked;
    for (const Song& song : snapshot->songs()) picked.insert(song.id);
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

}  // namespace
