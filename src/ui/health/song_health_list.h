#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <vector>

#include "ui/health/health_figures.h"

class AppContext;

// The health screen's by-song view: one painted card per song (score ring, title, version
// and issue count, severity pills, "Open Song", a chevron from four issues on) and, while
// open, a line per issue with its hint and "Fix". A list view over a model, so a catalogue
// of 100,000 songs costs no widgets; a card's open state lives in the screen's set.
class SongHealthModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { EntryRole = Qt::UserRole + 1, OpenRole };

    SongHealthModel(AppContext& app, QSet<QString>& expanded, QObject* parent = nullptr);

    void setEntries(std::vector<HealthFigures::SongEntry> entries);
    const std::vector<HealthFigures::SongEntry>& entries() const { return entries_; }
    bool isOpen(const HealthFigures::SongEntry& entry) const;
    // Opens or closes the card of the row (only cards with four or more issues close).
    void toggle(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    AppContext& app() const { return app_; }

private:
    AppContext& app_;
    QSet<QString>& expanded_;
    std::vector<HealthFigures::SongEntry> entries_;
};

// Where each part of a song card lies, for painting and for clicks.
struct SongCardGeometry {
    QRectF card, ring, title, subtitle, openSong, chevron;
    std::vector<QRectF> pills;
    std::vector<QRectF> rows, fixes;
};

class SongHealthDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SongHealthDelegate(SongHealthModel& model, QObject* parent = nullptr);

    SongCardGeometry geometry(const QRect& rect, const HealthFigures::SongEntry& entry, bool open) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    double zoom() const;
    SongHealthModel& model_;
};

class SongHealthList : public QListView {
    Q_OBJECT

public:
    SongHealthList(AppContext& app, QSet<QString>& expanded, QWidget* parent = nullptr);
    SongHealthModel* songModel() const { return model_; }
    SongHealthDelegate* delegate() const { return delegate_; }

private:
    SongHealthModel* model_;
    SongHealthDelegate* delegate_;
};
