#include "platform/handed_step.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace HandedStep {

namespace {

// What the two threads share of one step.
struct HandedStepState {
    enum class Phase { waiting, running, ran, dropped };
    std::mutex mutex;
    std::condition_variable_any changed;
    Phase phase = Phase::waiting;

    // Notified under the lock: the waiter may leave, and the last hold on this state go, as
    // soon as it sees the phase, which then cannot be before the notice is out.
    void set(Phase next) {
        std::lock_guard lock(mutex);
        phase = next;
        changed.notify_all();
    }
};

// Goes with the step handed over: when the step is destroyed unrun (dropped by the other
// side), the waiting thread hears of it.
struct HandedStepDropNotice {
    explicit HandedStepDropNotice(std::shared_ptr<HandedStepState> s) : state(std::move(s)) {}
    HandedStepDropNotice(const HandedStepDropNotice&) = delete;
    HandedStepDropNotice& operator=(const HandedStepDropNotice&) = delete;
    std::shared_ptr<HandedStepState> state;
    ~HandedStepDropNotice() {
        std::lock_guard lock(state->mutex);
        if (state->phase != HandedStepState::Phase::waiting) return;
        state->phase = HandedStepState::Phase::dropped;
        state->changed.notify_all();
    }
};

}  // namespace

bool runAndWait(const Post& post, std::function<void()> step, const std::stop_token& stop) {
    auto state = std::make_shared<HandedStepState>();
    auto notice = std::make_shared<HandedStepDropNotice>(state);
    post([state, notice, step = std::move(step)] {
        {
            std::lock_guard lock(state->mutex);
            if (state->phase != HandedStepState::Phase::waiting) return;  // given up on
            state->phase = HandedStepState::Phase::running;
        }
        step();
        state->set(HandedStepState::Phase::ran);
    });
    notice.reset();  // only the handed step keeps it now
    std::unique_lock lock(state->mutex);
    using Phase = HandedStepState::Phase;
    state->changed.wait(lock, stop, [&] { return state->phase == Phase::ran || state->phase == Phase::dropped; });
    if (state->phase == Phase::waiting) {
        state->phase = Phase::dropped;  // stopped before it began: it never will
        return false;
    }
    // Stopped while it runs: it finishes first.
    state->changed.wait(lock, [&] { return state->phase != Phase::running; });
    return state->phase == Phase::ran;
}

}  // namespace HandedStep
