/*
 * Computes what the sync board shows, naming deals by their positions in the store's deal list.
 * deals filters the store by media type and search text, and every other function works on the
 * positions it returns: column picks and orders one stage's deals, feeSum totals fees in one
 * currency, and winRate counts the decided deals. Song titles for the search are looked up once
 * per song.
 */
#include "ui/sync/sync_board_model.h"

#include <QHash>
#include <algorithm>

#include "model/money.h"
#include "model/money_sum.h"
#include "model/search_form.h"
#include "model/vocab.h"
#include "store/catalog_reader.h"

namespace SyncBoard {

// Both the query and each deal's joined text go through Text::searchForm, so they are compared in
// the same form. A deal whose song is missing searches with an empty title.
std::vector<qsizetype> deals(const CatalogReader& catalog, const Filter& filter) {
    const RecordList<SyncDeal>& all = catalog.syncDeals();
    const bool anyMedia = filter.media == allMedia;
    const QString query = Text::searchForm(filter.search);
    QHash<QString, QString> titles;  // song id → its title, for the search
    const auto titleOf = [&](const QString& songId) -> const QString& {
        auto it = titles.find(songId);
        if (it == titles.end()) {
            const auto slot = catalog.index().songPosition(songId);
            const bool found = slot && catalog.songs().contains(*slot);
            it = titles.insert(songId, found ? catalog.songs()[*slot].title.toQString() : QString());
        }
        return *it;
    };
    std::vector<qsizetype> out;
    // i starts at −1 and is advanced before any test, so a skipped deal still moves it on and
    // positions match the store.
    qsizetype i = -1;
    for (const SyncDeal& deal : all) {
        ++i;
        if (!anyMedia && deal.mediaType != filter.media) continue;
        if (!query.isEmpty()) {
            const QString text = deal.licensee + QLatin1Char(' ') + deal.project + QLatin1Char(' ') + deal.mediaType +
                                 QLatin1Char(' ') + deal.territory + QLatin1Char(' ') + titleOf(deal.songId);
            if (!Text::searchForm(text).contains(query)) continue;
        }
        out.push_back(i);
    }
    return out;
}

QStringList visibleStages(bool showPassed) {
    QStringList stages = Vocab::syncStages();
    // Removes every "Passed" entry, keeping the other stages in vocabulary order.
    if (!showPassed) stages.removeAll(QStringLiteral("Passed"));
    return stages;
}

std::vector<qsizetype> column(const CatalogReader& catalog, const std::vector<qsizetype>& board, const QString& stage) {
    // The deals by place, found once: the sort reads them many times over.
    const std::vector<const SyncDeal*> all = catalog.syncDeals().pointers();
    std::vector<qsizetype> out;
    for (const qsizetype at : board)
        if (all[size_t(at)]->stage == stage) out.push_back(at);
    std::stable_sort(out.begin(), out.end(),
                     [&](qsizetype a, qsizetype b) { return all[size_t(b)]->updatedAt < all[size_t(a)]->updatedAt; });
    return out;
}

double feeSum(const CatalogReader& catalog, const std::vector<qsizetype>& board, const QStringList& stages,
              const QString& currency) {
    MoneySum sum;
    for (const qsizetype at : board) {
        const SyncDeal& deal = catalog.syncDeals()[size_t(at)];
        // Money::inCurrency decides which deals count; MoneySum accumulates their fees.
        if (Money::inCurrency(deal.currency, currency) && stages.contains(deal.stage)) sum += deal.fee;
    }
    return sum.value();
}

QString WinRate::value() const {
    if (decided == 0) return QStringLiteral("—");
    // The 64-bit product keeps won × 100 from overflowing, and integer division cuts toward zero:
    // 2 of 3 gives 66%.
    return QString::number(qint64(won) * 100 / decided) + QLatin1Char('%');
}

QString WinRate::detail() const {
    return QString::number(won) + QStringLiteral(" of ") + QString::number(decided) + QStringLiteral(" decided deals");
}

WinRate winRate(const CatalogReader& catalog, const std::vector<qsizetype>& board) {
    WinRate rate;
    for (const qsizetype at : board) {
        const QString& stage = catalog.syncDeals()[size_t(at)].stage;
        // Stages other than Licensed, Paid and Passed count toward neither figure.
        const bool won = stage == QLatin1String("Licensed") || stage == QLatin1String("Paid");
        rate.won += won ? 1 : 0;
        rate.decided += won || stage == QLatin1String("Passed") ? 1 : 0;
    }
    return rate;
}

}  // namespace SyncBoard
