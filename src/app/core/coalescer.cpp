/*
 * A zero-interval single-shot timer runs the stored work once per event-loop turn; request() arms
 * it only while idle, and flush() runs waiting work at once.
 */
#include "app/core/coalescer.h"

Coalescer::Coalescer(std::function<void()> work, QObject* parent) : QObject(parent), work_(std::move(work)) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { work_(); });
}

void Coalescer::request() {
    if (!timer_.isActive()) timer_.start();
}

void Coalescer::flush() {
    if (!timer_.isActive()) return;
    timer_.stop();
    work_();
}
