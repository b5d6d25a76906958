#pragma once

// The threads the system lists for this process, by name. A joined thread has ended for the C
// library (its join returned) a little before the kernel takes it off /proc/self/task, so
// whether threads are gone is waited for, not read once: the kernel sends no notice of it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// How many threads of this process the system lists under a name that `matches`.
inline int threadsListed(const std::function<bool(const QByteArray&)>& matches) {
    int listed = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && matches(comm.readAll().trimmed())) ++listed;
    }
    return listed;
}

// The same once joined threads are off the list: 0, or the count still listed after
// `patience`, which only a thread that never ended keeps there.
inline int threadsListedOnceJoinedGo(const std::function<bool(const QByteArray&)>& matches,
                                     std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int listed = threadsListed(matches);
        if (listed == 0 || std::chrono::steady_clock::now() >= deadline) return listed;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testsupport
