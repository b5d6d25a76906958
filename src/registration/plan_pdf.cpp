// The registration plan as a PDF document: one section per application.
#include "exchange/pdf/pdf_builder.h"
#include "model/fmt.h"
#include "registration/reg_kind.h"
#include "registration/registration_export.h"
#include "registration/registration_links.h"

namespace RegistrationExport {

namespace {

// "$65 before Nov 11, 2026 · $130 from Nov 11, 2026 (expected)" while the change is ahead;
// "$130" from that day on.
QString feeField(RegKind kind, const Date& today) {
    // Once the new schedule applies, only the new fee shows. Before that, %1 is the current fee,
    // %2 the short change day (used twice) and %3 the new fee.
    if (RegKinds::newFeesApply(today)) return RegKinds::dollars(RegKinds::feeNew(kind));
    return QStringLiteral("$%1 before %2 · $%3 from %2 (expected)")
        .arg(RegKinds::feeNow(kind))
        .arg(RegKinds::newFeeDayShort())
        .arg(RegKinds::feeNew(kind));
}

void section(PDFBuilder& pdf, int position, const RegBatch& batch, const RegSettings& settings, const Date& today) {
    const RegKind kind = batch.kind;
    // The position is zero-padded to two digits, so batch 3 reads "Batch 03", the same number the
    // checklist gives it.
    pdf.heading(QStringLiteral("Batch %1 · ").arg(position, 2, 10, QLatin1Char('0')) + RegKinds::title(kind));
    pdf.fieldGrid(
        {
            {QStringLiteral("Group"), batch.label},
            {QStringLiteral("Works"),
             QString::number(batch.works.size()) + QStringLiteral(" of max ") + QString::number(RegKinds::limit(kind))},
            {QStringLiteral("Fee"), feeField(kind, today)},
            {QStringLiteral("Where in eCO"), RegKinds::ecoName(kind)},
            {QStringLiteral("Claimant"), settings.claimant},
            {QStringLiteral("Status"),
             batch.ready() ? QStringLiteral("Ready to file") : QStringLiteral("Fix the problems first")},
        },
        3);
    // Problems come before notes and the table, in the batch's own order.
    for (const QString& problem : batch.problems)
        pdf.text(QStringLiteral("\u26A0\uFE0E ") + problem,
                 {.size = 9, .weight = PDFBuilder::Weight::semibold, .color = PDFBuilder::magenta()});
    for (const QString& note : batch.notes) pdf.text(QStringLiteral("• ") + note, {.size = 9});
    QList<QStringList> rows;
    for (qsizetype i = 0; i < batch.works.size(); ++i) {
        const RegWork& w = batch.works[i];
        // The # column shows the work's track number when there is one, else its 1-based place in
        // the batch: a third work with no track shows 3.
        rows.append({
            QString::number(w.track ? *w.track : std::int64_t(i + 1)),
            w.title,
            w.authors.join(QStringLiteral(", ")),
            w.yearCompleted,
            w.publicationDate ? Fmt::day(w.publicationDate) : QStringLiteral("unpublished"),
            w.depositName,
        });
    }
    // The six headers and six widths pair by position, and each row built above has six cells in
    // the same order. Adding a column means changing all three.
    pdf.table({"#", "Title", "Authors", "Year", "Published", "Deposit file"}, {22, 130, 120, 40, 70, 134}, rows);
    pdf.space(6);
}

}  // namespace

// Sections are numbered from 1 in the order of `batches`. An empty list still gives the banner and
// the notice, with no sections. The bytes come from PDFBuilder::finish().
QByteArray planPDF(const std::vector<RegBatch>& batches, const RegSettings& settings, const Date& today) {
    PDFBuilder pdf(
        QStringLiteral("Vorlix Cadenzo · Quorvane · Copyright Prep — not legal advice; file in eCO yourself"));
    pdf.banner(
        QStringLiteral("Copyright Registration Plan"),
        QStringLiteral("Claimant: ") + settings.claimant + QStringLiteral(" · ") +
            Fmt::count(qsizetype(batches.size()), QStringLiteral("application"), QStringLiteral("applications")) +
            QStringLiteral(" · prepared ") + Fmt::day(today));
    pdf.text(QStringLiteral("Cadenzo prepared these worksheets and deposit copies. It never logs in to eCO, pays or "
                            "submits anything. File each application yourself at ") +
                 RegistrationLinks::ecoHostName() + u'.',
             {.size = 9, .color = PDFBuilder::grey()});
    // The section numbers match the numbering the checklist gives to the same `batches`.
    for (size_t i = 0; i < batches.size(); ++i) section(pdf, int(i + 1), batches[i], settings, today);
    return pdf.finish();
}

}  // namespace RegistrationExport
