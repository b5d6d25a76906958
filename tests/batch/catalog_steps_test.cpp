// The catalogue's part of a batch run: its steps, and the catalogue's journal they write to.
#include "batch/catalog_steps.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <chrono>
#include <functional>

#include "batch_fixture.h"
#include "store/journal_files.h"

namespace {

using CatalogStepsTest = batchtest::BatchTest;

// A run's commits add to the end of the journal rather than write over the frames an earlier run
// left there (the system may have dropped their pages from memory by then, and a write over part
// of such a page waits for the disk): its first step cuts the journal back to nothing.
TEST_F(CatalogStepsTest, TheFirstStepCutsBackTheJournalAnEarlierRunLeft) {
    // An earlier run's commits, copied into the file but left in the journal, as a run leaves them.
    store->leaveCheckpointsFor(std::chrono::minutes(1));
    for (int i = 0; i < 200; ++i) addSong(QStringLiteral("Earlier %1").arg(i));
    CatalogStore::checkpointJournal(store->dbPath());
    const QString journal = JournalFiles::of(store->dbPath()).value(0);
    const qint64 left = QFileInfo(journal).size();
    ASSERT_GT(left, 100'000) << "the earlier run's commits are in the journal";

    // The main thread is this one: the steps run as they are handed over.
    CatalogSteps steps(*store, [](std::function<void()> step) { step(); }, {}, {});
    const auto oneSong = [&](const QString& title) {
        return steps.untilMade(
            [&] {
                addSong(title);
                return CatalogSteps::Changed::done;
            },
            {});
    };
    ASSERT_TRUE(oneSong(QStringLiteral("First step")));
    EXPECT_EQ(QFileInfo(journal).size(), 0) << "the journal is cut back after the first step";
    ASSERT_TRUE(oneSong(QStringLiteral("Second step")));
    const qint64 afterSecond = QFileInfo(journal).size();
    EXPECT_GT(afterSecond, 0);
    EXPECT_LT(afterSecond, left) << "the next commit starts the journal afresh";
    EXPECT_EQ(store->songs().size(), 202);
}

}  // namespace
