#pragma once

#include <QString>
#include <functional>

// How every part of the self-test reports its findings: one call per check with a label,
// whether it passed, and a detail (empty for none). Parts never read anything back and
// never stop on a failed check.
using SelfTestCheck = std::function<void(const QString& label, bool passed, const QString& detail)>;

// The self-test's output and its failure count. Every line goes to the sink at once (the
// program hands it standard output), so a run that dies part-way still shows how far it got.
class CheckReport {
public:
    using Sink = std::function<void(const QString& line)>;

    explicit CheckReport(Sink sink) : sink_(std::move(sink)) {}

    // "PASS" or "FAIL", two spaces, the label, and " — " with the detail when it is not empty.
    static QString line(const QString& label, bool passed, const QString& detail);
    // "ALL TESTS PASSED", or the count followed by " TEST(S) FAILED".
    static QString summary(int failures);
    // The banner printed first.
    static QString banner();

    // Writes the check's line; a failed check counts once, after its line is written.
    void check(const QString& label, bool passed, const QString& detail);
    // A line of its own (the banner, the summary, the speed check's figures).
    void print(const QString& line) const { sink_(line); }
    // The callback handed to the parts; it reports into this object, which must outlive it.
    SelfTestCheck callback();

    int failures() const { return failures_; }
    int passes() const { return passes_; }

private:
    Sink sink_;
    int failures_ = 0;
    int passes_ = 0;
};
