/*
 * These tests check ArtworkView's pixel buckets, cache keys and loading against a ThumbnailCache
 * that each test installs as the shared cache. Cache keys are the pixel size, a bar, then the
 * path. PoolHold occupies every thread of the parallel pool, so a test can see the placeholder
 * before any background decode can start. cover() writes a solid 400×400 PNG into a fresh temp dir
 * for the views to load.
 */
#include "ui/kit/artwork_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/parallel.h"
#include "support/kit_fixture.h"
#include "support/temp_env.h"
#include "ui/kit/thumbnail_cache.h"

namespace {

class ArtworkViewTest : public KitTest {
protected:
    // The shared cache is installed only after the kit fixture is set up.
    void SetUp() override {
        KitTest::SetUp();
        ThumbnailCache::setShared(&cache_);
    }
    // The shared pointer is cleared before the fixture destroys cache_, so it never outlives the
    // member it points to.
    void TearDown() override {
        ThumbnailCache::setShared(nullptr);
        KitTest::TearDown();
    }
    ThumbnailCache cache_;
};

// Keeps every thread of the pool busy until released: work started meanwhile waits.
class PoolHold {
public:
    // One blocking task is detached per pool thread. The constructor returns only once all of them
    // have counted themselves in, so no pool thread is free afterwards.
    PoolHold() : state_(std::make_shared<State>()) {
        const int threads = Parallel::poolSize();
        for (int i = 0; i < threads; ++i)
            Parallel::detach([state = state_] {
                std::unique_lock lock(state->mutex);
                ++state->holding;
                state->changed.notify_all();
                // The predicate wait guards against spurious wake-ups and sees release even if it
                // came first.
                state->changed.wait(lock, [&] { return state->released; });
            });
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->holding == threads; });
    }
    // Leaving the scope frees the pool, because the destructor releases it.
    ~PoolHold() { release(); }
    // The flag is set under the mutex so no waiting task can miss it between checking and
    // sleeping.
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int holding = 0;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};

// A failed save is reported, but the path is still returned.
QString cover() {
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 120));
    const QString path = testsupport::makeTempDir(QStringLiteral("cover")) + QStringLiteral("/cover.png");
    EXPECT_TRUE(image.save(path));
    return path;
}

// Each case fits twice size × zoom rounded up to a power of two. For example, 26 gives 52, which
// rounds up to 64, and 120 at 2.0 gives 480, which rounds up to 512. The size hint is the rounded
// logical size times the zoom.
TEST_F(ArtworkViewTest, PixelSizeFollowsSizeAndZoom) {
    const struct {
        double size, zoom;
        int px;
    } cases[] = {{44, 1.0, 128}, {44, 2.0, 256}, {120, 1.0, 256}, {120, 2.0, 512}, {44, 1.5, 256}, {26, 1.0, 64}};
    for (const auto& c : cases) {
        ui().setZoom(c.zoom);
        ArtworkView view(QStringLiteral("/a.png"), QStringLiteral("s"), c.size);
        EXPECT_EQ(view.pixelSize(), c.px) << c.size << " at " << c.zoom;
        EXPECT_EQ(view.sizeHint(), QSize(int(std::lround(c.size * c.zoom)), int(std::lround(c.size * c.zoom))));
    }
}

// An empty path still yields a key, "128|", with nothing after the bar, and nothing is added to
// the cache.
TEST_F(ArtworkViewTest, EmptyPathShowsThePlaceholderWithoutReading) {
    ArtworkView view(QString(), QStringLiteral("seed"));
    view.show();
    EXPECT_EQ(view.loadedKey(), QStringLiteral("128|"));
    EXPECT_TRUE(view.shownImage().isNull());
    EXPECT_EQ(cache_.totalCost(), 0);
}

// The key stays empty until the decode finishes. A zoom change updates currentKey at once, but the
// larger image arrives only once the cache is idle.
TEST_F(ArtworkViewTest, LoadsInTheBackgroundAndFollowsTheZoom) {
    const QString path = cover();
    ArtworkView view(path, QStringLiteral("seed"));
    {
        PoolHold hold;  // the decode waits until the placeholder has been seen
        view.show();
        EXPECT_TRUE(view.shownImage().isNull());  // the placeholder until the image is there
        EXPECT_EQ(view.loadedKey(), QString());
    }
    ASSERT_TRUE(cache_.waitForIdle());
    EXPECT_EQ(view.loadedKey(), QStringLiteral("128|") + path);
    EXPECT_EQ(view.shownImage().size(), QSize(128, 128));

    ui().setZoom(1.5);  // 2 × 66 = 132: the 256 bucket
    EXPECT_EQ(view.currentKey(), QStringLiteral("256|") + path);
    ASSERT_TRUE(cache_.waitForIdle());
    EXPECT_EQ(view.shownImage().size(), QSize(256, 256));
}

// An image already in the cache appears from construction, without show(). A missing file still
// records its key as loaded, but the image stays null.
TEST_F(ArtworkViewTest, CachedImageShowsAtOnceAndMissingFileKeepsThePlaceholder) {
    const QString path = cover();
    cache_.request(path, 128);
    ASSERT_TRUE(cache_.waitForIdle());
    ArtworkView view(path, QStringLiteral("seed"));
    EXPECT_FALSE(view.shownImage().isNull());  // before it was ever shown

    const QString missing = testsupport::tempRoot() + QStringLiteral("/gone.png");
    ArtworkView lost(missing, QStringLiteral("seed"));
    lost.show();
    ASSERT_TRUE(cache_.waitForIdle());
    EXPECT_EQ(lost.loadedKey(), QStringLiteral("128|") + missing);
    EXPECT_TRUE(lost.shownImage().isNull());
}

}  // namespace
