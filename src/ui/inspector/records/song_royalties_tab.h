#pragma once

#include <QPointer>
#include <vector>

#include "model/royalty_entry.h"
#include "model/royalty_math.h"
#include "ui/inspector/records/royalty_editor.h"
#include "ui/kit/bar_chart.h"
#include "ui/kit/form_parts.h"

class AppContext;
class IconButton;
class NeonButton;
class StatTile;

// One royalty line as a row: source and payer over the period (with the units when
// there are any), the amount in the line's own currency, and Edit.
class RoyaltyRow : public QWidget {
    Q_OBJECT

public:
    explicit RoyaltyRow(const RoyaltyEntry& line, QWidget* parent = nullptr);

    const RoyaltyEntry& line() const { return line_; }
    IconButton* editButton() const { return edit_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void editRequested(const RoyaltyEntry& line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RoyaltyEntry line_;
    IconButton* edit_;
    kit::Themed themed_;
};

// The inspector's "Royalties" tab for one song: what it earned in the reporting
// currency and its streams, a chart of the earnings by month (when it has lines), and
// its statement lines newest first, at most 60 (a line says how many more the ledger
// holds), each opening the royalty editor; "Add Income" starts a new line. Follows
// every change of the song's lines and of the reporting currency.
class SongRoyaltiesTab : public FormColumn {
    Q_OBJECT

public:
    SongRoyaltiesTab(AppContext& app, const QString& songId, QWidget* parent = nullptr);

    StatTile* earnedTile() const { return earned_; }
    StatTile* streamsTile() const { return streams_; }
    BarChart* chart() const { return chart_; }
    // Whether the chart shows (it does while the song has any line).
    bool chartShown() const;
    NeonButton* addButton() const { return add_; }
    NoteLabel* emptyNote() const { return empty_; }
    NoteLabel* capNote() const { return cap_; }
    QList<RoyaltyRow*> rows() const;
    RoyaltyEditor* editor() const { return editor_; }

    // The chart's columns: every month from the earliest to the latest, a bar where
    // there is income.
    static std::vector<BarChartColumn> chartColumns(const std::vector<RoyaltyMath::MonthAmount>& months);

    // The unsaved line "Add Income" starts from: this song, the reporting currency, a
    // period from a month ago to now.
    RoyaltyEntry newLine() const;
    RoyaltyEditor* edit(const RoyaltyEntry& line);

private:
    void refresh();
    void applyMetrics();

    AppContext& app_;
    QString songId_;
    StatTile* earned_;
    StatTile* streams_;
    QWidget* chartBox_;
    BarChart* chart_;
    NeonButton* add_;
    NoteLabel* empty_;
    QWidget* list_;
    NoteLabel* cap_;
    QPointer<RoyaltyEditor> editor_;
    kit::Themed themed_;
};
