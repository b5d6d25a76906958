#pragma once

#include <QString>
#include <functional>
#include <stop_token>

// What every long operation of the domain takes: a stop token and a progress callback.
// Operations check `stopped()` at their natural boundaries (a file, a row) and report
// how far they are as a fraction from 0 to 1. Both may be empty; the progress callback
// may be called from any thread the operation uses.
struct Work {
    std::stop_token stop;
    std::function<void(double fraction)> progress;

    bool stopped() const { return stop.stop_requested(); }
    void report(double fraction) const {
        if (progress) progress(fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction));
    }
    // The progress of `done` items out of `total`.
    void report(size_t done, size_t total) const { report(total == 0 ? 1.0 : double(done) / double(total)); }
};
