// The plain-text checklist at the top of the prep folder.
#include <QDateTime>
#include <QLocale>

#include "model/fmt.h"
#include "registration/reg_kind.h"
#include "registration/registration_export.h"
#include "registration/registration_links.h"

namespace RegistrationExport {

namespace {

// The day in the user's locale, long style without the weekday ("November 11, 2026" in
// English). The C locale of an unconfigured system reads as English too.
QString longDay(const Date& date) {
    // An invalid date gives empty text, so the "Made" line then shows no day.
    const QDateTime local = date.toQDateTime();
    if (!local.isValid()) return {};
    const QLocale locale = QLocale::system();
    // English and the C locale use a fixed pattern through QLocale::c(), which keeps English month
    // names and no weekday. Other languages get their own long format.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return QLocale::c().toString(local.date(), QStringLiteral("MMMM d, yyyy"));
    return locale.toString(local.date(), QLocale::LongFormat);
}

// The number is zero-padded to at least two digits: 7 gives "07", 12 stays "12", and 123 keeps all
// three digits.
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

using RegKinds::dollars;

// The fees of the opening: the current ones and the new schedule while its start is ahead,
// the ones in force once it has started.
void fees(QStringList& out, const Date& today) {
    using namespace RegKinds;
    // The fee block has two shapes. Once newFeesApply(today) holds, it lists the new fees and the
    // day they took effect. Before that, it gives the current fees on one line and then the
    // announced schedule. Only the new schedule splits the album fee into gramPA and gramSR; the
    // current line quotes gramSR's fee for albums and gruwSR's for GRUW.
    const QString newDay = newFeeDayLong();
    out << QStringLiteral("FEES (") + RegistrationLinks::hostName() +
               QStringLiteral("/about/fees.html, checked 2026-10-23)");
    if (newFeesApply(today)) {
        out << QStringLiteral("  Single Application ") + dollars(feeNew(RegKind::singleApp)) +
                   QStringLiteral(" · Standard Application ") + dollars(feeNew(RegKind::standardApp)) +
                   QStringLiteral(" · Group of unpublished works (GRUW) ") + dollars(feeNew(RegKind::gruwSR))
            << QStringLiteral("  Album (GRAM): musical works ") + dollars(feeNew(RegKind::gramPA)) +
                   QStringLiteral(" · sound recordings ") + dollars(feeNew(RegKind::gramSR))
            << QStringLiteral("  These fees took effect on ") + newDay + QStringLiteral(". Check ") +
                   RegistrationLinks::fees() + QStringLiteral(" on the day you file.");
        // Returning here keeps the pending-schedule lines from following fees that are already in
        // force.
        return;
    }
    out << QStringLiteral("  Single Application ") + dollars(feeNow(RegKind::singleApp)) +
               QStringLiteral(" · Standard Application ") + dollars(feeNow(RegKind::standardApp)) +
               QStringLiteral(" · Group of unpublished works (GRUW) ") + dollars(feeNow(RegKind::gruwSR)) +
               QStringLiteral(" · Album (GRAM) ") + dollars(feeNow(RegKind::gramSR))
        << QStringLiteral(
               "  The Copyright Office sent Congress a new fee schedule in July 2026 and plans to start it in fall "
               "2026")
        << QStringLiteral("  (reported start: ") + newDay + QStringLiteral("): Single ") +
               dollars(feeNew(RegKind::singleApp)) + QStringLiteral(" · Standard ") +
               dollars(feeNew(RegKind::standardApp)) + QStringLiteral(" · GRUW ") + dollars(feeNew(RegKind::gruwSR)) +
               QStringLiteral(" · GRAM musical works ") + dollars(feeNew(RegKind::gramPA)) + QStringLiteral(" ·")
        << QStringLiteral("  GRAM sound recordings ") + dollars(feeNew(RegKind::gramSR)) + QStringLiteral(". Check ") +
               RegistrationLinks::fees() + QStringLiteral(" on the day you file.");
}

// The first lines of a folder that is not whole: one still being made (or left so by a
// stop, a crash or a kill), or one finished without some of its files.
void incompleteNotice(QStringList& out, const FolderState& folder) {
    // A finished folder with nothing missing gets no notice, so the checklist starts with the
    // opening.
    if (folder.finished && folder.missing.isEmpty()) return;
    // An unfinished folder is reported only as unfinished; its missing list is not printed in that
    // case.
    if (!folder.finished) {
        out << QStringLiteral(
                   "THIS FOLDER IS NOT COMPLETE: Cadenzo had not finished preparing it (the export was stopped "
                   "or interrupted, or is still running).")
            << QStringLiteral("Export again from Copyright Prep before you file anything from this folder.")
            << QString();
        return;
    }
    // Each missing entry prints as given, one per line. The trailing empty string sets the notice
    // apart from the opening.
    out << QStringLiteral("THIS FOLDER IS INCOMPLETE. These files could not be made:");
    for (const QString& line : folder.missing) out << QStringLiteral("  – ") + line;
    out << QStringLiteral(
               "Mend what is named above (free some disk space, for example) and export again before you file.")
        << QString();
}

// Writes the header, the statement that nothing was filed, the fee block and the numbered filing
// steps. Each empty string becomes a blank line when checklist() joins the lines with newlines.
void opening(QStringList& out, const RegSettings& settings, const Date& today) {
    out << QStringLiteral("Vorlix CADENZO — COPYRIGHT REGISTRATION PREP")
        << QStringLiteral("Made ") + longDay(today) + QStringLiteral(" for claimant: ") + settings.claimant << QString()
        << QStringLiteral("IMPORTANT: Cadenzo prepared these files. It did not log in, pay or submit anything.")
        << QStringLiteral("You file each application yourself at eCO: ") + RegistrationLinks::eco()
        << QStringLiteral("This is organizing help, not legal advice. Check every field before you submit.")
        << QString();
    fees(out, today);
    out << QString() << QStringLiteral("HOW TO FILE EACH BATCH BELOW")
        << QStringLiteral("  1. Sign in at eCO and pick the application named for the batch.")
        << QStringLiteral(
               "  2. Type each title exactly as in the worksheet (one title per work; no collection title for GRUW).")
        << QStringLiteral(
               "  3. Enter the author(s), contribution, year completed, publication date/nation (published works only)")
        << QStringLiteral("     and the claimant from the worksheet.")
        << QStringLiteral("  4. Limitation of claim: if a note mentions samples, exclude the sampled material.")
        << QStringLiteral("  5. Pay, then upload the deposit files from the batch folder ONE AT A TIME (no ZIP files).")
        << QStringLiteral("     Filenames are already in the form the Office asks for.")
        << QStringLiteral(
               "  6. Write the service request (case) number into Cadenzo: Publishing & © tab ▸ Registration case "
               "number.")
        << QStringLiteral("     When the certificate arrives, enter the SR / PA number and effective date there too.")
        << QString();
}

// "fee $65 if paid before Nov 11, 2026 · $130 from Nov 11, 2026 (expected, after the 120-day
// review)" while the change is ahead; "fee $130" from that day on.
QString batchFee(RegKind kind, const Date& today) {
    using namespace RegKinds;
    // Unlike the PDF's fee field, both amounts here go through dollars(), and the change day is
    // read once for its two uses.
    if (newFeesApply(today)) return QStringLiteral("fee ") + dollars(feeNew(kind));
    const QString newDay = newFeeDayShort();
    return QStringLiteral("fee ") + dollars(feeNow(kind)) + QStringLiteral(" if paid before ") + newDay +
           QStringLiteral(" · ") + dollars(feeNew(kind)) + QStringLiteral(" from ") + newDay +
           QStringLiteral(" (expected, after the 120-day review)");
}

// Writes the heading, the label with the work count and fee, and where to file. Batch problems
// come before batch notes. Then comes one line per work with its deposit name, and that work's
// notes are indented below it.
void batchBlock(QStringList& out, int position, const RegBatch& batch, const Date& today) {
    using namespace RegKinds;
    const RegKind kind = batch.kind;
    out << QStringLiteral("BATCH ") + twoDigits(position) + QStringLiteral(" — ") + title(kind)
        << QStringLiteral("  ") + batch.label + QStringLiteral(" · ") +
               Fmt::count(qsizetype(batch.works.size()), QStringLiteral("work"), QStringLiteral("works")) +
               QStringLiteral(" · ") + batchFee(kind, today)
        << QStringLiteral("  Where: ") + ecoName(kind);
    for (const QString& problem : batch.problems) out << QStringLiteral("  \u26A0\uFE0E FIX FIRST: ") + problem;
    for (const QString& note : batch.notes) out << QStringLiteral("  • ") + note;
    for (const RegWork& w : batch.works) {
        // Only works with a track number get the "NN. " prefix; the others start straight with the
        // title.
        const QString number = w.track ? twoDigits(*w.track) + QStringLiteral(". ") : QString();
        out << QStringLiteral("    – ") + number + w.title + QStringLiteral(" → ") +
                   (w.depositName.isEmpty() ? QStringLiteral("(no deposit file)") : w.depositName);
        for (const QString& note : w.notes) out << QStringLiteral("        · ") + note;
    }
    out << QString();
}

// The deposit types listed here match acceptedExtensions() in the planner, so the two must change
// together.
void closing(QStringList& out) {
    out << QStringLiteral("RULES USED (") + RegistrationLinks::hostName() + QStringLiteral(", checked 2026-10-23)")
        << QStringLiteral(
               "  GRAM musical works: 2–20 works first published on the same album, same date and country, common "
               "author,")
        << QStringLiteral("    same claimant; each work a separate audio file named with track number + title. ") +
               RegistrationLinks::gramPAHelp()
        << QStringLiteral("  GRAM sound recordings: 2–20 recordings from the same album (separate application). ") +
               RegistrationLinks::gram()
        << QStringLiteral(
               "  GRUW: 2–10 unpublished works of the same type by the same author(s), who must also be the "
               "claimant(s);")
        << QStringLiteral("    filename must match the title. ") + RegistrationLinks::gruwFAQ()
        << QStringLiteral(
               "  Accepted audio deposits: .aif .aiff .au .mp3 .wav .wma .mp4 .m4a .m4p, 500 MB per file. ") +
               RegistrationLinks::fileTypes()
        << QStringLiteral(
               "  There is no public API or bulk-upload service for registration; eCO is filed one application at a "
               "time.")
        << QString() << QStringLiteral("Vorlix Cadenzo by Quorvane — ") + RegistrationLinks::makerSite();
}

}  // namespace

// The sections come in a fixed order: the incompleteness notice, the opening, one block per batch,
// the skipped list, then the rules. Lines are joined with "\n" and no trailing newline is added.
QString checklist(const std::vector<RegBatch>& batches, const RegSettings& settings,
                  const std::vector<RegSkip>& skipped, const Date& today, const FolderState& folder) {
    QStringList lines;
    incompleteNotice(lines, folder);
    opening(lines, settings, today);
    // Batches are numbered from 1 by their position in `batches`, the same numbering planPDF uses.
    for (size_t i = 0; i < batches.size(); ++i) batchBlock(lines, int(i + 1), batches[i], today);
    // The NOT INCLUDED heading appears only when something was skipped, and each song is listed
    // with the reason the planner recorded.
    if (!skipped.empty()) {
        lines << QStringLiteral("NOT INCLUDED");
        for (const RegSkip& skip : skipped)
            lines << QStringLiteral("  – ") + skip.song.displayTitle() + QStringLiteral(": ") + skip.reason;
        lines << QString();
    }
    closing(lines);
    return lines.join(u'\n');
}

}  // namespace RegistrationExport
