#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class CatalogReader;

// What the "Sync Pipeline" board shows of the catalogue's sync deals: the deals passing the
// media menu and the window's search, the deals of each stage's column, the fee sums in the
// reporting currency and the win rate. Pure; main thread (it reads the store's lists).
// Deals are named by their positions in the store's list, in store order.
namespace SyncBoard {

inline const QString allMedia = QStringLiteral("All Media");

struct Filter {
    QString media = allMedia;  // "All Media" or one media type (exact text)
    QString search;            // the window's search text as typed
};

// The deals on the board: the media type matches exactly (unless "All Media") and the
// lower-cased search text, not trimmed, occurs in the licensee, project, media type,
// territory and the title of the deal's song, joined by single spaces and lower-cased.
std::vector<qsizetype> deals(const CatalogReader& catalog, const Filter& filter);

// The stages shown as columns, in order; "Passed" only when asked for.
QStringList visibleStages(bool showPassed);

// The board deals in a stage (exact text), the most recently updated first; deals updated
// at the same moment keep the store's order.
std::vector<qsizetype> column(const CatalogReader& catalog, const std::vector<qsizetype>& board, const QString& stage);

// The sum of the fees of the board deals in any of `stages` whose currency is exactly
// `currency` (summed exactly, MoneySum); deals in other currencies are left out, never
// converted.
double feeSum(const CatalogReader& catalog, const std::vector<qsizetype>& board, const QStringList& stages,
              const QString& currency);

// Won ("Licensed", "Paid") of decided ("Licensed", "Paid", "Passed") board deals.
struct WinRate {
    int won = 0;
    int decided = 0;
    // "—" when nothing is decided, else the whole percentage cut toward zero and "%".
    QString value() const;
    // "2 of 3 decided deals".
    QString detail() const;
};
WinRate winRate(const CatalogReader& catalog, const std::vector<qsizetype>& board);

}  // namespace SyncBoard
