#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

// The one thread pool of the program and the fan-outs over it. Every piece of work
// that spreads over threads goes through these: nothing else starts threads.
//
// The calling thread always takes part in its own work, so a fan-out started from a
// pool thread (a job that scans files, say) never waits for pool threads that are
// all busy waiting themselves: the worst case is that the caller does everything.
namespace Parallel {

// Threads the pool runs at most (the machine's cores).
int poolSize();

struct Options {
    int maxThreads = 0;   // including the caller; 0 means poolSize()
    size_t minChunk = 1;  // smallest number of items handed out at once
};

// Calls body(begin, end) over disjoint ranges covering [0, count), on the pool and the
// calling thread, and returns when every range is done. The first exception thrown by
// a range is rethrown here after the others have finished; ranges not yet started
// are then skipped.
void forRanges(size_t count, const std::function<void(size_t begin, size_t end)>& body, Options options = {});

// The same, item by item.
void forEach(size_t count, const std::function<void(size_t index)>& body, Options options = {});

// Runs `produce(i)` for i in [0, count) on the pool with at most `maxInFlight` items
// produced ahead, and `consume(i)` on the calling thread strictly in index order as
// soon as item i is produced: the consumer sees the same sequence a plain loop gives.
// A stop request ends the run at an item boundary (items already consumed stay
// consumed; nothing after the stop is consumed). An exception from `produce` or
// `consume` ends the run and is rethrown once the items in flight have finished.
// `produce` must keep its result for `consume` itself (in a slot per index, say).
void ordered(size_t count, int maxInFlight, const std::function<void(size_t index)>& produce,
             const std::function<void(size_t index)>& consume, std::stop_token stop = {});

// Starts fire-and-forget work on the pool. The work must not throw, and must use
// nothing that can go away before drain(): work that reads an object's state belongs
// in that object's TaskGroup. Throws ThreadStartError (platform/thread_start_error.h), the
// work not started, when the system gives the pool no thread and it has none (the fan-outs
// above never do: their caller then does the work).
void detach(std::function<void()> work);

// The same for work that must be done, and goes to the pool only to spare the caller the wait
// (letting go of what a screen held, loading what was asked for): when the pool has no thread
// for it, it runs on the calling thread before this returns. Never throws ThreadStartError.
void detachOrRunHere(std::function<void()> work);

// The same for work only worth doing on the side (handing freed memory back to the system):
// false, the work dropped unrun (what it held let go of here), when the pool has no thread for
// it. Never throws ThreadStartError.
bool tryDetach(std::function<void()> work);

// Starts fire-and-forget work that waits on the system rather than computing (the last close
// of a replaced file, whose blocks some file systems free while the closing thread waits for the
// disk), on a few threads of its own, so that it never holds a thread the pool's work could use.
// The same rules as detach().
void detachWaiting(std::function<void()> work);
// As detachOrRunHere(), on the threads of detachWaiting().
void detachWaitingOrRunHere(std::function<void()> work);

// Work an object starts on the pool and must see finished before it goes: its owner
// stops the group (every piece sees its stop token turn) and waits for the pieces
// still running, at the latest in the group's destructor. Work started after the
// stop is dropped unrun. Owned and used by one thread.
class TaskGroup {
public:
    TaskGroup();
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // Starts `work` on the pool with the group's stop token. The work must not throw.
    // Throws ThreadStartError as Parallel::detach() does, the work then not counted.
    void detach(std::function<void(std::stop_token)> work);
    // The same without the throw: false, the work dropped unrun (what it held let go of here)
    // and not counted, when the pool has no thread for it.
    bool tryDetach(std::function<void(std::stop_token)> work);
    // Asks every piece to end soon and refuses new ones.
    void requestStop();
    // Blocks until no piece of the group runs or waits to run.
    void wait();
    // Both: what an owner does before it goes.
    void stopAndWait();
    bool stopRequested() const;

private:
    struct State;
    // Starts `work` counted; false, with the system's reason in `cause`, when it has no thread.
    bool start(std::function<void(std::stop_token)> work, QString& cause);
    std::shared_ptr<State> state_;
};

// Blocks until the pool, and the threads of detachWaiting(), have nothing left to run. The
// threads stay, idle, for later work.
void drain();

// Drains, then ends every thread of the pool and of detachWaiting() and joins it: once it
// returns, no pool thread runs any more, not even the last steps of its exit. The program
// calls it before main returns, once every owner has stopped its work, so that nothing of the
// pool still runs while the statics go. Work started later starts threads again. Not to be
// called from a pool thread.
void end();

// The pool's threads (those of detachWaiting() included) started and not yet joined.
int threadsAlive();

// For tests: while on, the system gives the pools no new thread, as one out of threads does
// (work goes to the threads they have, or is refused when they have none). The program never
// turns it on.
void refuseNewThreads(bool on);

// Ends the pool when it goes. A main declares one right after its application object: by then
// every object declared after it has gone and stopped its work, and what is still on the pool
// (work let go of, a late flush) ends, and the threads with it, before the application object
// and the statics go.
class DrainAtEnd {
public:
    DrainAtEnd() = default;
    ~DrainAtEnd() { end(); }
    DrainAtEnd(const DrainAtEnd&) = delete;
    DrainAtEnd& operator=(const DrainAtEnd&) = delete;
};

}  // namespace Parallel
