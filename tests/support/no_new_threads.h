#pragma once

#include "platform/parallel.h"

namespace testsupport {

// While it lives, the pool has no thread and the system gives it none, as on a machine out of
// threads: work that needs a thread of its own is refused. Made when nothing runs on the pool
// (its threads are ended first); the system gives threads again once it goes.
class NoNewThreads {
public:
    NoNewThreads() {
        Parallel::end();
        Parallel::refuseNewThreads(true);
    }
    ~NoNewThreads() { Parallel::refuseNewThreads(false); }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;
};

}  // namespace testsupport
