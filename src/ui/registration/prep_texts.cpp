#include "ui/registration/prep_texts.h"

#include <QFileInfo>
#include <algorithm>
#include <set>

#include "model/fmt.h"
#include "registration/reg_kind.h"
#include "registration/registration_links.h"
#include "ui/registration/prep_session.h"

namespace PrepTexts {

namespace {

// This separator is shared by the summary, work heading and authors lines.
const QString kDot = QStringLiteral(" · ");

}  // namespace

QString checkSubtitle(const std::vector<RegBatch>& batches) {
    // An empty plan gets its own line instead of a count of zero applications.
    if (batches.empty()) return QStringLiteral("Nothing to check yet.");
    // Only applications that are not ready are counted. The verb agrees with that count: one gives
    // "needs", and any other count, zero included, gives "need".
    const auto unready = std::count_if(batches.begin(), batches.end(), [](const RegBatch& b) { return !b.ready(); });
    return Fmt::countOf(unready, qsizetype(batches.size()), QStringLiteral("application"),
                        QStringLiteral("applications")) +
           (unready == 1 ? QStringLiteral(" needs") : QStringLiteral(" need")) +
           QStringLiteral(" fixes before filing.");
}

std::optional<QString> checkMessage(bool nothingPicked, bool noApplications, RegMode mode) {
    // Having nothing picked outranks every other message, even when applications exist.
    if (nothingPicked) return QStringLiteral("Pick at least one song in step 2.");
    if (!noApplications) return std::nullopt;
    // Modes are compared by id. Automatic names no single application, so the message reads "any
    // application".
    const QString target = RegModes::id(mode) == RegModes::id(RegMode::automatic)
                               ? QStringLiteral("any application")
                               : QStringLiteral("the ") + RegModes::id(mode) + QStringLiteral(" application");
    return QStringLiteral("None of the picked songs fit ") + target + QStringLiteral(" yet. See “Not included” below.");
}

QString planningNote(const PrepSession& session) {
    // While songs are being picked their number is not yet known, so no count is shown.
    if (session.picking()) return QStringLiteral("Picking songs…");
    return planningNote(session.pickedInCatalogue());
}

QString planningNote(qsizetype songs) {
    return QStringLiteral("Planning ") + Fmt::count(songs, QStringLiteral("song…"), QStringLiteral("songs…"));
}

QString twoDigits(qsizetype positionFromZero) {
    // A zero-based position is shown one-based and padded to two digits: 0 gives "01" and 11 gives
    // "12". Since the width is a minimum, 99 gives "100".
    return QStringLiteral("%1").arg(positionFromZero + 1, 2, 10, QLatin1Char('0'));
}

QString summaryLine(const RegBatch& batch, const Date& now) {
    // The fee shown is the one in effect on `now`, while the limit depends only on the kind.
    return batch.label + kDot + QString::number(batch.works.size()) + QStringLiteral(" of max ") +
           QString::number(RegKinds::limit(batch.kind)) + kDot + RegKinds::dollars(RegKinds::fee(batch.kind, now));
}

Readiness readiness(const RegBatch& batch) {
    // ready() is tested first, so a ready batch shows "Ready" whatever its problems list holds.
    if (batch.ready()) return {QStringLiteral("Ready"), true, {}};
    if (!batch.problems.isEmpty())
        return {QString::number(batch.problems.size()) + QStringLiteral(" to fix"), false, {}};
    // The planner names no problem, yet the number of works is outside the kind's range.
    const qsizetype works = qsizetype(batch.works.size());
    const int limit = RegKinds::limit(batch.kind);
    // Example: a kind with a limit of 10 holding 12 works gives "Holds 12 works; at most 10 fit
    // one application." At or below the limit, the batch must be short of works, so the minimum is
    // named.
    const QString reason =
        works > limit ? QStringLiteral("Holds ") + QString::number(works) + QStringLiteral(" works; at most ") +
                            QString::number(limit) + QStringLiteral(" fit one application.")
                      : QStringLiteral("Needs at least ") + QString::number(RegKinds::minimum(batch.kind)) +
                            QStringLiteral(" works.");
    return {QStringLiteral("Not ready"), false, reason};
}

QString workHeading(const RegWork& work) {
    if (!work.track) return work.title;
    // The track number is padded to two digits, so track 3 gives "03 · " before the title.
    return QStringLiteral("%1").arg(*work.track, 2, 10, QLatin1Char('0')) + kDot + work.title;
}

QString depositLine(const RegWork& work) {
    return QStringLiteral("Deposit file: ") +
           (work.depositName.isEmpty() ? QStringLiteral("no master linked") : work.depositName);
}

QString authorsLine(const RegWork& work) {
    QString line = (work.authors.size() == 1 ? QStringLiteral("Author: ") : QStringLiteral("Authors: ")) +
                   work.authors.join(QStringLiteral(", ")) + kDot + work.contribution +
                   QStringLiteral(" · completed ") +
                   (work.yearCompleted.isEmpty() ? QStringLiteral("?") : work.yearCompleted);
    // A work with a publication date ends with that day; any other work ends with "unpublished".
    if (work.publicationDate) return line + QStringLiteral(" · published ") + Fmt::day(work.publicationDate);
    return line + QStringLiteral(" · unpublished");
}

std::optional<QString> FeeEstimate::savingNote() const {
    // A note appears only while the old fees apply and the new total is higher; equal totals give
    // none.
    if (newFeesInEffect || totalNow >= totalNew) return std::nullopt;
    // Example: totals of 130 now and 195 new give "saves $65".
    return QStringLiteral("Filing (and paying) before ") + RegKinds::newFeeDayLong() + QStringLiteral(" saves $") +
           QString::number(totalNew - totalNow) +
           QStringLiteral(" on this plan. The fee is the one in effect on the day the Office receives your payment.");
}

FeeEstimate feeEstimate(const std::vector<RegBatch>& batches, const Date& now) {
    FeeEstimate estimate;
    for (const RegBatch& batch : batches) {
        // Both totals use the fixed old and new schedules rather than fee(kind, now), so the
        // saving can be compared on any day.
        estimate.totalNow += RegKinds::feeNow(batch.kind);
        estimate.totalNew += RegKinds::feeNew(batch.kind);
        estimate.works += int(batch.works.size());
    }
    estimate.applications = int(batches.size());
    estimate.newFeesInEffect = RegKinds::newFeesApply(now);
    return estimate;
}

QString feeSubtitle(const Date& now) {
    if (RegKinds::newFeesApply(now))
        return QStringLiteral("New fees in effect since ") + RegKinds::newFeeDayLong() + u'.';
    return QStringLiteral("Fees change on ") + RegKinds::newFeeDayLong() +
           QStringLiteral(" (expected, after the 120-day review).");
}

QString feeFootnote(const Date& now) {
    return QStringLiteral("Fees today: ") + RegistrationLinks::hostName() +
           QStringLiteral("/about/fees.html. New fees: the schedule the Office sent to Congress on July 14, 2026, ") +
           (RegKinds::newFeesApply(now) ? QStringLiteral("in effect since ") + RegKinds::newFeeDayShort() + u'.'
                                        : QStringLiteral("expected ") + RegKinds::newFeeDayShort() +
                                              QStringLiteral(", after the 120-day review."));
}

QStringList filingSteps(const std::vector<RegBatch>& batches) {
    // The kinds the plan holds, then their raw values in plain text order.
    std::set<RegKind> held;
    for (const RegBatch& batch : batches) held.insert(batch.kind);
    std::set<QString> kinds;
    // The names are ordered by the text of their ids, not by the enum's order.
    for (const RegKind kind : held) kinds.insert(RegKinds::id(kind));
    QString second = QStringLiteral("Start the application named on each batch: ");
    // With no applications, the generic choices are named instead.
    if (kinds.empty()) {
        second += QStringLiteral("Single, Standard or “Register a Group of Works”.");
    } else {
        QStringList names;
        // Each id came from a kind, so it is mapped back to that kind to read the filing system's
        // name.
        for (const QString& id : kinds) names.append(RegKinds::ecoName(*RegKinds::fromId(id)));
        second += names.join(QStringLiteral("; "));
    }
    QStringList steps = {
        QStringLiteral("Sign in (or create a free account) at ") + RegistrationLinks::ecoHostName() + u'.',
        second,
        QStringLiteral("Type of work: “Sound Recording” when the master is covered (it can include the music when you "
                       "own both); “Work of the Performing Arts” for songs only."),
        QStringLiteral("Titles: type each title from the Title List CSV, in order (GRAM: with its track number). Save "
                       "after each one."),
        QStringLiteral("Publication: GRAM, Single and Standard for released songs need the first publication date and "
                       "country; GRUW has none."),
        QStringLiteral("Authors and claimant: from the worksheet. For GRUW every author must also be a claimant."),
        QStringLiteral(
            "Limitation of claim: exclude samples, licensed beats and earlier registered versions (the notes "
            "list them)."),
        QStringLiteral("Pay (card, bank or deposit account) and write down the case number."),
        QStringLiteral("Upload Deposit: send each file from the exported folder, one at a time — no ZIP files."),
        QStringLiteral(
            "Type the case number into each song (Publishing & ©). When the certificate comes, enter the SR / "
            "PA number and effective date."),
    };
    // With a GRAM kind in the plan, its note is inserted at index 5, after the publication step
    // and before the authors step, making eleven steps instead of ten.
    if (kinds.count(RegKinds::id(RegKind::gramPA)) || kinds.count(RegKinds::id(RegKind::gramSR)))
        steps.insert(5, QStringLiteral("GRAM: a track released earlier as an identical single goes in the Note to "
                                       "Copyright Office with its title and first publication date (MM/DD/YYYY)."));
    return steps;
}

QString sourcesCaption() {
    return QStringLiteral("Rules and fees from ") + RegistrationLinks::hostName() +
           QStringLiteral(", checked October 23, 2026");
}

QString exportNotice(const ExportOutcome& outcome) {
    // A folder error replaces the whole notice.
    if (!outcome.folderError.isEmpty()) return outcome.folderError;
    const RegistrationExport::Summary& summary = outcome.summary;
    if (summary.cancelled) {
        // An export stopped before its folder was made has nothing to point at.
        if (summary.folder.isEmpty()) return QStringLiteral("Export stopped. Nothing was exported.");
        return QStringLiteral("Export stopped. The deposit copies made so far are in “") +
               QFileInfo(summary.folder).fileName() + QStringLiteral("”; its checklist says it is not complete.");
    }
    QString text = (outcome.isError() ? QStringLiteral("Copyright Prep folder incomplete: ")
                                      : QStringLiteral("Copyright Prep folder ready: ")) +
                   Fmt::count(summary.deposits, QStringLiteral("deposit file"), QStringLiteral("deposit files"));
    // The converted and failed parts appear only when nonzero: 2 converted and none failed adds
    // just ", 2 converted".
    if (summary.converted >= 1)
        text += QStringLiteral(", ") + QString::number(summary.converted) + QStringLiteral(" converted");
    if (!summary.failed.isEmpty())
        text += QStringLiteral(", ") + QString::number(summary.failed.size()) + QStringLiteral(" failed");
    text += u'.';
    if (!outcome.isError()) return text;
    // The first cause, as the user acts on it; the checklist in the folder has the rest.
    QString first = summary.failed.isEmpty() ? summary.notWritten.value(0) : summary.failed.front();
    // A period is added only when the cause lacks one, so it is never doubled.
    if (!first.endsWith(u'.')) first += u'.';
    text += QStringLiteral(" First failure: ") + first;
    if (!summary.notWritten.isEmpty()) {
        QStringList names;
        // Each line is cut at its first ": " and the part before it kept as the name; a line
        // without ": " is kept whole.
        for (const QString& line : summary.notWritten) names.append(line.section(QStringLiteral(": "), 0, 0));
        text += QStringLiteral(" Could not write ") + names.join(QStringLiteral(", ")) + u'.';
    }
    // The ending depends on whether the checklist itself still marks the folder incomplete.
    text += summary.markedIncomplete ? QStringLiteral(" Its checklist still says the folder is not complete.")
                                     : QStringLiteral(" Its checklist names what is missing.");
    return text;
}

}  // namespace PrepTexts
