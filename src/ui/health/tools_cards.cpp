/*
 * Builds the tools page's cards and the loudness report table. ToolCard stacks a symbol-and-title
 * row and a wrapping description in one vertical column, then appends whatever items its caller
 * adds under them. LoudnessModel keeps no copy of the songs: a row number maps through the tally's
 * loudness list to a song slot, and each cell is read from the store's song at that slot when the
 * view asks. LoudnessTable owns the model and a QTableView, opens a song when its title cell is
 * clicked, and recomputes its column widths and fixed height on every resize, zoom change or
 * fitRows() call.
 */
#include "ui/health/tools_cards.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "store/catalog_store.h"
#include "ui/health/health_widgets.h"
#include "ui/health/tools_figures.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/ui_state.h"

ToolCard::ToolCard(const QString& title, const QString& symbol, const QString& description, QWidget* parent)
    : GlassPanel(parent, 16, false), title_(title) {
    UIState& ui = UIState::shared();
    column_ = new QVBoxLayout(this);
    const int pad = ui.zi(14);
    column_->setContentsMargins(pad, pad, pad, pad);
    column_->setSpacing(ui.zi(10));
    auto* row = new QHBoxLayout;
    row->setSpacing(ui.zi(8));
    row->addWidget(new SymbolView(symbol, 18));
    row->addWidget(HealthWidgets::label(title, 15, kit::Weight::bold, [](const Theme& t) { return t.text; }));
    row->addStretch(1);
    column_->addLayout(row);
    description_ = HealthWidgets::label(description, 11);
    description_->setWordWrap(true);
    column_->addWidget(description_);
}

// Items land below the description, in the order add() is called, whether widgets or layouts.
void ToolCard::add(QWidget* item) { column_->addWidget(item); }
void ToolCard::add(QLayout* item) { column_->addLayout(item); }

// ---- Loudness ----

LoudnessModel::LoudnessModel(AppContext& app, const ToolsTally& tally, QObject* parent)
    : OrderedRowsModel(parent), app_(app), tally_(tally) {}

// Precondition: row is below rowCount(). The tally's entry at that row is a slot, and the song
// stored at that slot supplies the id.
QString LoudnessModel::songId(int row) const { return app_.store().songs()[RecordSlot{tally_.loudness()[row]}].id; }

int LoudnessModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, and the row count is the length of the
    // tally's loudness list.
    return parent.isValid() ? 0 : int(tally_.loudness().size());
}
int LoudnessModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(Column::columns); }

QVariant LoudnessModel::data(const QModelIndex& index, int role) const {
    // An index at or past the current row count yields an empty value, so an index kept from
    // before the rows shrank never reads past the tally's list.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Song& row = app_.store().songs()[RecordSlot{tally_.loudness()[index.row()]}];
    // Worked once and used for two columns' colours: a true peak of -0.5 is hot and both the peak
    // and check cells turn the warning colour, while exactly -1.0 is not hot.
    const bool hot = ToolsFigures::peakTooHigh(row.truePeak);
    const Theme& theme = app_.ui().theme();
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case song:
                    return row.displayTitle();
                case lufs:
                    return ToolsFigures::oneDecimal(row.lufs);
                case range:
                    return ToolsFigures::oneDecimal(row.loudnessRange);
                case truePeak:
                    return ToolsFigures::oneDecimal(row.truePeak);
                case check:
                    return ToolsFigures::checkText(row.truePeak, row.lufs);
            }
            return {};
        case Qt::ForegroundRole:
            if (index.column() == truePeak) return hot ? Theme::warn() : theme.text;
            if (index.column() == check) return hot ? Theme::warn() : theme.text2;
            return theme.text;
        case Qt::TextAlignmentRole:
            // The two text columns read from the left; the three figures are centred under their
            // titles.
            return int(index.column() == song || index.column() == check ? Qt::AlignLeft | Qt::AlignVCenter
                                                                         : Qt::AlignCenter);
        case Qt::FontRole:
            return app_.ui().font(index.column() == song ? 12 : 11.5);
        case Qt::ToolTipRole:
            // Only the title column has a tooltip, as only a click on that column opens the song.
            return index.column() == song ? QStringLiteral("Open on the File & Tags tab") : QVariant();
    }
    return {};
}

QVariant LoudnessModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        // Indexed by section, in the order of the Column enum; section must be below `columns`,
        // which is 5.
        static const char* const titles[] = {"SONG", "LUFS", "LRA", "TRUE PEAK", "CHECK"};
        return QString::fromLatin1(titles[section]);
    }
    if (role == Qt::FontRole) return app_.ui().font(9.5, kit::Weight::bold);
    if (role == Qt::ForegroundRole) return app_.ui().theme().text2;
    if (role == Qt::TextAlignmentRole)
        return int(section == song || section == check ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return {};
}

