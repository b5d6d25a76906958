#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "model/catalog_fixture.h"
#include "store/deleted_bundle.h"

// The benchmark catalogue: songs with 5 credits, 2 royalty lines and 1 file link each.
// File links point into `fileDir`; every tenth file exists there, the rest are missing.
namespace benchdata {

inline DeletedBundle makeCatalogue(int songCount, const QString& fileDir) {
    DeletedBundle b;
    b.label = QStringLiteral("benchmark");
    b.songs = makeSongs(songCount);
    b.credits = makeCredits(b.songs, 5);
    b.royalties.reserve(b.songs.size() * 2);
    b.files.reserve(b.songs.size());
    QDir().mkpath(fileDir);
    int i = 0;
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

}  // namespace benchdata
