#include "app/core/heap_trimmer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds quiet, std::function<void()> trim, QObject* parent)
    : QObject(parent), trim_(std::move(trim)) {
    timer_.setSingleShot(true);
    timer_.setInterval(quiet);
    connect(&timer_, &QTimer::timeout, this, &HeapTrimmer::run);
}

void HeapTrimmer::trimAfter(QObject* object) {
    if (!object) return;
    // The trimmer is the context: a trimmer that goes first takes the connection with it.
    connect(object, &QObject::destroyed, this, [this] { timer_.start(); });
}

bool HeapTrimmer::trimNow() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

void HeapTrimmer::run() {
    if (trim_)
        trim_();
    else
        trimNow();
    emit trimmed();
}
