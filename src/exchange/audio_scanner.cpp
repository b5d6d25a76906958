/*
 * Walks a folder for audio files and turns each one that the catalogue does not link yet, and that
 * can be read, into a new song record with writer credits and a "Master Audio" link, all gathered
 * in a DeletedBundle. audioFiles builds a sorted Listing of files and unreadable entries. scan
 * reads the files' tags on the pool, while a second, in-order callback builds the records in
 * listing order and counts skipped and unreadable files. importFolder then writes the bundle to
 * the store in one go.
 */
#include "exchange/audio_scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <vector>

#include "exchange/import_writer.h"
#include "model/audio_formats.h"
#include "model/text.h"
#include "platform/parallel.h"
#include "platform/work_stopped.h"
#include "store/catalog_store.h"
#include "store/prefs.h"

namespace AudioScanner {

namespace {

// UTF-16 units in code point order: a surrogate (a character above U+FFFF) sorts after
// every other unit.
char32_t orderKey(char16_t unit) {
    // Surrogates 0xD800–0xDFFF move up to 0xF800–0xFFFF, and units from 0xE000 move down to
    // 0xD800–0xF7FF. So U+FFFF becomes 0xF7FF and still sorts before any surrogate (0xF800 and
    // above).
    if (unit >= 0xD800 && unit <= 0xDFFF) return char32_t(unit) + 0x2000;
    if (unit >= 0xE000) return char32_t(unit) - 0x800;
    return unit;
}

bool codePointLess(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        // Only the first differing unit decides. On a shared prefix the shorter string comes
        // first, so "a" sorts before "ab".
        if (x != y) return orderKey(x) < orderKey(y);
    }
    return a.size() < b.size();
}

std::optional<QString> utf8Name(const char* name) {
    // A stateless decoder flags invalid UTF-8 in this one name without carrying state to the next.
    // The error then becomes none, and the caller lists the entry as unreadable.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(name));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// When the file was made, where the file system keeps that.
std::optional<Date> createdAt(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct statx info {};
    // A file system without birth times can still return success while clearing STATX_BTIME, so
    // the mask is checked as well. Seconds and nanoseconds are combined into one double.
    if (::statx(AT_FDCWD, native.constData(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &info) == 0 &&
        (info.stx_mask & STATX_BTIME))
        return Date{double(info.stx_btime.tv_sec) + double(info.stx_btime.tv_nsec) / 1e9};
    return std::nullopt;
}

// Even shares in hundredths of a percent; the first writer takes what the division leaves.
QList<double> evenShares(qsizetype writers) {
    QList<double> shares;
    // writers must be at least 1 or this divides by zero. For 3 writers, base is 3333 and the
    // first writer gets 3333 + 1, giving 33.34, 33.33 and 33.33, which sum to 100.00.
    const qint64 base = 10000 / writers;
    for (qsizetype i = 0; i < writers; ++i)
        shares.append(double(i == 0 ? base + (10000 - base * writers) : base) / 100.0);
    return shares;
}

// When known is set, the file is not read, and tags and created stay empty.
struct FileRead {
    bool known = false;
    std::optional<AudioTags> tags;  // none: the file could not be read
    std::optional<Date> created;
};

void addSong(ScanPlan& plan, const QString& path, const FileRead& read, const ScanOptions& options) {
    // Only called when read.tags holds a value.
    const AudioTags& tags = *read.tags;
    Song song = SongTags::newSong(tags);
    if (tags.artist.isEmpty()) song.artist = options.defaultArtist;
    if (read.created) song.dateCreated = read.created;
    song.label = options.defaultLabel;
    song.status = QStringLiteral("Mastered");

    static const QRegularExpression separators(QStringLiteral("[,/;]"));
    QStringList writers;
    // The composer is split on commas, slashes and semicolons, and empty pieces are dropped. "A, B
    // / C;" gives three writers.
    for (const QString& part : tags.composer.split(separators)) {
        const QString name = Text::trimSpacesTabs(part);
        if (!name.isEmpty()) writers.append(name);
    }
    // The max keeps evenShares from dividing by zero when there are no writers; the loop then adds
    // no credits.
    const QList<double> shares = evenShares(std::max<qsizetype>(writers.size(), 1));
    for (qsizetype k = 0; k < writers.size(); ++k) {
        Credit credit;
        credit.songId = song.id;
        credit.name = writers[k];
        credit.role = QStringLiteral("Writer");
        credit.pro = QStringLiteral("None");
        credit.sortIndex = k;
        credit.split = shares[k];
        plan.bundle.credits.push_back(std::move(credit));
    }
    // A single writer gets 100 with no note. Only an even split between several writers asks the
    // user to check the shares.
    if (writers.size() >= 2) {
        if (!song.notes.isEmpty()) song.notes += u'\n';
        song.notes += QStringLiteral(
            "Writers imported from the file's Composer tag with an even split \u2014 check the real shares.");
    }

    FileLink link;
    link.songId = song.id;
    link.kind = QStringLiteral("Master Audio");
    link.path = path;
    link.label = AudioFormats::lastPathComponent(path);
    plan.bundle.files.push_back(std::move(link));
    // The credits and the link take song.id before the song is moved into the bundle.
    plan.bundle.songs.push_back(std::move(song));
    ++plan.added;
}

}  // namespace

Listing audioFiles(const QString& folder) {
    Listing listing;
    QString root = folder;
    while (root.size() > 1 && root.endsWith(u'/')) root.chop(1);
    std::vector<QString> pending = {root};
    while (!pending.empty()) {
        const QString dir = std::move(pending.back());
        pending.pop_back();
        // The handle is closed by closedir on every way out of the loop, including the continues.
        const std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(QFile::encodeName(dir).constData()), ::closedir);
        if (!handle) {
            listing.unreadable.append(dir);
            continue;
        }
        const int dirFd = ::dirfd(handle.get());
        while (const dirent* entry = ::readdir(handle.get())) {
            if (entry->d_name[0] == '.') continue;  // hidden entries, "." and ".."
            const std::optional<QString> name = utf8Name(entry->d_name);
            const QString path =
                (dir == QLatin1String("/") ? QString() : dir) + u'/' + name.value_or(QString::fromUtf8(entry->d_name));
            if (!name) {
                listing.unreadable.append(path);
                continue;
            }
            unsigned char type = entry->d_type;
            // Some file systems report DT_UNKNOWN. fstatat without following links classifies the
            // entry, anything neither a folder nor a regular file counts as a link and is skipped,
            // and an entry that cannot be stat'ed is dropped.
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(info.st_mode) ? DT_DIR : (S_ISREG(info.st_mode) ? DT_REG : DT_LNK);
            }
            // Links are never pushed, so a link loop cannot recurse.
            if (type == DT_DIR)
                pending.push_back(path);
            else if (type == DT_REG && AudioFormats::isAudio(*name))
                listing.files.append(path);
        }
    }
    // readdir order is arbitrary, so both lists are sorted, which makes the scan's order the same
    // on every run.
    std::stable_sort(listing.files.begin(), listing.files.end(), codePointLess);
    std::sort(listing.unreadable.begin(), listing.unreadable.end(), codePointLess);
    return listing;
}

