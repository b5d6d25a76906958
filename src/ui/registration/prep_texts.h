#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/date.h"
#include "registration/reg_batch.h"
#include "registration/reg_mode.h"
#include "registration/registration_export.h"

class PrepSession;

// The texts the Copyright Prep screen makes from a plan: the check step's subtitle and
// message, an application card's lines, the fee estimate, the filing steps and the
// export's closing notice. Plain functions; the time is always handed in, so the fee
// rule is decided by the caller's clock.
namespace PrepTexts {

// ---- Check for problems ----

// "Nothing to check yet." without applications; else "2 of 5 application(s) need fixes
// before filing." counting the applications that are not ready (also when none).
QString checkSubtitle(const std::vector<RegBatch>& batches);

// The message above the cards: none once the plan holds an application.
std::optional<QString> checkMessage(bool nothingPicked, bool noApplications, RegMode mode);

// While the plan of the picked songs is on its way, said in its place (no verdict, no
// fees): "Picking songs…" while a pick chooses them, else "Planning 100000 songs…".
QString planningNote(const PrepSession& session);
// "Planning 12 songs…", counted in the digits of the pick count beside it.
QString planningNote(qsizetype songs);

// "01", "02", … "10": a position counted from 0, shown from 1 with two digits at least.
QString twoDigits(qsizetype positionFromZero);

// "Night Drive · 3 of max 20 · $65": the label, the works, the kind's limit and its fee at `now`.
QString summaryLine(const RegBatch& batch, const Date& now);

// The card's pill: "Ready", or the problems to fix ("2 to fix"), or "Not ready" for an
// application the planner found no problem in but that still cannot be filed.
struct Readiness {
    QString pill;
    bool ready = false;
    // For "Not ready": what is wrong, shown among the problem lines.
    QString reason;
};
Readiness readiness(const RegBatch& batch);

// "03 · Night Drive" with a track number, else the title.
QString workHeading(const RegWork& work);
// "Deposit file: 03nightdrive.wav", or "Deposit file: no master linked".
QString depositLine(const RegWork& work);
// "Author(s): A, B · music · completed 2025 · published 2025-03-01" (or "?" and " · unpublished").
QString authorsLine(const RegWork& work);

// ---- Fee estimate ----

struct FeeEstimate {
    int totalNow = 0;  // one fee per application, before the new-fee date
    int totalNew = 0;  // the same from the new-fee date on
    int applications = 0;
    int works = 0;
    bool newFeesInEffect = false;  // at the time it was made for

    // What paying today costs.
    int today() const { return newFeesInEffect ? totalNew : totalNow; }
    // The saving note, when paying before the change saves money.
    std::optional<QString> savingNote() const;
};
FeeEstimate feeEstimate(const std::vector<RegBatch>& batches, const Date& now);

// The fee step's subtitle at `now`: when the fees change, or since when the new ones apply.
QString feeSubtitle(const Date& now);
// The footnote under the fee rows at `now`, naming the agency's fee page.
QString feeFootnote(const Date& now);

// ---- Filing ----

// The filing steps for the kinds the plan holds: ten, or eleven with a GRAM application.
QStringList filingSteps(const std::vector<RegBatch>& batches);

// "Rules and fees from www.copyright.gov, checked October 23, 2026"
QString sourcesCaption();

// ---- Export ----

// The notice that ends an export: the folder ready with its deposit copies, or
// incomplete with the first failure, or stopped, or not made at all.
struct ExportOutcome {
    RegistrationExport::Summary summary;
    QString folderError;  // why the dated folder could not be made; empty when it was

    // Shown as an error, which stays until dismissed: no folder, or a folder that lacks
    // something. A stop the user asked for is not one.
    bool isError() const { return !folderError.isEmpty() || (!summary.cancelled && !summary.complete()); }
};
QString exportNotice(const ExportOutcome& outcome);

}  // namespace PrepTexts
