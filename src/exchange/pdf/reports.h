#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "model/song.h"
#include "platform/date.h"
#include "platform/work.h"
#include "store/catalog_reader.h"

class CatalogStore;

// What the reports print besides the catalogue's records: the settings they name, the day
// they are made and the health scores, taken on the main thread so that the documents can
// be drawn anywhere (from a snapshot of the catalogue).
struct ReportContext {
    QString currency;       // the reporting currency
    QString defaultArtist;  // the catalogue report's subtitle
    Date today;
    int catalogHealth = 100;
    QHash<QString, int> songHealth;  // score per song id; 100 for a song not listed

    // The settings, now, and the store's health scores.
    static ReportContext of(const CatalogStore& store);
};

// The split sheet of one song and the catalogue report, as PDF documents drawn with the
// page builder. They read the catalogue and change nothing; neither fails. Any thread with
// a QGuiApplication, given a reader that may be used there.
namespace Reports {

// "Vorlix Cadenzo · Quorvane": the start of every report's footer.
QString footer();

// The paper a song's writers sign: identifiers, the composition ownership table with the
// writers' shares (and a warning when they do not total 100 %), other credits, samples, the
// agreement text and a signature line per writer.
QByteArray splitSheet(const Song& song, const CatalogReader& catalog, const ReportContext& context);

// Key figures, earnings by source, and tables of songs, releases and sync deals. Throws
// WorkStopped when asked to stop.
QByteArray catalogReport(const CatalogReader& catalog, const ReportContext& context, const Work& work = {});

}  // namespace Reports
