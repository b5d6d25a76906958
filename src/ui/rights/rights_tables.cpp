/*
 * Two Qt table models for the rights screen that keep no rows of their own. Each cell is worked
 * out at call time from the RightsModel row or RightsWriters line at its index; the song's writer
 * and PRO cells also read that song's writer credits from the catalogue. DisplayRole gives the
 * cell text. The other roles give ScreenTable its drawing hints: a colour from the current theme,
 * a pill, a subtitle, bold, a line count and a tooltip. An index at or past the current row count
 * gives an empty value.
 */
#include "ui/rights/rights_tables.h"

#include <QSet>
#include <cmath>

#include "model/code_check.h"
#include "model/fmt.h"
#include "store/catalog_reader.h"
#include "ui/kit/screen_table.h"
#include "ui/kit/ui_state.h"

// ---- Songs ----

RightsSongsModel::RightsSongsModel(const RightsModel& rows, const CatalogReader& catalog, UIState& ui, QObject* parent)
    : OrderedRowsModel(parent), rows_(rows), catalog_(catalog), ui_(ui) {}

// Any row outside 0 to rowCount−1, including the −1 that rowOf gives for an unknown song, yields
// an empty id.
QString RightsSongsModel::songIdAt(int row) const {
    return row >= 0 && row < rows_.rowCount() ? QString(rows_.row(row).id) : QString();
}

// A song that is not among the current rows, because it is filtered out or unknown, gives −1.
int RightsSongsModel::rowOf(const QString& songId) const { return int(rows_.rowOf(songId).value_or(-1)); }

// The table is flat: a valid parent, meaning a child of some row, has no rows.
int RightsSongsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.rowCount()); }
int RightsSongsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns; }

// Each credit becomes its name, a space, then its split through Fmt::percent, and the credits are
// joined with ", " in catalogue order.
QString RightsSongsModel::writersText(const QList<Credit>& writers) {
    if (writers.isEmpty()) return QStringLiteral("None");
    QStringList parts;
    for (const Credit& credit : writers) parts.append(credit.name + u' ' + Fmt::percent(credit.split));
    return parts.join(QStringLiteral(", "));
}

// The set merges repeated PROs. The sort then fixes the order by character code, so the text does
// not depend on hash order.
QString RightsSongsModel::prosText(const QList<Credit>& writers) {
    QSet<QString> distinct;
    for (const Credit& credit : writers) distinct.insert(credit.pro);
    QStringList list(distinct.begin(), distinct.end());
    std::sort(list.begin(), list.end());
    return list.join(QStringLiteral(", "));
}

// SR and PA are each added when their number is set, giving "SR", "PA" or "SR + PA".
QString RightsSongsModel::registrationText(const RightsRow& row) {
    QStringList parts;
    if (row.srNumber) parts.append(QStringLiteral("SR"));
    if (row.paNumber) parts.append(QStringLiteral("PA"));
    return parts.isEmpty() ? QStringLiteral("Not registered") : parts.join(QStringLiteral(" + "));
}

QVariant RightsSongsModel::data(const QModelIndex& index, int role) const {
    // Guards against a row index past the current count before the row is read.
    if (!index.isValid() || index.row() >= rows_.rowCount()) return {};
    // One copy per call, and every role below reads it.
    const RightsRow row = rows_.row(index.row());
    const Theme& theme = ui_.theme();
    const auto column = Column(index.column());
    if (role == Qt::DisplayRole) {
        switch (column) {
            case song:
                return row.displayTitle();
            case writers:
                // The credits are read from the catalogue at each call, so an edited credit shows
                // as soon as its row is redrawn.
                return writersText(catalog_.writersFor(row.id));
            case splits:
                // A song with no writer credits shows "Missing" instead of a split total.
                return row.writers == 0 ? QStringLiteral("Missing") : Fmt::percent(row.total);
            case pros:
                return prosText(catalog_.writersFor(row.id));
            case iswc:
                return row.iswc.isEmpty() ? QStringLiteral("—") : QString(row.iswc);
            case registration:
                return registrationText(row);
            case samples:
                // For example, 3 open samples read "3 open" and 0 reads "Clear".
                return row.openSamples > 0 ? QString::number(row.openSamples) + QStringLiteral(" open")
                                           : QStringLiteral("Clear");
            case columns:
                break;
        }
        // Only the `columns` sentinel reaches this point.
        return {};
    }
    switch (role) {
        case ScreenTable::colorRole:
            switch (column) {
                case writers:
                    return row.writers == 0 ? Theme::warn() : theme.text;
                case splits: {
                    // Status 0 is a warning, 2 is fine, and any other value is shown as danger.
                    const int status = row.splitStatus();
                    return status == 0 ? Theme::warn() : status == 2 ? Theme::ok() : Theme::danger();
                }
                case pros:
                    return theme.text2;
                case iswc: {
                    // A valid code is drawn green and a problem red; a code that is neither keeps
                    // the secondary text colour.
                    const CodeCheck::Result check = CodeCheck::iswc(row.iswc);
                    return check.isValid() ? Theme::ok() : check.isProblem() ? Theme::danger() : theme.text2;
                }
                case registration:
                    return row.registered() ? Theme::ok() : theme.text2;
                case samples:
                    return row.openSamples > 0 ? Theme::warn() : theme.text2;
                default:
                    return {};
            }
        case ScreenTable::pillRole:
            // The split total is always drawn as a pill; the samples cell is a pill only while
            // some samples are open.
            return column == splits || (column == samples && row.openSamples > 0);
        case ScreenTable::subtitleRole:
            // The song's version is drawn under its title.
            return column == song ? QVariant(QString(row.version)) : QVariant();
        case ScreenTable::boldRole:
            return column == song;
        case ScreenTable::linesRole:
            // The writers cell is given two lines, since it can list several credits; every other
            // cell gets one.
            return column == writers ? 2 : 1;
        case Qt::ToolTipRole:
            // A tooltip appears only for an ISWC problem, and it carries the check's own message.
            if (column == iswc) {
                const CodeCheck::Result check = CodeCheck::iswc(row.iswc);
                if (check.isProblem()) return check.message();
            }
            return {};
        default:
            return {};
    }
}

