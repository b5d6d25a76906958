// Peak memory of importing a 100 MB songs CSV, as the application imports it (read from the
// file, planned, then written into the catalogue), in sheets of three shapes: 2,000 songs
// with 50 KB of notes each, one song with a single 100 MB notes cell, and 500,000 short
// rows; and, beside them, catalogue JSON documents of the first two shapes. Each import runs
// in a process of its own (this program, started again), so that one run's freed memory
// cannot hide the next one's peak: the peak resident size is read from the kernel's
// high-water mark, reset once the (empty) catalogue is loaded.
//
// Printed per file, in MB: the resident size with the catalogue loaded, the peak while
// reading and planning, the peak of the whole import with its write, and the resident size
// afterwards, with the catalogue holding the import; then, as multiples of the file's size,
// the planning peak and the import's peak above the catalogue loaded before, and the
// import's peak above the catalogue loaded after it (what the import needs beyond what it
// adds to the catalogue); and the seconds of the planning and of the whole import.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "exchange/catalog_json.h"
#include "exchange/exchange_files.h"
#include "exchange/import_writer.h"
#include "exchange/songs_import.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"

namespace {

constexpr qint64 kTarget = 100'000'000;

long long statusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').front().toLongLong();
    return 0;
}

double residentMB() { return double(statusKiB("VmRSS:")) * 1024 / 1e6; }
double peakMB() { return double(statusKiB("VmHWM:")) * 1024 / 1e6; }

// Starts the high-water mark of the resident size afresh from the present size.
bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

struct Sheet {
    const char* name;
    QByteArray header;
    std::function<QByteArray(int)> row;
    QByteArray footer;  // after the last row
    bool json = false;
};

QByteArray noteLines(qint64 bytes, const QByteArray& line) {
    QByteArray notes;
    notes.reserve(bytes + line.size());
    while (notes.size() < bytes) notes += line;
    return notes;
}

const QByteArray kJSONHeader =
    R"({"format": "Vorlix Cadenzo Catalog", "formatVersion": 1, "exportedAt": "2025-03-14T10:00:00Z", "songs": [)";

const std::vector<Sheet>& sheets() {
    static const std::vector<Sheet> list = {
        {"CSV, 2,000 songs with 50 KB of notes", "Title,Artist,Notes\r\n",
         [](int i) {
             const QByteArray line = "We drive all night under neon light, la la la " + QByteArray::number(i) + "\n";
             return "Song " + QByteArray::number(i) + ",Ardenholt,\"" + noteLines(50'000, line) + "\"\r\n";
         }},
        {"CSV, one song with 100 MB of notes", "Title,Notes\r\n",
         [](int) { return "Big,\"" + noteLines(kTarget, "A long note, \"\"quoted\"\", on many lines\n") + "\"\r\n"; }},
        {"CSV, 500,000 short rows", "Title,Artist,Genre,ISRC,BPM,Key,Notes\r\n",
         [](int i) {
             const QByteArray n = QByteArray::number(i);
             return "Night Drive " + n + ",Ardenholt,House,USABC25" + n.rightJustified(5, '0').right(5) +
                    ",124,A minor,Written in the spring; mixed twice; mastered by the label's engineer " + n + "\r\n";
         }},
        {"JSON, 2,000 songs with 50 KB of notes", kJSONHeader,
         [](int i) {
             const QByteArray line = "We drive all night under neon light, la la la " + QByteArray::number(i) + "\\n";
             return QByteArray(i ? "," : "") + R"({"title": "Song )" + QByteArray::number(i) + R"(", "notes": ")" +
                    noteLines(50'000, line) + "\"}";
         },
         "]}", true},
        {"JSON, one song with 100 MB of notes", kJSONHeader,
         [](int) {
             return R"({"title": "Big", "notes": ")" +
                    noteLines(kTarget, "A long note, \\\"quoted\\\", on many lines\\n") + "\"}";
         },
         "]}", true},
    };
    return list;
}

// Writes a file of about kTarget bytes: the header, the rows made by `row` until the size,
// the footer.
bool writeSheet(const QString& path, const Sheet& sheet) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    qint64 size = file.write(sheet.header);
    for (int i = 0; size < kTarget; ++i) size += file.write(sheet.row(i));
    file.write(sheet.footer);
    return file.flush();
}

// The child: imports the file into an empty catalogue as the application does, and prints
// its figures.
int measure(const QString& kind, const QString& path, const QString& storeFolder) {
    CatalogStore store(storeFolder);
    const double base = residentMB();
    if (!resetPeak()) return 2;
    QElapsedTimer clock;
    clock.start();
    DeletedBundle bundle;
    if (kind == QLatin1String("json"))
        bundle = Importer::planCatalogJSON(ExchangeFiles::read(path), store).bundle;
    else
        bundle = Importer::planSongs(CSVSheet(ExchangeFiles::TextFile(path)), store, Importer::SongsOptions::current())
                     .bundle;
    const double planned = peakMB();
    const double planSeconds = double(clock.elapsed()) / 1000;
    const size_t songs = bundle.songs.size();
    ImportWriter::write(store, std::move(bundle));
    const double seconds = double(clock.elapsed()) / 1000;
    const double imported = peakMB();
    const double after = residentMB();
    std::printf("%zu %.1f %.1f %.1f %.1f %.1f %.1f\n", songs, base, planned, imported, after, planSeconds, seconds);
    return store.songs().size() == songs ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoBench"));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--measure")) return measure(args[2], args[3], args[4]);

    QTemporaryDir dir;
    std::printf("Peak memory of importing 100 MB into an empty catalogue (MB; x = times the file's size)\n");
    std::printf("%-38s %6s %7s %7s %7s %7s %11s %11s %11s %5s %5s\n", "file", "size", "loaded", "planned", "peak",
                "after", "plan-loaded", "peak-loaded", "peak-after", "plan", "all s");
    int sheetNumber = 0;
    for (const Sheet& sheet : sheets()) {
        const QString path = dir.filePath(QStringLiteral("sheet%1").arg(++sheetNumber));
        if (!writeSheet(path, sheet)) return 1;
        const double fileMB = double(QFile(path).size()) / 1e6;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--measure"), sheet.json ? QStringLiteral("json") : QStringLiteral("csv"), path,
                     dir.filePath(QStringLiteral("store%1").arg(sheetNumber))});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("%-36s failed: %s\n", sheet.name, child.readAllStandardError().constData());
            continue;
        }
        size_t songs = 0;
        double base = 0, planned = 0, imported = 0, after = 0, planSeconds = 0, seconds = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%zu %lf %lf %lf %lf %lf %lf", &songs, &base,
                        &planned, &imported, &after, &planSeconds, &seconds) != 7)
            continue;
        std::printf("%-38s %6.1f %7.1f %7.1f %7.1f %7.1f %10.2fx %10.2fx %10.2fx %5.1f %5.1f\n", sheet.name, fileMB,
                    base, planned, imported, after, (planned - base) / fileMB, (imported - base) / fileMB,
                    (imported - after) / fileMB, planSeconds, seconds);
        QFile::remove(path);
    }
    return 0;
}
