#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

// Keeps one copy of the program per data folder: two copies on one catalogue would
// overwrite each other's changes. The first copy holds a lock file in the data folder
// and listens on a local socket named after the folder; a second copy finds the lock
// taken, asks the first over the socket to bring its window forward, and ends once the
// first answers that it did.
//
// A copy that is ending still holds the lock until its catalogue is closed, but answers no
// more (stopAnswering(), as its end begins): a start that gets no answer waits for the lock
// to go, asking again now and then (a copy busy for a moment answers late), and then starts
// as the first. Only a copy that neither answers nor lets go for kEndingWaitMs is left as it is.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        first,      // this copy holds the catalogue (or no lock can be taken there at all)
        forwarded,  // another copy holds it and brought its window forward
        elsewhere,  // another copy holds it but neither answered nor ended
    };
    // How long a start waits for a copy that holds the lock without answering: far longer than
    // a copy takes to end, its last work stopped, on a busy machine.
    static constexpr int kEndingWaitMs = 20'000;

    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks while it waits for a copy that is ending (see above).
    Outcome claim();
    // Answers no other copy from now on: the program is ending, and a window brought forward
    // now would go with it. The lock stays until this object goes.
    void stopAnswering();
    // The local socket's path for a data folder (in the user's private runtime folder).
    static QString socketPath(const QString& dataFolder);

signals:
    // Another copy asked this one to bring its window forward; it is told so once this returns.
    void activationRequested();

private:
    // Whether the copy holding the lock answered that its window came forward.
    bool askToComeForward() const;
    // Tries for the lock until `ms` have passed; whether this copy holds it.
    bool waitForLock(int ms);
    void listen();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    // A child, so that it answers from whichever thread this object lives in.
    QLocalServer server_;
    bool answering_ = true;
};