QVariant RightsSongsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Built once and shared by all instances; its order must follow the Column enum.
    static const QStringList titles{
        QStringLiteral("Song"), QStringLiteral("Writers"),        QStringLiteral("Splits"), QStringLiteral("PROs"),
        QStringLiteral("ISWC"), QStringLiteral("© Registration"), QStringLiteral("Samples")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles[section];
    return {};
}

// ---- Writers ----

RightsWritersModel::RightsWritersModel(const RightsWriters& writers, UIState& ui, QObject* parent)
    : OrderedRowsModel(parent), writers_(writers), ui_(ui) {}

int RightsWritersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(writers_.rowCount());
}
int RightsWritersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns; }

// The share is rounded to hundredths before formatting. For example, 0.125 becomes 12.5, rounds to
// 13, and gives 0.13; −0.125 gives −0.13.
QString RightsWritersModel::shareText(double avgShare) {
    return Fmt::percent(std::round(avgShare * 100.0) / 100.0);  // std::round: halves away from zero
}

QVariant RightsWritersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= writers_.rowCount()) return {};
    // A copy of the line; its texts are shared, not duplicated.
    const WriterSummary w = writers_.row(index.row());
    const Theme& theme = ui_.theme();
    const auto column = Column(index.column());
    if (role == Qt::DisplayRole) {
        switch (column) {
            case writer:
                return w.name;
            case songs:
                return QString::number(w.songs);
            case share:
                return shareText(w.avgShare);
            case pro:
                return w.pros.join(QStringLiteral(", "));
            case ipi:
                // A writer with no IPI shows "Missing"; several IPIs are joined in their sorted
                // order.
                return w.ipis.isEmpty() ? QStringLiteral("Missing") : w.ipis.join(QStringLiteral(", "));
            case publishers:
                return w.publishers.join(QStringLiteral(", "));
            case columns:
                break;
        }
        return {};
    }
    switch (role) {
        case ScreenTable::colorRole:
            switch (column) {
                case pro:
                    // proConflict means the writer's credits carry two or more distinct PROs.
                    return w.proConflict() ? Theme::warn() : theme.text;
                case ipi:
                    // No IPI is a warning, exactly one uses the secondary text colour, and two or
                    // more are drawn as danger.
                    return w.ipis.isEmpty() ? Theme::warn() : w.ipis.size() == 1 ? theme.text2 : Theme::danger();
                case publishers:
                    return theme.text2;
                default:
                    return theme.text;
            }
        case ScreenTable::boldRole:
            return column == writer;
        case Qt::ToolTipRole:
            // The tooltip is given only on the PRO cell, and only when there is a conflict.
            if (column == pro && w.proConflict())
                return QStringLiteral("This writer is listed with different PROs on different songs");
            return {};
        default:
            return {};
    }
}

// Same scheme as the songs table: the titles must follow the Column enum, and other sections give
// an empty value.
QVariant RightsWritersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList titles{QStringLiteral("Writer"),        QStringLiteral("Songs"),
                                    QStringLiteral("Average share"), QStringLiteral("PRO"),
                                    QStringLiteral("IPI / CAE"),     QStringLiteral("Publishers")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles[section];
    return {};
}
