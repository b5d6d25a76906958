/*
 * Builds a song's Royalties tab: two stat tiles, a month bar chart on a rounded plate, and one
 * painted RoyaltyRow for each statement line, up to the list limit. refresh() reads the song's
 * lines from the catalogue store and totals them with RoyaltyMath in the reporting currency from
 * Prefs. It then deletes and recreates every row. It runs at construction and after any store
 * change that touches royalties and affects this song. chartColumns() turns the month totals into
 * labelled columns. Rows and "Add Income" both open the editor through edit(), which never opens a
 * second one while one is visible.
 */
#include "ui/inspector/records/song_royalties_tab.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_change.h"
#include "ui/inspector/records/record_lines.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/inspector/records/royalty_editor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/paint.h"

namespace {

// The chart on its plate: white at 4 %, radius 12, 10 inside.
class ChartPlate : public QWidget {
public:
    // metrics() runs only once the layout exists, because it sets that layout's margins; the
    // themed callback runs it again later.
    ChartPlate(BarChart* chart, QWidget* parent = nullptr) : QWidget(parent), themed_(this, [this] { metrics(); }) {
        auto* box = new QVBoxLayout(this);
        box->addWidget(chart);
        metrics();
    }

protected:
    // The plate fills the whole widget with a zoomed radius of 12, and the chart sits inside it,
    // inset by the margins.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        RecordPaint::plate(p, rect(), themed_.z(12));
    }

private:
    void metrics() { layout()->setContentsMargins(themed_.ui().pad(10)); }
    kit::Themed themed_;
};

// sizeHint and paintEvent share these three fonts, so the heights a row measures match the text it
// draws.
QFont sourceFont(const UIState& ui) { return ui.font(12, kit::Weight::semibold); }
QFont periodFont(const UIState& ui) { return ui.font(10); }
QFont amountFont(const UIState& ui) { return ui.font(13, kit::Weight::bold); }

// More months than this between the first and the last bar are drawn without the
// empty months between them (a date typed decades off would otherwise make bars
// thinner than a pixel).
constexpr int maxMonthColumns = 600;

}  // namespace

// ---- RoyaltyRow ----------------------------------------------------------------------

RoyaltyRow::RoyaltyRow(const RoyaltyEntry& line, QWidget* parent)
    : QWidget(parent),
      line_(line),
      edit_(new IconButton(QStringLiteral("pencil"), QStringLiteral("Edit"), this)),
      themed_(this) {
    // The fixed vertical policy keeps each row at its sizeHint height, while it still stretches
    // across the list.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(edit_, &QAbstractButton::clicked, this, [this] { emit editRequested(line_); });
}

// The height is the tallest of three things: the two text lines with 1 px between them, the amount
// line, and the 26 px edit button. Zoomed padding of 8 is added above and below. Example at zoom
// 1: 16 + 1 + 13 = 30, which beats 26, so the row is 30 + 16 = 46 tall.
QSize RoyaltyRow::sizeHint() const {
    const UIState& ui = themed_.ui();
    const double text = QFontMetricsF(sourceFont(ui)).height() + 1 + QFontMetricsF(periodFont(ui)).height();
    const double inner = std::max({text, QFontMetricsF(amountFont(ui)).height(), ui.z(26)});
    return QSize(ui.zi(360), int(std::ceil(inner + 2 * ui.z(8))));
}

// Only the width can shrink, to 200; the height stays the sizeHint height.
QSize RoyaltyRow::minimumSizeHint() const { return QSize(themed_.zi(200), sizeHint().height()); }

// The edit button is a square of side 26, 8 from the right edge and centred vertically. Example: a
// row 46 tall puts it at y = (46 - 26) / 2 = 10.
void RoyaltyRow::resizeEvent(QResizeEvent*) {
    const int side = themed_.zi(26);
    edit_->setGeometry(width() - themed_.zi(8) - side, (height() - side) / 2, side, side);
}

void RoyaltyRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UIState& ui = themed_.ui();
    const Theme& theme = themed_.theme();
    RecordPaint::plate(p, rect(), ui.z(8));
    const double pad = ui.z(8);
    const double gap = ui.z(8);
    const QString amount = Fmt::money(line_.amount, line_.currency);
    const QFont amountF = amountFont(ui);
    // The width is rounded up with 1 extra pixel so right-aligned money text is never clipped.
    const double amountW = std::ceil(QFontMetricsF(amountF).horizontalAdvance(amount)) + 1;
    // The amount ends one gap to the left of the edit button's column, so the two never overlap.
    const double amountRight = width() - pad - ui.z(26) - gap;
    RecordPaint::line(p, QRectF(amountRight - amountW, 0, amountW, height()), amount, amountF, theme.text,
                      Qt::AlignRight | Qt::AlignVCenter);

    const QFont source = sourceFont(ui), period = periodFont(ui);
    const double sourceH = QFontMetricsF(source).height(), periodH = QFontMetricsF(period).height();
    // The text column gets what is left of the amount. It is clamped at 0 so that a very narrow
    // row draws nothing rather than using a negative rectangle.
    const double textW = std::max(0.0, amountRight - amountW - gap - pad);
    double y = (height() - (sourceH + 1 + periodH)) / 2;
    RecordPaint::line(p, QRectF(pad, y, textW, sourceH), RecordLines::royaltySource(line_), source, theme.text);
    y += sourceH + 1;
    RecordPaint::line(p, QRectF(pad, y, textW, periodH), RecordLines::royaltyPeriod(line_), period, theme.text2);
}

// ---- SongRoyaltiesTab ----------------------------------------------------------------

SongRoyaltiesTab::SongRoyaltiesTab(AppContext& app, const QString& songId, QWidget* parent)
    : FormColumn(14, parent),
      app_(app),
      songId_(songId),
      earned_(new StatTile(QStringLiteral("Earned"), {}, nullptr, {}, QStringLiteral("dollarsign.circle"))),
      streams_(new StatTile(QStringLiteral("Streams"), {}, nullptr, QStringLiteral("From streaming statements"),
                            QStringLiteral("waveform"))),
      chart_(new BarChart),
      add_(new NeonButton(QStringLiteral("Add Income"), nullptr, true)),
      empty_(new NoteLabel(QStringLiteral("No income recorded yet. Add statement lines by hand or import a royalty "
                                          "statement CSV from File \u25B8 Import."),
                           12)),
      list_(new QWidget),
      cap_(new NoteLabel({}, 11)),
      themed_(this, [this] { applyMetrics(); }) {
    add_->setSymbol(QStringLiteral("plus"));
    empty_->setWordWrap(true);
    cap_->setWordWrap(true);
    chartBox_ = new ChartPlate(chart_);
    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->addWidget(earned_, 1);
    tileRow->addWidget(streams_, 1);
    auto* list = new QVBoxLayout(list_);
    list->setContentsMargins(0, 0, 0, 0);

    add(tiles);
    add(chartBox_);
    add(new TabHeading(QStringLiteral("Statement lines"), {}, {add_}));
    add(empty_);
    add(list_);
    add(cap_);
    chart_->setLook({3, {}});
    connect(add_, &QAbstractButton::clicked, this, [this] { edit(newLine()); });
    // Only changes to royalties that affect this song trigger a refresh; all other store traffic
    // is ignored.
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        if (change.touches(RecordKind::royalties) && change.affects(songId_)) refresh();
    });
    applyMetrics();
    refresh();
}

void SongRoyaltiesTab::applyMetrics() {
    // The cast relies on the tiles widget built in the constructor being the earned tile's parent,
    // with a QHBoxLayout.
    static_cast<QHBoxLayout*>(earned_->parentWidget()->layout())->setSpacing(themed_.zi(10));
    list_->layout()->setSpacing(themed_.zi(14));
}

// isHidden reads this widget's own visibility flag, so the answer holds even while the tab itself
// is not on screen.
bool SongRoyaltiesTab::chartShown() const { return !chartBox_->isHidden(); }

QList<RoyaltyRow*> SongRoyaltiesTab::rows() const { return list_->findChildren<RoyaltyRow*>(); }

