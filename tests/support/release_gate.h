#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace testsupport {

// Stands for something whose letting go is slow (the last hold on a large catalogue, say), so
// that a test sees whether an owner that waits for a piece of work also waits for what the
// work held to go. The holder's destructor blocks until the gate is opened or a second has
// passed, and only then counts as let go.
class ReleaseGate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        opened_ = true;
        changed_.notify_all();
    }
    bool letGo() const { return letGo_; }

    class Holder {
    public:
        explicit Holder(std::shared_ptr<ReleaseGate> gate) : gate_(std::move(gate)) {}
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder() {
            {
                std::unique_lock lock(gate_->mutex_);
                gate_->changed_.wait_for(lock, std::chrono::seconds(1), [&] { return gate_->opened_; });
            }
            gate_->letGo_ = true;
        }

    private:
        std::shared_ptr<ReleaseGate> gate_;
    };

    // A hold for a piece of work to capture.
    static std::shared_ptr<Holder> holdOn(const std::shared_ptr<ReleaseGate>& gate) {
        return std::make_shared<Holder>(gate);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool opened_ = false;
    std::atomic<bool> letGo_{false};
};

}  // namespace testsupport
