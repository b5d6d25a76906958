// Leaving and re-entering every section gives back what the screens held: after the first
// tour of the eight sections (caches filled, the catalogue's derived data made once), two
// more tours leave the heap in use where it was.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "program_window_fixture.h"
#include "song_bundles.h"
#include "store/catalog_store.h"
#include "store/deleted_bundle.h"
#include "store/sample_data.h"

namespace {

size_t heapInUse() { return mallinfo2().uordblks; }

class SectionMemoryTest : public ProgramWindowTest {
protected:
    void beforeWindow() override {
        // The sample catalogue (releases, deals, royalties) and a few thousand more songs.
        store().bundles().insert(SampleData::build());
        store().bundles().insert(songsWithWriters(3000, true));
    }
    // Until the screen is laid out and painted, its jobs have ended and the screen left
    // before it is deleted.
    void settle() {
        QElapsedTimer waited;
        waited.start();
        do {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window().repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while (!app().jobs().jobs().empty() && waited.elapsed() < 10'000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void tour() {
        for (AppSection section : kAllAppSections) {
            app().state().setSection(section);
            settle();
        }
        app().state().setSection(AppSection::library);
        settle();
    }
};

TEST_F(SectionMemoryTest, ThreeToursOfTheSectionsLeaveTheHeapWhereTheFirstLeftIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory on purpose";
#else
    tour();
    const size_t afterFirst = heapInUse();
    tour();
    tour();
    const size_t afterThird = heapInUse();
    const double grown = double(afterThird) - double(afterFirst);
    RecordProperty("heapAfterFirstTour", std::to_string(afterFirst));
    RecordProperty("heapAfterThirdTour", std::to_string(afterThird));
    // Two percent of the heap (caches that settle, allocator bookkeeping) and one
    // megabyte; one screen kept alive per visit would be far more.
    EXPECT_LT(grown, 0.02 * double(afterFirst) + 1'000'000)
        << "after the first tour " << afterFirst << " bytes, after the third " << afterThird;
#endif
}

}  // namespace
