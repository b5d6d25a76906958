#pragma once

#include <QAbstractListModel>
#include <QListView>

#include "batch/batch_log_lines.h"
#include "ui/kit/theme.h"

// The lines of a batch's log as a list: each line as it is, coloured as LogColors says, with
// its whole text as its tooltip where the view cuts it with "…". It keeps the record's own
// compact lines (shared, not copied) and makes texts of and lays out only the lines on
// screen: a batch over a whole catalogue has a few hundred thousand lines, which as a text
// document held several times their own size for as long as the sheet showed them. Selected lines are copied whole
// (Copy), in the log's order.
class BatchLogView : public QListView {
    Q_OBJECT

public:
    explicit BatchLogView(QWidget* parent = nullptr);

    void setLines(const BatchLogLines& lines, const Theme& theme);
    const BatchLogLines& lines() const;
    // The lines shown, joined by line feeds.
    QString shownText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Lines;
    Lines* lines_;
};
