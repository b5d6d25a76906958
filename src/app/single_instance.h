#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

// Keeps one copy of the program per data folder: two copies on one catalogue would
// overwrite each other's changes. The first copy holds a lock file in the data folder
// and listens on a local socket named after the folder; a second copy finds the lock
// taken, asks the first over the socket to bring its window forward, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        first,      // this copy holds the catalogue (or no lock can be taken there at all)
        forwarded,  // another copy holds it and was asked to come forward
        elsewhere,  // another copy holds it but did not answer
    };

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome claim();
    // The local socket's path for a data folder (in the user's private runtime folder).
    static QString socketPath(const QString& dataFolder);

signals:
    // Another copy asked this one to bring its window forward.
    void activationRequested();

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};
