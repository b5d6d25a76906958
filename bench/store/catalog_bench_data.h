#pragma once

#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/catalog_fixture.h"
#include "store/catalog_store.h"
#include "store/deleted_bundle.h"

// The benchmark catalogue: songs with 5 credits, 2 royalty lines and 1 file link each.
// File links point into `fileDir`; every tenth file exists there, the rest are missing.
namespace benchdata {

// The sizes every per-record benchmark runs at: a change must cost the same at each.
constexpr int kSizes[] = {10'000, 100'000, 300'000, 1'000'000};

// Songs `first` to `first + songCount - 1` with their records.
inline DeletedBundle makeCatalogue(int songCount, const QString& fileDir, int first = 0) {
    DeletedBundle b;
    b.label = QStringLiteral("benchmark");
    b.songs = makeSongs(songCount, first);
    b.credits = makeCredits(b.songs, 5);
    b.royalties.reserve(b.songs.size() * 2);
    b.files.reserve(b.songs.size());
    QDir().mkpath(fileDir);
    int i = first;
    for (const Song& s : b.songs) {
        for (int k = 0; k < 2; ++k) {
            RoyaltyEntry line;
            line.songId = s.id;
            line.amount = 10.5 + k;
            line.currency = k == 0 ? QStringLiteral("USD") : QStringLiteral("EUR");
            line.periodStart = Date{1.7e9 + k * 2.6e6};
            line.periodEnd = Date{1.7e9 + (k + 1) * 2.6e6};
            b.royalties.push_back(std::move(line));
        }
        FileLink link;
        link.songId = s.id;
        link.path = fileDir + QStringLiteral("/master-%1.wav").arg(i);
        if (i % 10 == 0) QFile(link.path).open(QIODevice::WriteOnly);
        b.files.push_back(std::move(link));
        ++i;
    }
    return b;
}

// Above this size the whole catalogue is not kept as a bundle beside the store (it
// would take gigabytes): it is written in parts, and no benchmark inserts it whole.
constexpr int kLargestBundle = 300'000;

// A catalogue of one size on disk, its bundle (up to kLargestBundle songs), and a store
// opened on it (with the rules given), shared by the benchmarks of that size; made
// again when the size changes, after the previous one is gone.
struct StoredCatalogue {
    QTemporaryDir dir;
    QString folder;
    DeletedBundle bundle;
    std::unique_ptr<CatalogStore> store;
};

inline StoredCatalogue& storedCatalogue(int songs, CatalogStore::HealthRules rules = {}) {
    static std::unique_ptr<StoredCatalogue> current;
    static int size = -1;
    if (size != songs || !current) {
        current.reset();
        malloc_trim(0);
        current = std::make_unique<StoredCatalogue>();
        current->folder = current->dir.filePath(QStringLiteral("catalog"));
        current->store = std::make_unique<CatalogStore>(current->folder, QStringLiteral("Cadenzo.sqlite"), rules);
        const QString files = current->dir.filePath(QStringLiteral("files"));
        if (songs <= kLargestBundle) {
            current->bundle = makeCatalogue(songs, files);
            current->store->bundles().insert(current->bundle);
        } else {
            constexpr int kPart = 100'000;
            for (int first = 0; first < songs; first += kPart) {
                current->store->bundles().insert(makeCatalogue(std::min(kPart, songs - first), files, first));
                malloc_trim(0);
            }
        }
        size = songs;
    }
    return *current;
}

// A folder holding a stored catalogue of `songs` songs and nothing open on it, for a
// benchmark that opens it as the program does; made once per process.
inline const QString& catalogueOnDisk(int songs) {
    static QTemporaryDir dir;
    static const QString folder = [&] {
        const QString path = dir.filePath(QStringLiteral("catalog"));
        CatalogStore store(path);
        store.bundles().insert(makeCatalogue(songs, dir.filePath(QStringLiteral("files"))));
        return path;
    }();
    return folder;
}

// The process's resident memory, from /proc.
inline long long residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The heap bytes in use in the whole process (every malloc arena, mapped blocks
// included): what the allocator holds from the system minus its free chunks, so memory
// freed earlier and reused does not blur the difference between two readings.
inline long long heapInUse() {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    malloc_info(0, out);
    fclose(out);
    const std::string xml(text, size);
    free(text);
    // The process-wide totals follow the last arena.
    const std::string totals = xml.substr(xml.rfind("</heap>"));
    const auto value = [&](const std::string& tag) -> long long {
        const size_t at = totals.find(tag);
        if (at == std::string::npos) return 0;
        const size_t from = totals.find("size=\"", at) + 6;
        return std::stoll(totals.substr(from, totals.find('"', from) - from));
    };
    return value("<system type=\"current\"") + value("<total type=\"mmap\"") - value("<total type=\"fast\"") -
           value("<total type=\"rest\"");
}

}  // namespace benchdata
