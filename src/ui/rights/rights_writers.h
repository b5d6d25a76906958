#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/core/ordered_rows.h"

class CatalogReader;
struct StoreChange;

// One line of the writers table: every writer credit of one exact name.
struct WriterSummary {
    QString name;
    QStringList pros;        // distinct, non-empty, ascending by character code
    QStringList ipis;        // likewise
    QStringList publishers;  // likewise
    int songs = 0;           // distinct songs credited
    double avgShare = 0;     // sum of splits over the number of credits

    bool proConflict() const { return pros.size() >= 2; }
};

// The writers table's lines: the catalogue's writer credits with a name grouped by that
// name (exactly: no trimming, no case folding), most songs first, equal counts by name
// (character code), narrowed by the search on names.
//
// Grouped once over every credit (group() on any thread, from a snapshot say, then
// adopt(); or rebuild() for both at once), then patched by the store's notices: the
// credits of each song a notice names leave their groups as they were last seen and join
// them as they are now, so a credit saved costs its song's few credits, never a pass over
// the catalogue. A group whose figures change is re-placed on OrderedRows and reported to
// the listener (a changed song count is a move); a group that empties leaves, a new name
// arrives. The search is a new filter (the view resets around setSearch()). Main thread,
// but for group(); no widgets.
class RightsWriters {
public:
    // The groups of a catalogue with what they were made of, as group() makes them.
    class Groups;

    RightsWriters();
    ~RightsWriters();
    RightsWriters(const RightsWriters&) = delete;
    RightsWriters& operator=(const RightsWriters&) = delete;

    // Groups every writer credit of a catalogue. Any thread, with a catalogue no one
    // writes meanwhile.
    static std::shared_ptr<Groups> group(const CatalogReader& catalog);
    // Takes the groups in (the view resets around it).
    void adopt(std::shared_ptr<Groups> groups);
    // Both at once.
    void rebuild(const CatalogReader& catalog);
    // Follows a notice that does not want a rebuild (RightsModel::wantsRebuild).
    void apply(const CatalogReader& catalog, const StoreChange& change, RowListener& listener);
    // The lower-cased search; a new filter.
    void setSearch(const QString& query);

    qsizetype rowCount() const { return shown_.size(); }
    // A line, as a copy (shared texts).
    WriterSummary row(qsizetype at) const;
    // The rows shown, in order (tests).
    std::vector<WriterSummary> rows() const;

private:
    bool before(int a, int b) const;
    bool shows(int group) const;
    void refilter();

    std::shared_ptr<Groups> groups_;
    OrderedRows<int> shown_;
    QString query_;
};
