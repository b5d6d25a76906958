#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/song.h"
#include "platform/date.h"
#include "registration/reg_kind.h"

// One work (one song) inside an application.
struct RegWork {
    Song song;                            // copy of the song the work stands for
    QString title;                        // the song's display title
    std::optional<std::int64_t> track;    // track number on the album; GRAM works only
    QStringList authors;                  // author names for the application
    QString contribution;                 // wording of the authors' contribution
    QString yearCompleted;                // decimal year, or empty when no date is known
    std::optional<Date> publicationDate;  // none for unpublished works
    std::optional<QString> file;          // path of the master for the deposit copy
    QString depositName;                  // file name of the deposit copy; empty until finished
    QStringList notes;                    // hints shown under the work

    friend bool operator==(const RegWork& a, const RegWork& b);
};

// One application: its kind, its name, its works in filing order, the problems that
// stop it from being filed and advice for the whole application. Copies share their
// works until one is changed, so a plan can take an application over from the last one
// without copying it.
struct RegBatch {
    RegKind kind = RegKind::standardApp;
    QString label;
    QList<RegWork> works;
    QStringList problems;
    QStringList notes;

    // Kind id + "|" + label + "|" + id of the first work's song (empty without works).
    QString id() const;
    // No problems and a number of works within the kind's minimum and limit.
    bool ready() const;

    friend bool operator==(const RegBatch& a, const RegBatch& b);
};

// A song the plan leaves out, with the reason.
struct RegSkip {
    Song song;
    QString reason;

    friend bool operator==(const RegSkip& a, const RegSkip& b);
};

// What planning gives: the applications in filing order and the songs left out.
struct RegPlan {
    std::vector<RegBatch> batches;
    std::vector<RegSkip> skipped;

    friend bool operator==(const RegPlan& a, const RegPlan& b);
};
