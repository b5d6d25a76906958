#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class AppContext;

// The audio files whose tags this window is writing or restoring right now. Every File &
// Tags tab that shows one of them keeps its write, strip, restore and file-choice controls
// off until the work is done, also a tab built after the work began (the inspector builds
// its tabs anew for every song). One per application context; main thread only.
class FileWrites : public QObject {
    Q_OBJECT

public:
    // The context's registry, made on first use (a child of the context's application state,
    // which lives as long as the context).
    static FileWrites& of(AppContext& app);

    bool busy(const QString& path) const { return running_.value(path) > 0; }
    void begin(const QString& path);
    void end(const QString& path);

signals:
    void changed(const QString& path);

private:
    explicit FileWrites(QObject* parent) : QObject(parent) {}
    QHash<QString, int> running_;
};
