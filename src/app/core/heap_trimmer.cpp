#include "app/core/heap_trimmer.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds quiet, std::function<void()> trim, QObject* parent)
    : QObject(parent), trim_(std::move(trim)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);  // a coarse timer's remaining time can run backwards
    timer_.setInterval(quiet);
    connect(&timer_, &QTimer::timeout, this, &HeapTrimmer::start);
}

HeapTrimmer::~HeapTrimmer() {
    if (watching_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    work_.stopAndWait();
}

void HeapTrimmer::trimAfter(QObject* object) {
    if (!object) return;
    // The trimmer is the context: a trimmer that goes first takes the connection with it.
    connect(object, &QObject::destroyed, this, &HeapTrimmer::wait);
}

void HeapTrimmer::wait() {
    timer_.start();
    if (!watching_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        watching_ = true;
    }
}

bool HeapTrimmer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (timer_.isActive()) timer_.start();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool HeapTrimmer::trimNow() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

void HeapTrimmer::start() {
    if (watching_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    watching_ = false;
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    std::function<void()> trim = trim_ ? trim_ : [] { trimNow(); };
    // The group's wait in the destructor keeps this object alive until the trim has
    // posted its end; a posted call not run when it goes is dropped.
    const bool started = work_.tryDetach([this, post = calls_.poster(), trim = std::move(trim)](std::stop_token) {
        trim();
        post([this] { finish(); });
    });
    // Only a saving: without a thread to be had, the memory stays with the program until the
    // next trim.
    if (!started) running_ = false;
}

void HeapTrimmer::finish() {
    running_ = false;
    emit trimmed();
    if (std::exchange(again_, false)) wait();
}
