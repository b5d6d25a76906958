#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <vector>

#include "ui/kit/editor_sheet.h"

class CadenzoTextField;
class CatalogReader;
class QLabel;
class QListView;
class UIState;

// The songs a release can take: every song not excluded, in title order (stable), narrowed
// by a filter on title, version and artist, with the ticked ones numbered in the order
// they were ticked. Ticks survive the filter. The order and the lower-cased texts are
// worked out once, so a filter keystroke is one pass over them.
class ReleasePickerModel : public QAbstractListModel {
    Q_OBJECT

public:
    struct Candidate {
        QString id;
        QString title;  // as shown ("Untitled" for none)
        QString version;
        QString haystack;  // title, version and artist, lower-cased
    };

    ReleasePickerModel(const CatalogReader& catalog, const QSet<QString>& excluded, QObject* parent = nullptr);

    // Lower-cased, not trimmed.
    void setQuery(const QString& query);
    // Ticks the song, or unticks it (the later ones move up a place).
    void toggle(const QString& songId);
    const QStringList& picked() const { return picked_; }
    // The 1-based place of the song among the ticked ones, 0 when not ticked.
    int pickNumber(const QString& songId) const { return int(picked_.indexOf(songId)) + 1; }
    const Candidate& candidate(int row) const { return candidates_[size_t(visible_[size_t(row)])]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void pickedChanged();

private:
    std::vector<Candidate> candidates_;
    std::vector<int> visible_;
    QString query_;
    QStringList picked_;
};

// The sheet "Add Songs to Release": a filter field over the candidate songs, each a row
// that ticks or unticks on a click. Confirming hands the ticked ids over in tick order
// (picked) and closes; cancelling closes and hands nothing over. It writes nothing itself.
class SongPickerSheet : public EditorSheet {
    Q_OBJECT

public:
    SongPickerSheet(const CatalogReader& catalog, const QSet<QString>& excluded, QWidget* parent = nullptr);

    ReleasePickerModel* model() const { return model_; }
    CadenzoTextField* filter() const { return filter_; }
    QListView* list() const { return list_; }
    QLabel* emptyNote() const { return empty_; }

signals:
    void picked(const QStringList& songIds);

protected:
    // The filter takes the keys at once.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void applyMetrics();

    ReleasePickerModel* model_;
    CadenzoTextField* filter_;
    QLabel* empty_;
    QListView* list_;
    kit::Themed themed_;
};
