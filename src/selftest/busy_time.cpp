#include "selftest/busy_time.h"

#include <glib.h>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace BusyTime {

void Book::waitBegins(double now) {
    if (awake_) {
        busy_ += now - lastWake_;
        awake_ = false;
    }
    if (!first_) first_ = now - start_;
}

void Book::waitEnds(double now) {
    lastWake_ = now;
    awake_ = true;
}

Result Book::finish(double now) const {
    const double busy = busy_ + (awake_ ? now - lastWake_ : 0.0);
    return {busy * 1000.0, first_.value_or(now - start_) * 1000.0};
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void pump(double seconds) {
    if (!(seconds > 0)) return;
    // A nested loop never runs the deletes its caller's level asked for (Qt keeps them for
    // the loop they were asked in), so screens a change left would live on through every
    // pump. The program's own loop runs them at once: so does this one, before and after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(std::llround(seconds * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The book of the window being measured, and glib's own poll call, while a measurement
// lasts. Only the main thread touches them.
Book* openBook = nullptr;
GPollFunc glibPoll = nullptr;
QThread* measuredThread = nullptr;

// glib's poll call with the measurement around it. A poll with a zero timeout only looks
// for ready events without waiting (the loop has work queued), so it is not a wait.
gint measuredPoll(GPollFD* fds, guint count, gint timeout) {
    Book* book = QThread::currentThread() == measuredThread ? openBook : nullptr;
    const bool waits = book && timeout != 0;
    if (waits) book->waitBegins(now());
    const gint ready = glibPoll(fds, count, timeout);
    if (waits) book->waitEnds(now());
    return ready;
}

QString dispatcherName() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher ? QString::fromLatin1(dispatcher->metaObject()->className()) : QString();
}

double threadCpuSeconds() {
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
}

// Installs the measuring poll call for the lifetime of one window.
class PollWrapper {
public:
    explicit PollWrapper(Book& book) : context_(g_main_context_default()) {
        glibPoll = g_main_context_get_poll_func(context_);
        measuredThread = QThread::currentThread();
        openBook = &book;
        g_main_context_set_poll_func(context_, measuredPoll);
    }
    ~PollWrapper() {
        g_main_context_set_poll_func(context_, glibPoll);
        openBook = nullptr;
    }
    PollWrapper(const PollWrapper&) = delete;
    PollWrapper& operator=(const PollWrapper&) = delete;

private:
    GMainContext* context_;
};

}  // namespace

bool fromEventLoopWaits() { return dispatcherName().contains(QLatin1String("Glib")); }

QString fallbackNote() {
    if (fromEventLoopWaits()) return {};
    return QStringLiteral("busy time is the main thread's processor time: the event loop (") + dispatcherName() +
           QStringLiteral(") is not glib's, whose waits it would measure");
}

Result measure(double windowSeconds, const std::function<void()>& change, const std::function<void()>& settle) {
    const auto run = [&] {
        change();
        if (settle) settle();
        pump(windowSeconds);
    };
    if (!fromEventLoopWaits()) {
        const double start = now();
        const double cpu = threadCpuSeconds();
        run();
        return {(threadCpuSeconds() - cpu) * 1000.0, (now() - start) * 1000.0};
    }
    Book book(now());
    {
        PollWrapper wrapper(book);
        run();
    }
    return book.finish(now());
}

}  // namespace BusyTime