// The fill loop below walks months and the calendar together. It therefore relies on months being
// in ascending order with at most one entry per month.
std::vector<BarChartColumn> SongRoyaltiesTab::chartColumns(const std::vector<RoyaltyMath::MonthAmount>& months) {
    std::vector<BarChartColumn> columns;
    if (months.empty()) return columns;
    const QLocale locale;
    const auto label = [&](const QDate& day, bool first) {
        return locale.toString(day, first || day.month() == 1 ? QStringLiteral("MMM yyyy") : QStringLiteral("MMM"));
    };
    const QDate firstDay = months.front().month.toQDateTime().date();
    const QDate lastDay = months.back().month.toQDateTime().date();
    // The span counts the months inclusively, in 64 bits. Example: from month 11 of one year to
    // month 2 of the next gives 12 + (2 - 11) + 1 = 4 columns.
    const qint64 span = qint64(lastDay.year() - firstDay.year()) * 12 + (lastDay.month() - firstDay.month()) + 1;
    // Both dates must be valid and the span no larger than maxMonthColumns. Otherwise each entry
    // becomes one column with no gaps filled, and only the first entry's label carries the year.
    if (!firstDay.isValid() || !lastDay.isValid() || span > maxMonthColumns) {
        for (size_t i = 0; i < months.size(); ++i)
            columns.push_back({label(months[i].month.toQDateTime().date(), i == 0), months[i].amount});
        return columns;
    }
    size_t next = 0;
    // Every calendar month gets a column. Months without a matching entry keep std::nullopt, so
    // they draw no bar, which is not the same as a bar of 0. The first column and each January are
    // labelled with the year.
    for (QDate day = firstDay; day <= lastDay; day = day.addMonths(1)) {
        BarChartColumn column{label(day, day == firstDay), std::nullopt};
        if (next < months.size() && months[next].month.toQDateTime().date() == day)
            column.value = months[next++].amount;
        columns.push_back(column);
    }
    return columns;
}

void SongRoyaltiesTab::refresh() {
    const QList<RoyaltyEntry> lines = app_.store().royaltiesFor(songId_);
    const QString currency = Prefs::currency();
    // The totals are taken in the reporting currency, while each row still shows its line's own
    // currency.
    const RoyaltyMath::SongIncome income = RoyaltyMath::SongIncome::of(lines, currency);
    earned_->setValue(Fmt::money(income.earned, currency));
    earned_->setDetail(
        Fmt::count(income.lineCount, QStringLiteral("statement line"), QStringLiteral("statement lines")));
    streams_->setValue(Fmt::number(income.streams));
    // The chart is set to show only when the song has lines, but its columns are replaced either
    // way.
    chartBox_->setVisible(income.lineCount > 0);
    chart_->setColumns(chartColumns(income.months));

    QLayout* list = list_->layout();
    // The old rows are deleted right away rather than just taken out of the layout, so rows()
    // never finds a stale row.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Only the first listLimit lines become rows; the cap line below is set from the same income
    // summary.
    const qsizetype shown = std::min(lines.size(), RoyaltyMath::SongIncome::listLimit);
    for (qsizetype i = 0; i < shown; ++i) {
        auto* row = new RoyaltyRow(lines[i], list_);
        connect(row, &RoyaltyRow::editRequested, this, [this](const RoyaltyEntry& line) { edit(line); });
        list->addWidget(row);
    }
    list_->setVisible(shown > 0);
    // The empty note depends on the full list of lines, not on how many rows are shown.
    empty_->setVisible(lines.isEmpty());
    const QString cap = income.capLine();
    cap_->setText(cap);
    cap_->setVisible(!cap.isEmpty());
}

RoyaltyEntry SongRoyaltiesTab::newLine() const {
    RoyaltyEntry line;
    const Date now = app_.services().now();
    line.songId = songId_;
    line.currency = Prefs::currency();
    const QDateTime local = now.toQDateTime();
    // The start goes back one calendar month. If now cannot be turned into a valid QDateTime, the
    // start falls back to now, which gives a zero-length period.
    const QDateTime monthAgo = local.isValid() ? local.addMonths(-1) : QDateTime();
    line.periodStart = monthAgo.isValid() ? Date::fromQDateTime(monthAgo) : now;
    line.periodEnd = now;
    return line;
}

RoyaltyEditor* SongRoyaltiesTab::edit(const RoyaltyEntry& line) {
    // editor_ is a QPointer, so it turns null once the editor is destroyed. While an editor is
    // visible, further requests return that editor and ignore the line passed in.
    if (editor_ && editor_->isVisible()) return editor_;  // one sheet at a time
    editor_ = new RoyaltyEditor(app_.store(), app_.services(), app_.toasts(), line, this);
    editor_->open();
    return editor_;
}
