#include "ui/rights/rights_read.h"

void RightsListRead::follow(const StoreChange& change, const std::function<void(const StoreChange&)>& next) {
    if (reading)
        missed.push_back(change);
    else
        next(change);
}

void RightsListRead::caughtUp(const std::function<void(const StoreChange&)>& next) {
    reading = false;
    // What changed since the snapshot, in order; a change that wants every row again
    // starts another read, which takes in the rest.
    for (const StoreChange& change : std::exchange(missed, {})) {
        next(change);
        if (reading) break;
    }
}
