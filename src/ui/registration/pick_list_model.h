#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

class PrepSession;
struct StoreChange;

// The songs of the Copyright Prep song list: every song of the catalogue in its stored
// order, narrowed by the filter, each row telling whether the song is picked. A new
// filter resets the rows (a filter that only grows looks at the rows already listed);
// a change to a few songs updates, adds or removes just their rows; a change of the
// picked songs repaints rows without touching them. Main thread only.
class PickListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        songIdRole = Qt::UserRole + 1,  // QString
        pickedRole,                     // bool
        publishedRole,                  // bool
        markRole,                       // QString: "registered", "filed" or empty
        writersRole,                    // QString: the writers' names joined by ", "
    };

    explicit PickListModel(PrepSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The filter as typed; blanks and tabs around it do not count.
    void setFilter(const QString& typed);
    const QString& filter() const { return filter_; }
    QString songId(int row) const;
    // The row of a listed song, or -1.
    int rowOf(const QString& songId) const;

private:
    void refilter(const std::vector<qint32>* within);
    void followStore(const StoreChange& change);

    PrepSession& session_;
    QString filter_;            // effective (trimmed)
    std::vector<qint32> rows_;  // slots of the catalogue's song list, ascending (its order)
    qsizetype songCount_ = 0;   // songs in the catalogue when the rows were made
};
