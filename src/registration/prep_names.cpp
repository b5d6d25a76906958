// Names inside the prep folder, and the worksheet of one application.
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include "model/fmt.h"
#include "model/text.h"
#include "registration/file_names.h"
#include "registration/registration_export.h"

namespace RegistrationExport {

namespace {

// Cap on the user-perceived characters of a batch folder name. Counting graphemes instead of code
// units means a cut never splits an accented letter or an emoji.
constexpr qsizetype kFolderNameCharacters = 120;

}  // namespace

// Kind tag used in batch folder names. The return after the switch covers a value outside the
// enum.
QString shortName(RegKind kind) {
    switch (kind) {
        case RegKind::gramSR:
            return QStringLiteral("GRAM-SR");
        case RegKind::gramPA:
            return QStringLiteral("GRAM-PA");
        case RegKind::gruwSR:
            return QStringLiteral("GRUW-SR");
        case RegKind::gruwPA:
            return QStringLiteral("GRUW-PA");
        case RegKind::singleApp:
            return QStringLiteral("Single");
        case RegKind::standardApp:
            return QStringLiteral("Standard");
    }
    return {};
}

// Slashes and colons in the label become hyphens before FileNames::component cleans the rest. The
// position is zero-padded to two digits so the folders sort in filing order. For example, position
// 3, kind singleApp and label "A/B" give "03 Single - A-B". The cleaned name is then cut to
// kFolderNameCharacters graphemes.
QString batchFolderName(int position, const RegBatch& batch) {
    QString label = batch.label;
    label.replace(u'/', u'-').replace(u':', u'-');
    const QString number = QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
    const QString name =
        FileNames::component(number + u' ' + shortName(batch.kind) + QStringLiteral(" - ") + label, {}, number);
    return Text::graphemes(name).mid(0, kFolderNameCharacters).join(QString());
}

// The C locale keeps the digits and layout the same whatever the user's locale is. The time is
// written with a dot instead of a colon, which file names may not hold. The name only goes down to
// the minute, so two exports in one minute produce the same base name.
QString datedFolderName(const Date& time) {
    return QStringLiteral("Copyright Prep ") +
           QLocale::c().toString(time.toQDateTime(), QStringLiteral("yyyy-MM-dd HH.mm"));
}

// Accepts exactly the shape datedFolderName produces, optionally followed by " (n)". The anchors
// keep other folders in the parent from matching. Digits are checked only by count, not as a real
// date.
bool isDatedFolderName(const QString& name) {
    static const QRegularExpression shape(
        QStringLiteral("^Copyright Prep \\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}( \\(\\d+\\))?$"));
    return shape.match(name).hasMatch();
}

// The column order must match the field order of each row built in worksheetRows, thirteen columns
// in both.
const QStringList& worksheetHeader() {
    static const QStringList header = {"#",
                                       "Track",
                                       "Title",
                                       "Alternate titles",
                                       "Author(s)",
                                       "Author contribution",
                                       "Year completed",
                                       "First publication date",
                                       "Nation of first publication",
                                       "Claimant",
                                       "ISRC",
                                       "Deposit file",
                                       "Notes"};
    return header;
}

// One row per work, in filing order, with "#" counting from 1. Author and alternate-title lists
// are joined with "; ", and notes with spaces. For an unpublished work, the publication column
// reads "unpublished" only in GRUW batches and is empty otherwise. The nation is filled only when
// there is a publication date.
std::vector<QStringList> worksheetRows(const RegBatch& batch, const RegSettings& settings) {
    const bool group = batch.kind == RegKind::gruwSR || batch.kind == RegKind::gruwPA;
    std::vector<QStringList> rows;
    rows.reserve(size_t(batch.works.size()));
    for (qsizetype i = 0; i < batch.works.size(); ++i) {
        const RegWork& w = batch.works[i];
        const bool published = w.publicationDate.has_value();
        rows.push_back({
            QString::number(i + 1),
            w.track ? QString::number(*w.track) : QString(),
            w.title,
            w.song.altTitles.join(QStringLiteral("; ")),
            w.authors.join(QStringLiteral("; ")),
            w.contribution,
            w.yearCompleted,
            published ? Fmt::day(w.publicationDate) : (group ? QStringLiteral("unpublished") : QString()),
            published ? settings.nation : QString(),
            settings.claimant,
            w.song.isrc,
            w.depositName,
            w.notes.join(u' '),
        });
    }
    return rows;
}

}  // namespace RegistrationExport
