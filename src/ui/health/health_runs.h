#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "app/core/job_runner.h"
#include "checks/audio/audio_check_run.h"
#include "checks/guide/health_auto_fix.h"
#include "model/song.h"

class AppContext;

// What an audio check found besides the masters it read: songs with no master linked, and
// songs whose linked master is not on disk.
struct UnreadMasters {
    int unlinked = 0;
    int offDisk = 0;
};

// The long runs the health and tools screens start: the audio check over the masters, and
// the automatic fixes (ISRC assignment among them). They outlive the screens that start
// them: one object per application (made on first use, owned by its job runner) keeps
// their progress, so a screen built anew after the user came back shows the running check
// and can still stop it, and keeps every start button disabled while one runs.
//
// Files are read in jobs; results are stored on the main thread while the run holds the
// checks' run token, so no two of these runs, nor a batch of the checks, work at once.
class HealthRuns : public QObject {
    Q_OBJECT

public:
    // The application's runs.
    static HealthRuns& of(AppContext& app);

    struct Progress {
        size_t done = 0;   // songs handed on so far
        size_t total = 0;  // songs to check
        QString label;     // the song read now (the next one to hand on), "Done" at the end
    };

    // ---- Audio check ----
    bool checking() const { return check_ != nullptr; }
    const Progress& progress() const { return progress_; }
    // Checks the masters of `songs` in a job; a notice when another run holds the token.
    void startCheck(const std::vector<Song>& songs, CatalogTools::AudioCheckOptions options);
    // Asks the running check to stop after the song being stored.
    void stopCheck();
    bool stopping() const;
    // The check's options as the user last set them on the tools screen, kept while the
    // program runs: a screen built anew shows them. Loudness and only-missing start on.
    const CatalogTools::AudioCheckOptions& chosenOptions() const { return chosen_; }
    void setChosenOptions(CatalogTools::AudioCheckOptions options) { chosen_ = options; }

    // ---- Automatic fixes ----
    bool fixing() const { return fixing_; }
    // Plans the fix over `songs` in a job, asks, then saves (see HealthGuide).
    void runFix(HealthAutoFix fix, const std::vector<Song>& songs);

    // Whether any run is under way (start buttons are disabled meanwhile).
    bool busy() const { return checking() || fixing_; }

    // "3 of 12: Night Drive": the song position counted from 1, never past the total.
    static QString progressLabel(const Progress& progress);
    using Unread = UnreadMasters;
    // "Checked 3 masters · 1 song(s) have no master linked · 2 song(s) have no master file
    // on disk." Each part only when its number is 1 or more.
    static QString checkMessage(int checked, Unread unread = {});

signals:
    // A run started or ended.
    void busyChanged();
    // The check's progress moved (at most ten times a second, and once at its end).
    void progressChanged();
    // The audio check ended (after its closing notice).
    void checkFinished();

private:
    explicit HealthRuns(AppContext& app, QObject* parent);
    struct Check;

    void noteProgress(size_t done, size_t total, const QString& label);
    void finishCheck();

    AppContext& app_;
    std::shared_ptr<Check> check_;
    Progress progress_;
    CatalogTools::AudioCheckOptions chosen_{.loudness = true, .onlyMissing = true};
    QTimer throttle_;
    bool fixing_ = false;
};
