#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "app/core/job_runner.h"

// Peak outlines of audio files, computed once per path in the background and kept for
// the rest of the run (an empty outline marks a file that gave none, so it is not read
// again). A path whose file does not exist is asked again at the next request. Main
// thread only.
class WaveformCache : public QObject {
    Q_OBJECT

public:
    static constexpr int bucketCount = 160;

    explicit WaveformCache(QObject* parent = nullptr);

    // The instance the views use: the one installed with setShared(), else one created
    // on first use and owned by the application.
    static WaveformCache& shared();
    static void setShared(WaveformCache* cache);

    // The finished outline of `path` (possibly empty), or none: then, when the file
    // exists and nothing is loading it yet, its outline is computed and peaksReady()
    // follows. An empty path gives none and starts nothing.
    std::optional<std::vector<float>> peaks(const QString& path);
    bool isLoading(const QString& path) const { return loading_.contains(path); }
    // Waits (processing events) until nothing is loading; for tests and shut-down.
    bool waitForIdle(int timeoutMs = 30000);
    // Cancels the outlines being computed and waits until their work has returned.
    void stopWork() { jobs_.stopAll(); }

signals:
    void peaksReady(const QString& path);

private:
    void load(const QString& path);

    QHash<QString, std::vector<float>> peaks_;
    QSet<QString> loading_;
    JobRunner jobs_;
};
