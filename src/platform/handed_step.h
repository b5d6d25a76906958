#pragma once

#include <functional>
#include <stop_token>

// A step that work on one thread hands to another (the main thread, which owns the catalogue)
// and waits for, so that the steps of one piece of work take their turns one after the other
// and never pile up in the other thread's queue, where they would run back to back as one long
// turn.
namespace HandedStep {

// How a step is handed over: `post` runs what it is given on the other thread, or drops it
// (destroys it unrun: the other side has gone).
using Post = std::function<void(std::function<void()>)>;

// Hands `step` over through `post` and blocks until it has run; true then. False when it
// was dropped, or `stop` was asked for before it began: it then never runs, so the caller
// may go on with what the step would have touched. A step under way when `stop` comes is
// waited for.
bool runAndWait(const Post& post, std::function<void()> step, const std::stop_token& stop);

}  // namespace HandedStep
