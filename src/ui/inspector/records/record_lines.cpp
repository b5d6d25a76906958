/*
 * Pure text and colour rules for sample clearances, sync deals, royalty lines and file links, with
 * no widget state. Most functions substitute placeholder text for empty fields or join the fields
 * that are set. Two file-scope helpers, joinSet and the " · " separator, are shared by the joins.
 * Some joins use plain concatenation instead of joinSet, so their separators stay even when a
 * field is empty.
 */
#include "ui/inspector/records/record_lines.h"

#include <QStringList>

#include "model/fmt.h"

namespace RecordLines {

namespace {

// Empty parts are dropped before joining, so separators never double or dangle: {"Interpolation",
// ""} gives "Interpolation", and two empty parts give an empty string.
QString joinSet(const QStringList& parts, const QString& separator) {
    QStringList set;
    for (const QString& part : parts)
        if (!part.isEmpty()) set << part;
    return set.join(separator);
}

const QString dot = QStringLiteral(" \u00B7 ");

}  // namespace

QString sampleTitle(const SampleClearance& sample) {
    // An empty title shows "Untitled source"; the artist part is added only when it is non-empty.
    QString title = sample.sourceTitle.isEmpty() ? QStringLiteral("Untitled source") : sample.sourceTitle;
    if (!sample.sourceArtist.isEmpty()) title += QStringLiteral(" \u2014 ") + sample.sourceArtist;
    return title;
}

QString sampleUse(const SampleClearance& sample) { return joinSet({sample.type, sample.usage}, dot); }

QString sampleOwners(const SampleClearance& sample) {
    // Example: master owner "Label A" with no publisher gives "Owners: Label A"; when both are
    // empty the whole line is empty, with no "Owners: " prefix.
    const QString owners = joinSet({sample.masterOwner, sample.publishingOwner}, QStringLiteral(" / "));
    return owners.isEmpty() ? QString() : QStringLiteral("Owners: ") + owners;
}

QColor sampleStatusColor(const SampleClearance& sample) {
    // Resolution is tested first, so a resolved sample is green whatever its status text. Only the
    // case-sensitive exact status "Denied" is red.
    if (sample.isResolved()) return Theme::ok();
    if (sample.status == QLatin1String("Denied")) return Theme::danger();
    return Theme::warn();
}

QString sampleShare(const SampleClearance& sample) {
    return Fmt::percent(sample.royaltyShare) + QStringLiteral(" share");
}

QString dealProject(const SyncDeal& deal) {
    return deal.project.isEmpty() ? QStringLiteral("Untitled project") : deal.project;
}

QString dealLicensee(const SyncDeal& deal) {
    return deal.licensee.isEmpty() ? QStringLiteral("Licensee TBD") : deal.licensee;
}

// Plain concatenation, not joinSet: an empty territory still yields " · term · rights".
QString dealTerms(const SyncDeal& deal) { return deal.territory + dot + deal.term + dot + deal.rights; }

QString songWithVersion(const Song& song) { return song.titleWithVersion(); }

QString royaltySource(const RoyaltyEntry& line) { return line.source + dot + line.payer; }

QString royaltyPeriod(const RoyaltyEntry& line) {
    QString text = Fmt::date(line.periodStart) + QStringLiteral(" \u2013 ") + Fmt::date(line.periodEnd);
    // The unit suffix appears only from one unit up; exactly 1 is singular ("1 unit"), and
    // anything else uses "units".
    if (line.units >= 1)
        text += dot + Fmt::number(line.units) + (line.units == 1 ? QStringLiteral(" unit") : QStringLiteral(" units"));
    return text;
}

QString fileKindSymbol(const QString& kind) {
    static const struct {
        const char* kind;
        const char* symbol;
    } table[] = {
        {"Master Audio", "waveform"},
        {"Mix", "waveform"},
        {"Stems", "square.stack.3d.up.fill"},
        {"Project File", "slider.vertical.3"},
        {"Artwork", "photo"},
        {"Contract", "doc.text.fill"},
        {"License", "doc.text.fill"},
        {"Split Sheet", "doc.text.fill"},
        {"Lyric Sheet", "text.quote"},
    };
    // A linear, case-sensitive scan in which the first exact match wins. Any kind missing from the
    // table, including an empty one, falls through to "doc".
    for (const auto& row : table)
        if (kind == QLatin1String(row.kind)) return QLatin1String(row.symbol);
    return QStringLiteral("doc");
}

// Only a count of exactly 1 takes the singular. Example: 3 gives "3 linked files are missing — …",
// and 0 also takes the plural form.
QString missingBanner(qsizetype missing) {
    return QString::number(missing) + QStringLiteral(" linked file") +
           (missing == 1 ? QStringLiteral(" is") : QStringLiteral("s are")) +
           QStringLiteral(
               " missing \u2014 the drive may be disconnected, or the file was moved. Use Relink to point "
               "to the new location.");
}

}  // namespace RecordLines
