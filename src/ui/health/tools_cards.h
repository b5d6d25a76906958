#pragma once

#include <QWidget>

#include "ui/health/tools_tally.h"
#include "ui/kit/ordered_rows_model.h"
#include "ui/kit/panels.h"

class AppContext;
class QLabel;
class QTableView;
class QVBoxLayout;

// A card of the tools page: a symbol and a title in the accent gradient, a description that
// wraps, and the card's items under it, on a glass panel.
class ToolCard : public GlassPanel {
    Q_OBJECT

public:
    ToolCard(const QString& title, const QString& symbol, const QString& description, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    QLabel* description() const { return description_; }
    void add(QWidget* item);
    void add(QLayout* item);

private:
    QString title_;
    QLabel* description_;
    QVBoxLayout* column_;
};

// The loudness report's rows as a table: song, LUFS, LRA, true peak, check. The rows are
// the tally's loudness rows (song slots); each cell is read from the song when asked.
class LoudnessModel : public OrderedRowsModel {
    Q_OBJECT

public:
    enum Column { song, lufs, range, truePeak, check, columns };

    LoudnessModel(AppContext& app, const ToolsTally& tally, QObject* parent = nullptr);
    // The song id of a row.
    QString songId(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    AppContext& app_;
    const ToolsTally& tally_;
};

// The loudness card's table view: the song column takes the width the others leave; a click
// on a title opens the song on its "File & Tags" tab.
class LoudnessTable : public QWidget {
    Q_OBJECT

public:
    LoudnessTable(AppContext& app, const ToolsTally& tally, QWidget* parent = nullptr);
    LoudnessModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    // Fits the height to the rows (up to twelve) after they changed.
    void fitRows();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMetrics();
    AppContext& app_;
    LoudnessModel* model_;
    QTableView* view_;
};
