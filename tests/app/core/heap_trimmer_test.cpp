// The heap trimmer: it trims once after the objects it waits for are really gone, and the
// trim gives the pages of freed memory that lies below memory still in use back.
#include "app/core/heap_trimmer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "support/run_alone.h"

namespace {

using namespace std::chrono_literals;

TEST(HeapTrimmer, TrimsOnceAfterTheLastDeferredDeleteOfABurst) {
    int trims = 0;
    HeapTrimmer trimmer(30ms, [&] { ++trims; });
    QSignalSpy trimmed(&trimmer, &HeapTrimmer::trimmed);
    auto* first = new QObject;
    auto* second = new QObject;
    trimmer.trimAfter(first);
    trimmer.trimAfter(second);
    first->deleteLater();
    second->deleteLater();
    EXPECT_FALSE(trimmer.pending());  // nothing before the objects are really deleted
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(trimmer.pending());
    ASSERT_TRUE(trimmed.wait(30000));
    EXPECT_EQ(trims, 1);
    QTest::qWait(60);
    EXPECT_EQ(trims, 1);  // the burst is trimmed once
}

TEST(HeapTrimmer, TheUsersInputMovesAWaitingTrimAfterIt) {
    int trims = 0;
    HeapTrimmer trimmer(10s, [&] { ++trims; });
    auto* gone = new QObject;
    trimmer.trimAfter(gone);
    delete gone;
    ASSERT_TRUE(trimmer.pending());
    QTest::qWait(200);
    const auto before = trimmer.untilTrim();
    QObject target;
    QEvent key(QEvent::KeyPress);  // only its kind counts
    QCoreApplication::sendEvent(&target, &key);
    EXPECT_GT(trimmer.untilTrim(), before);  // the quiet time starts again
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&target, &other);
    EXPECT_EQ(trims, 0);
}

TEST(HeapTrimmer, NoTrimForAnObjectThatLivesOnAndNoneAfterTheTrimmerGoes) {
    int trims = 0;
    QObject lives;
    auto trimmer = std::make_unique<HeapTrimmer>(10ms, [&] { ++trims; });
    trimmer->trimAfter(&lives);
    auto* later = new QObject;
    trimmer->trimAfter(later);
    trimmer.reset();
    delete later;  // its connection went with the trimmer
    QTest::qWait(30);
    EXPECT_EQ(trims, 0);
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// What a screen holds: many blocks, each followed on the heap by a small one that outlives
// it (what the rest of the program keeps), so nothing freed lies at the heap's top.
struct Holder : QObject {
    std::vector<std::unique_ptr<char[]>> blocks;
};

// Set in the run of the test program that holds only the test below.
constexpr char kHeapOfItsOwn[] = "CADENZO_TEST_HEAP_OF_ITS_OWN";

TEST(HeapTrimmer, TheTrimGivesBackFreedPagesBelowMemoryStillInUse) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the sanitizer's allocator has no trim";
#else
    // On a heap of its own: the holes the tests before it leave take the small blocks that
    // are to lie between the large ones, and free() alone then gives the large ones back
    // from the heap's top.
    if (!qEnvironmentVariableIsSet(kHeapOfItsOwn)) {
        EXPECT_TRUE(testsupport::passesAlone(
            QStringLiteral("HeapTrimmer.TheTrimGivesBackFreedPagesBelowMemoryStillInUse"), kHeapOfItsOwn));
        return;
    }
    constexpr size_t block = 64 * 1024, count = 1024;  // 64 MiB in blocks below the mmap threshold
    std::vector<std::unique_ptr<char[]>> kept;
    auto* holder = new Holder;
    for (size_t i = 0; i < count; ++i) {
        holder->blocks.emplace_back(new char[block]);
        std::fill_n(holder->blocks.back().get(), block, char(i));
        kept.emplace_back(new char[64]);
    }
    const qint64 held = residentBytes();
    HeapTrimmer trimmer(1ms);
    QSignalSpy trimmed(&trimmer, &HeapTrimmer::trimmed);
    trimmer.trimAfter(holder);
    holder->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 freedUntrimmed = residentBytes();
    ASSERT_TRUE(trimmed.wait(30000));
    const qint64 trimmedBytes = residentBytes();
    // free() alone keeps nearly all of it; the trim returns nearly all of it.
    EXPECT_GT(freedUntrimmed, held - qint64(block * count) / 4);
    EXPECT_LT(trimmedBytes, held - qint64(block * count) * 3 / 4);
#endif
}

}  // namespace
