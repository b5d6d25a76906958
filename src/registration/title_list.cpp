// The title list: its own CSV dialect, every field quoted and lines ending in a line feed.
#include "model/fmt.h"
#include "registration/registration_planner.h"

namespace RegistrationPlanner {

namespace {

// Takes the field by value so it can double every quote in that copy before wrapping it, so say
// "hi" becomes "say ""hi""" and an empty field becomes "".
QString quoted(QString field) { return u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// Quotes each field and joins them with commas, with no line end; titleListCSV adds the line
// feeds.
QString line(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& field : fields) out.append(quoted(field));
    return out.join(u',');
}

}  // namespace

QString titleListCSV(const std::vector<RegBatch>& batches, const Date& today) {
    // Once the new fees apply there is one fee: the one in force.
    const bool changeAhead = !RegKinds::newFeesApply(today);
    QStringList header = {"Application #",  "Application type",       "Group / album",     "Track",
                          "Title",          "Alternate titles",       "Authors",           "Author contribution",
                          "Year completed", "First publication date", "Deposit file name", "Fee today (USD)"};
    if (changeAhead) header.append(QStringLiteral("Fee from ") + RegKinds::newFeeDayISO() + QStringLiteral(" (USD)"));
    QStringList lines = {line(header)};
    // Application numbers count from 1 in batch order. A batch with no works still uses up its
    // number but writes no row.
    for (size_t i = 0; i < batches.size(); ++i) {
        const RegBatch& batch = batches[i];
        for (const RegWork& w : batch.works) {
            // Every work row repeats its application's whole fee rather than a share of it.
            QStringList fields = {
                QString::number(i + 1),
                RegKinds::title(batch.kind),
                batch.label,
                w.track ? QString::number(*w.track) : QString(),
                w.title,
                w.song.altTitles.join(QStringLiteral("; ")),
                w.authors.join(QStringLiteral("; ")),
                w.contribution,
                w.yearCompleted,
                w.publicationDate ? Fmt::day(w.publicationDate) : QStringLiteral("unpublished"),
                w.depositName,
                QString::number(RegKinds::fee(batch.kind, today)),
            };
            if (changeAhead) fields.append(QString::number(RegKinds::feeNew(batch.kind)));
            lines.append(line(fields));
        }
    }
    // The last row also ends with a line feed; with no batches the result is just the header line
    // and its line feed.
    return lines.join(u'\n') + u'\n';
}

}  // namespace RegistrationPlanner
