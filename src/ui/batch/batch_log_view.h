#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

#include "ui/kit/theme.h"

// The lines of a batch's log as a list: each line as it is, coloured as LogColors says, with
// its whole text as its tooltip where the view cuts it with "…". It keeps the record's own
// list (shared, not copied) and lays out only the lines on screen: a batch over a whole
// catalogue has a few hundred thousand lines, which as a text document held several times
// their own size for as long as the sheet showed them. Selected lines are copied whole
// (Copy), in the log's order.
class BatchLogView : public QListView {
    Q_OBJECT

public:
    explicit BatchLogView(QWidget* parent = nullptr);

    void setLines(const QStringList& lines, const Theme& theme);
    const QStringList& lines() const;
    // The lines shown, joined by line feeds.
    QString shownText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Lines;
    Lines* lines_;
};
