#pragma once

#include <QString>
#include <QStringList>
#include <map>

// What a random run reached, for its report: the windows and sheets it acted in, the buttons,
// menu items and tabs it pressed, the jobs the program started, and how many of its gestures
// went in while a held job ran (its work waiting at the gate or under way), by job and by
// what they were, and how many of its clicks on the main window then went to the dimmed
// window rather than to the controls beneath. A run's course depends on its seed and the
// program's timing, so the windows, controls and jobs reached are said, not asserted. Main
// thread.
class RandomCoverage {
public:
    void actedIn(const QString& window) { ++windows_[window]; }
    void pressed(const QString& control) { ++pressed_[control]; }
    void started(const QString& jobTitle) { ++jobs_[jobTitle]; }
    // A gesture about to be sent: `jobs` names the held jobs under way ("batch", "plan"),
    // `workHeld` says whether work waited at the gate, `kind` what the gesture was ("Stop",
    // "section switch", …), or is empty for any other.
    void gesture(const QStringList& jobs, bool workHeld, const QString& kind);
    // A click on the main window while a held job ran; `dimmed` when the window was dimmed
    // there (an import, a scan or a backup under way), which takes the click.
    void clickWhileJobsRan(bool dimmed) {
        ++clicksWhileJobs_;
        if (dimmed) ++clicksDimmed_;
    }
    // The share of the gestures that went in while a held job ran, from 0 to 1.
    double shareWhileJobsRan() const { return gestures_ == 0 ? 0 : double(whileJobs_) / double(gestures_); }
    // One line each for the windows, the controls pressed, the jobs and the gestures that went
    // in while jobs ran: "windows: BatchEditSheet 12, SettingsDialog 4".
    QStringList lines() const;

private:
    std::map<QString, int> windows_;
    std::map<QString, int> pressed_;
    std::map<QString, int> jobs_;
    std::map<QString, int> whileJob_;       // by the job
    std::map<QString, int> whileJobKinds_;  // by the gesture
    int gestures_ = 0;
    int whileJobs_ = 0;
    int whileHeld_ = 0;
    int clicksWhileJobs_ = 0;
    int clicksDimmed_ = 0;
};
