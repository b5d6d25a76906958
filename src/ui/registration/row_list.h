#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ui/kit/themed.h"

// A list of rows of one kind of widget, any number of them, on a scrolling page. Only the
// rows in view exist as widgets: a plan of 100,000 applications builds the dozen that
// show. When every row fits in about a screen the list is as tall as its rows and does not
// scroll; otherwise it is a screen tall (or as tall as its tallest row in view) and scrolls
// a row at a time, and a wheel turn at either end scrolls the page around it. A row keeps
// its widget while it stays in view; showRows() shows the rows in view again, for new
// content.
//
// The list keeps no row count of its own: it asks the model (`Rows::count`) each time it
// measures or places rows, so a layout pass that comes between a model's change and
// showRows() (a widget shown beside the list lays the page out at once) never reaches
// past the model's end. Such a pass finds the rows it knew gone and treats the model as
// new content. Every read of a row of the model goes through one checked reader: a row
// past the model's end stops the program at once, naming the list and the row, in every
// build, rather than reading past the end of the model's storage.
class RowList : public QAbstractScrollArea {
    Q_OBJECT

public:
    struct Rows {
        std::function<qsizetype()> count;               // how many rows the model has now
        std::function<QWidget*()> make;                 // a new row widget, not yet shown
        std::function<void(QWidget*, qsizetype)> show;  // fills a widget made by `make` for a row
        // What a row's height depends on: rows of equal shape are as tall at one width, in
        // this content and the next. A row out of view is measured once per shape; without
        // this, once per content.
        std::function<QString(qsizetype)> shape;
        // Which item a row shows (an application, a song), when rows can move or go: on
        // new content a widget follows its item to another row, so its texts mostly stay
        // as they were and need no new layout. Without this, a widget follows its row.
        std::function<QString(qsizetype)> key = {};
    };

    explicit RowList(Rows rows, QWidget* parent = nullptr);

    // The model's content changed: the rows in view are shown again. The first row in view
    // stays where it is when it still exists.
    void showRows();
    // The model's row count.
    qsizetype count() const { return std::max<qsizetype>(rows_.count(), 0); }
    void setSpacing(int spacing);

    // The first row in view, and scrolling so that `row` is the first (or as near as the
    // end of the list allows).
    qsizetype firstRow() const { return first_; }
    void scrollToRow(qsizetype row);
    // The widgets of the rows in view, in row order, and the row each shows.
    std::vector<QWidget*> shownWidgets() const;
    // The same, as the type `make` makes.
    template <class Row>
    std::vector<Row*> shownAs() const {
        std::vector<Row*> rows;
        for (QWidget* widget : shownWidgets()) rows.push_back(static_cast<Row*>(widget));
        return rows;
    }
    qsizetype rowOf(const QWidget* widget) const;
    // Whether the list is shorter than its rows (and scrolls).
    bool scrolls() const { return !current_.fitsAll; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QWidget* widget = nullptr;
        quint64 generation = 0;  // of the content it shows
        QString key;             // of the item it shows, when rows name theirs
    };
    // How the rows stand at one width of the list.
    struct Measure {
        bool fitsAll = true;
        int natural = 0;          // the height of every row when they all fit, else tallest()
        qsizetype topRows = 0;    // when they do not: how many rows from the top fit whole
        qsizetype lastFirst = 0;  // the first row in view when scrolled to the end
        bool endKnown = true;     // else lastFirst is the last row (the end is not measured yet)
    };

    // The tallest the list grows: most of the page's view, so the page around it stays
    // reachable.
    int tallest() const;
    // The width of the rows of a list `width` wide that scrolls: beside the scroll bar.
    int besideBar(int width) const;
    int rowHeight(QWidget* widget, int width) const;
    QWidget* widgetFor(qsizetype row, std::map<qsizetype, Shown>& taken);
    // The widget of the taken rows that showed the item `key`, taken out of them.
    std::optional<Shown> takeByKey(const QString& key, std::map<qsizetype, Shown>& taken);
    QWidget* probe();
    // The model's row, read only through these: each checks `row` against the model's
    // count now (`Rows::count`), whatever count the list kept.
    void showRow(QWidget* widget, qsizetype row);
    QString shapeOf(qsizetype row) const;
    QString keyOf(qsizetype row) const;
    qsizetype checkedRow(qsizetype row) const;
    // The model's row count; when it is not the one the list last saw, the content
    // changed without showRows() (yet): what was measured or shown is of other content.
    qsizetype rowCount();
    void forgetContent();
    int measuredHeight(qsizetype row, int width);
    const Measure& measureAt(int width, bool toTheEnd = false);
    // Whether `row` as the first in view is near enough the end that the end must be known.
    bool nearTheEnd(qsizetype row) const;
    // Forgets the heights of every shape (another zoom).
    void forgetHeights();
    void useMeasure(const Measure& measure);
    void place();
    // Measures at the list's width and places the rows in view: now, or once per turn of
    // the event loop.
    void placeNow();
    void schedulePlace();
    void watchPage();
    // The scrolling page around the list (its view bounds the list's height), once it has one.
    QAbstractScrollArea* findPage();

    Rows rows_;
    qsizetype seenCount_ = 0;  // the model's count when the list last looked
    qsizetype first_ = 0;
    int spacing_ = 0;
    quint64 generation_ = 1;
    std::map<qsizetype, Shown> shown_;  // rows in view
    std::vector<QWidget*> spare_;       // made, hidden, ready for a row
    QWidget* probe_ = nullptr;          // hidden, shows rows out of view to measure them
    // Row heights at a list width (the layout asks at several) by shape, and what they add
    // up to for the content of generation_.
    std::map<int, QHash<QString, int>> heights_;
    std::map<int, Measure> measures_;
    Measure current_;        // at the list's own width, as the scroll bar shows it
    int tallestInView_ = 0;  // of the rows placed last
    bool placing_ = false;
    bool placeQueued_ = false;
    QPointer<QAbstractScrollArea> page_;
    kit::Themed themed_;
};
