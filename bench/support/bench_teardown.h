#pragma once

#include <functional>
#include <utility>
#include <vector>

// Work run once the benchmarks are done, while the application object still exists:
// the windows and stores a benchmark keeps for all its runs are let go there. (Kept as
// statics they would be destroyed after the application, which crashes at exit.)
namespace benchsupport {

inline std::vector<std::function<void()>>& endWork() {
    static std::vector<std::function<void()>> work;
    return work;
}

// `work` runs at the end, the latest registered first.
inline void atEnd(std::function<void()> work) { endWork().push_back(std::move(work)); }

inline void runEndWork() {
    std::vector<std::function<void()>> work = std::move(endWork());
    for (auto it = work.rbegin(); it != work.rend(); ++it) (*it)();
}

}  // namespace benchsupport
