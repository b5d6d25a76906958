#pragma once

#include <QString>
#include <QStringList>
#include <map>

// What a random run reached, for its report: the windows and sheets it acted in, the buttons,
// menu items and tabs it pressed, the jobs the program started, and how many of its gestures
// went in while a job's work still ran (by what they were) or while a plan waited to be made. A run's course depends on
// its seed and the program's timing, so this is said, not asserted. Main thread.
class RandomCoverage {
public:
    void actedIn(const QString& window) { ++windows_[window]; }
    void pressed(const QString& control) { ++pressed_[control]; }
    void started(const QString& jobTitle) { ++jobs_[jobTitle]; }
    // A gesture about to be sent: `whileWork` when a job's work was running, `whilePlanHeld`
    // when a plan waited to be made; `kind` says what it was ("Stop", "section switch", …),
    // or is empty for any other.
    void gesture(bool whileWork, bool whilePlanHeld, const QString& kind);
    // One line each for the windows, the controls pressed, the jobs and the gestures that went
    // in while jobs ran: "windows: BatchEditSheet 12, SettingsDialog 4".
    QStringList lines() const;

private:
    std::map<QString, int> windows_;
    std::map<QString, int> pressed_;
    std::map<QString, int> jobs_;
    std::map<QString, int> whileWorkKinds_;
    int gestures_ = 0;
    int whileWork_ = 0;
    int whilePlanHeld_ = 0;
};
