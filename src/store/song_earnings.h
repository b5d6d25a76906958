#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class CatalogStore;

// The royalty totals per song that the store keeps (CatalogStore::earnings()),
// counting only lines in the reporting currency (Prefs::currency()). Kept in step with
// every royalty change; a change of the currency preference (through Prefs)
// recomputes them with a notice of its own.
class SongEarnings {
public:
    explicit SongEarnings(CatalogStore& store) : store_(store) {}
    SongEarnings(const SongEarnings&) = delete;
    SongEarnings& operator=(const SongEarnings&) = delete;

    const QHash<QString, double>& totals() const { return totals_; }
    // Every total from the store's lines, with a notice for the whole catalogue.
    void recompute();

private:
    friend class CatalogStore;
    // Recomputes when the reporting currency changes, for as long as the store lives.
    void followCurrency();
    // The lines of these songs changed (memory and index are up to date).
    void refresh(const QSet<QString>& songIds);
    // Takes totals made with a whole catalogue; returns the ones they replace.
    QHash<QString, double> replace(QHash<QString, double> totals);

    CatalogStore& store_;
    QHash<QString, double> totals_;
};