LoudnessTable::LoudnessTable(AppContext& app, const ToolsTally& tally, QWidget* parent)
    : QWidget(parent), app_(app), model_(new LoudnessModel(app, tally, this)), view_(new QTableView) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(view_);
    view_->setModel(model_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setShowGrid(false);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setHighlightSections(false);
    // The viewport, the view and the palette's base are all made see-through, so the card's glass
    // panel shows behind the rows.
    view_->viewport()->setAutoFillBackground(false);
    view_->setAutoFillBackground(false);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    view_->setPalette(palette);
    view_->viewport()->setCursor(Qt::PointingHandCursor);
    // Clicks outside the title column are ignored; the row's id is looked up at click time, so it
    // follows the tally as it stands then.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != LoudnessModel::song) return;
        HealthWidgets::openSong(app_, model_->songId(index.row()), DetailTab::tags);
    });
    // After a zoom change the widths and row height are recomputed with the new ui measures.
    connect(&app.ui(), &UIState::zoomChanged, this, [this] { applyMetrics(); });
    applyMetrics();
}

// The height depends on the row count, so a change of rows needs the same full pass as a resize.
void LoudnessTable::fitRows() { applyMetrics(); }

// Column widths are shares of width(), so each new size reruns the layout after the base class has
// handled the event.
void LoudnessTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyMetrics();
}

namespace {

// The narrowest a column of the loudness report may be: its title and its widest text whole,
// with the cell's padding.
int loudnessColumnLeast(const LoudnessModel& model, int column, const UIState& ui) {
    // The title is measured with the font and text the model itself gives the header, so the least
    // matches what is drawn.
    const QFont titleFont = model.headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>();
    const QString title = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    double widest = QFontMetricsF(titleFont).horizontalAdvance(title);
    // A figure is never shortened: room for the widest the report can show ("-99.9").
    if (column != LoudnessModel::check)
        widest = std::max(widest, QFontMetricsF(ui.font(11.5)).horizontalAdvance(QStringLiteral("-99.9")));
    // Rounded up, then padded: a title 37.2 pixels wide needs 38 plus zi(16).
    return int(std::ceil(widest)) + ui.zi(16);
}

}  // namespace

// Example at a measure where zi(x) is x, with leasts of 50, 45, 70 and 100 (265 in all, natural
// 360): at a room of 500 the song's least is 175, spare is 60, keep is 60/95, about 0.63, the
// others get 56, 48, 76 and 144 (324), and the song 176. At a room of 400 spare is -5, keep is 0,
// the others take 265, and the song keeps its least of 140, so 405 exceeds the room and the table
// scrolls sideways.
void LoudnessTable::applyMetrics() {
    UIState& ui = app_.ui();
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The song column takes what the others leave, but never less than its share: the
    // others give up room first, down to their least (the check's words may then be
    // shortened, a figure never). Only a table narrower still scrolls sideways.
    const std::array<std::pair<int, double>, 4> others{{{LoudnessModel::lufs, 60},
                                                        {LoudnessModel::range, 50},
                                                        {LoudnessModel::truePeak, 80},
                                                        {LoudnessModel::check, 170}}};
    // The rows' width: the table's, less the bar of a report longer than the rows shown.
    const int room = width() - (model_->rowCount() > 12 ? view_->verticalScrollBar()->sizeHint().width() : 0);
    // The song's share: 35% of the room, never under zi(120); at a room of 800 that is 280.
    const int songLeast = std::max(ui.zi(120), int(room * 0.35));
    int natural = 0, least = 0;
    std::array<int, 4> leasts{};
    for (size_t i = 0; i < others.size(); ++i) {
        natural += ui.zi(others[i].second);
        // A column's least never exceeds its natural width; for the check column only the title is
        // measured, so its words may be cut.
        leasts[i] = std::min(ui.zi(others[i].second), loudnessColumnLeast(*model_, others[i].first, ui));
        least += leasts[i];
    }
    // The share of the room above their least that the others keep (1 when all fits).
    const int spare = room - songLeast - least;
    // When every column's natural width equals its least there is nothing to share out, and the
    // guard avoids dividing by zero.
    const double keep = natural > least ? std::clamp(double(spare) / double(natural - least), 0.0, 1.0) : 1.0;
    int taken = 0;
    for (size_t i = 0; i < others.size(); ++i) {
        const int natural_i = ui.zi(others[i].second);
        // Rounding down keeps the others' total at or below what keep allows, so rounding never
        // takes from the song column.
        const int w = leasts[i] + int(std::floor((natural_i - leasts[i]) * keep));
        header->resizeSection(others[i].first, w);
        taken += w;
    }
    // The song column gets what is left, but not below songLeast even when that overflows the
    // room.
    header->resizeSection(LoudnessModel::song, std::max(songLeast, room - taken));
    const int rowHeight = ui.zi(24);
    view_->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Up to twelve rows show at once; a longer report scrolls inside the card. A table
    // narrower than its columns scrolls sideways, below its rows.
    const int rows = std::min(model_->rowCount(), 12);
    // The sideways bar's height is added only when the columns together are wider than the room.
    const int sideways = room < songLeast + taken ? view_->horizontalScrollBar()->sizeHint().height() : 0;
    const int height = header->sizeHint().height() + rows * rowHeight + 4 + sideways;
    // Only a changed height is set, so a resize that keeps the row count leaves the view's height
    // alone.
    if (view_->height() != height) view_->setFixedHeight(height);
}