ScanOptions ScanOptions::current() { return ScanOptions{Prefs::defaultArtist(), Prefs::defaultLabel()}; }

QString ScanPlan::text() const {
    QString out =
        QString::number(added) + QStringLiteral(" added, ") + QString::number(skipped) + QStringLiteral(" skipped");
    if (!unreadable.isEmpty()) {
        QStringList names;
        // At most three names are shown; with five unreadable files the text ends "5 couldn't be
        // read: “a”, “b”, “c”, …".
        for (qsizetype i = 0; i < unreadable.size() && i < 3; ++i)
            names.append(QStringLiteral("“%1”").arg(AudioFormats::lastPathComponent(unreadable[i])));
        if (unreadable.size() > 3) names.append(QStringLiteral("…"));
        out += QStringLiteral(", ") + QString::number(unreadable.size()) + QStringLiteral(" couldn't be read: ") +
               names.join(QStringLiteral(", "));
    }
    return out;
}

QSet<QString> knownPaths(const CatalogReader& catalog) {
    QSet<QString> known;
    known.reserve(qsizetype(catalog.files().size()));
    // Stored in canonical form because scan canonicalises each path before the lookup.
    for (const FileLink& link : catalog.files()) known.insert(Text::canonical(link.path));
    return known;
}

ScanPlan scan(const QString& folder, const QSet<QString>& known, const ScanOptions& options, const Work& work) {
    return scan(audioFiles(folder), known, options, work);
}

ScanPlan scan(const Listing& listing, const QSet<QString>& known, const ScanOptions& options, const Work& work) {
    ScanPlan plan;
    plan.bundle.label = QStringLiteral("scan");
    const QStringList& files = listing.files;
    // Slot i is filled by the first callback on any pool thread and consumed in order by the
    // second, with at most max(2, poolSize × 2) files in flight, so the plan matches a sequential
    // scan.
    std::vector<FileRead> reads(size_t(files.size()));
    QStringList unreadableFiles;

    Parallel::ordered(
        reads.size(), std::max(2, Parallel::poolSize() * 2),
        [&](size_t i) {
            FileRead& read = reads[i];
            const QString& path = files[qsizetype(i)];
            read.known = known.contains(Text::canonical(path));
            if (read.known) return;
            read.tags = readTagsOfReadable(path);
            // The creation time is only looked up for files whose tags could be read.
            if (read.tags) read.created = createdAt(path);
        },
        [&](size_t i) {
            work.report(i + 1, reads.size());
            // Moved out so the slot's tags are freed once the record is built.
            FileRead read = std::move(reads[i]);
            if (read.known) {
                ++plan.skipped;
                return;
            }
            if (read.tags)
                addSong(plan, files[qsizetype(i)], read, options);
            else
                unreadableFiles.append(files[qsizetype(i)]);
        },
        work.stop);
    // After a stop, this throws and the partial plan is dropped.
    WorkStopped::check(work);
    // Files that failed to read come first, then the folders and names the listing could not read.
    plan.unreadable = unreadableFiles + listing.unreadable;
    return plan;
}

ScanPlan importFolder(const QString& folder, CatalogStore& store, const Work& work) {
    // Runs the scan against the store's own links and settings, then writes the bundle. The plan
    // is returned for its counts and text.
    ScanPlan plan = scan(folder, knownPaths(store), ScanOptions::current(), work);
    ImportWriter::write(store, plan.bundle);
    return plan;
}

}  // namespace AudioScanner
