#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QString>
#include <QWidget>
#include <vector>

#include "model/record_list.h"
#include "model/song.h"

class CatalogStore;
class QComboBox;
struct StoreChange;

// Every song of the catalogue as the entries of a song picker, after one optional empty
// entry: "Unassigned" when no song may be chosen, else "Choose a song…" while none is
// chosen yet. Songs are ordered by their stored title with the locale's case-insensitive
// comparison; songs whose titles compare equal keep the catalogue's order. An entry reads
// the song's display title, with " (version)" unless the version is exactly "Original
// Mix". Only the rows the view shows are ever formatted, so a catalogue of 100,000 songs
// costs one sort (of collation keys, made on the thread pool) and no per-row work.
// Follows every change of the catalogue's songs: a few songs written or removed move,
// join or leave the list in place; a change of the whole catalogue rebuilds it.
class SongPickerModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int songIdRole = Qt::UserRole + 1;

    SongPickerModel(CatalogStore& store, bool allowNone, QObject* parent = nullptr);

    // Positions into `songs` in entry order.
    static std::vector<qint32> order(const RecordList<Song>& songs);
    static QString entryText(const Song& song);
    static QString noneText(bool allowNone);

    bool allowNone() const { return allowNone_; }
    // The chosen id, which decides whether "Choose a song…" is listed.
    void setChosen(const QString& songId);
    // The row of a song id (the empty id: the empty entry), or -1 when none shows it.
    int rowOf(const QString& songId) const;
    // The id of a row's entry (empty for the empty entry).
    QString idAt(int row) const;
    bool hasEmptyEntry() const { return emptyEntry_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // One song in the list: its id and the title it is sorted by.
    struct Entry {
        QString id;
        QString title;
    };
    // Above this many songs changed at once, the list is built afresh.
    static constexpr qsizetype followLimit = 64;

    // Appends an entry for every song, in entry order.
    void fill();
    void rebuild();
    void follow(const StoreChange& change);
    // Moves, adds or drops the song's entry as the catalogue now holds it.
    void follow(const QString& songId);
    const Song* song(const QString& id) const;
    // Whether the entry sorts before the song: by title, then by catalogue position.
    bool before(const Entry& entry, const Song& song) const;
    qsizetype entryOf(const QString& id) const;
    int firstSongRow() const { return emptyEntry_ ? 1 : 0; }

    CatalogStore& store_;
    bool allowNone_;
    bool emptyEntry_;
    std::vector<Entry> entries_;  // in entry order
    QCollator collator_;          // the order's: the locale's, ignoring case
};

// The song a record belongs to, chosen under a caption from a pop-up list over a
// SongPickerModel. The caller owns the id: songIdEdited() announces the user's choice;
// setSongId() shows a value without announcing it. An id that names no song shows no
// chosen entry and stays as it is until the user chooses one.
class SongPicker : public QWidget {
    Q_OBJECT

public:
    SongPicker(CatalogStore& store, const QString& label, const QString& songId, bool allowNone = false,
               QWidget* parent = nullptr);

    const QString& songId() const { return songId_; }
    void setSongId(const QString& songId);
    QComboBox* combo() const { return combo_; }
    SongPickerModel* model() const { return model_; }
    // The text of the entry shown as chosen (empty when none).
    QString shownText() const;
    // Chooses the entry at `row` as the user would.
    void choose(int row);

signals:
    void songIdEdited(const QString& songId);

private:
    void showChosen();

    QString songId_;
    SongPickerModel* model_;
    QComboBox* combo_;
};
