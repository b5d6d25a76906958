/*
 * Lets the user tick songs to add to a release. ReleasePickerModel lists the catalogue's songs
 * that are not in the excluded set, in ScreenSort title order, and narrows them by a lower-cased
 * filter. PickerDelegate paints each row with a mark, the title, the version and, once ticked, the
 * model's pick number. SongPickerSheet hosts the filter field and the list in an EditorSheet: a
 * click toggles the song id in the model, and pickedChanged makes the sheet refresh its save
 * button. Saving emits picked() with the ticked ids and closes the sheet.
 */
#include "ui/releases/releases_picker.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <numeric>

#include "store/catalog_reader.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/icons.h"
#include "ui/kit/title_order.h"
#include "ui/kit/ui_state.h"

// ---- Model ----

ReleasePickerModel::ReleasePickerModel(const CatalogReader& catalog, const QSet<QString>& excluded, QObject* parent)
    : QAbstractListModel(parent) {
    // Titles and song pointers are filled side by side, so each index that byTitle returns picks
    // out its song.
    std::vector<QString> titles;
    std::vector<const Song*> songs;
    for (const Song& song : catalog.songs()) {
        if (excluded.contains(song.id)) continue;
        songs.push_back(&song);
        titles.push_back(song.title);
    }
    candidates_.reserve(songs.size());
    for (int index : ScreenSort::byTitle(titles)) {
        const Song& song = *songs[size_t(index)];
        // The row shows the display title, while the filter searches title, version and artist
        // joined by spaces and lower-cased.
        candidates_.push_back({song.id, song.displayTitle(), song.version,
                               (song.title + u' ' + song.version + u' ' + song.artist).toLower()});
    }
    // At first every candidate is visible: 0, 1, …, n−1.
    visible_.resize(candidates_.size());
    std::iota(visible_.begin(), visible_.end(), 0);
}

void ReleasePickerModel::setQuery(const QString& query) {
    const QString lowered = query.toLower();
    // The query is lowered before the comparison, so typing "RA" after "ra" changes nothing.
    if (lowered == query_) return;
    // A longer query only narrows: scan the rows shown rather than every song.
    const bool refines = lowered.startsWith(query_);
    query_ = lowered;
    std::vector<int> next;
    // From "ra" to "rai" only the visible rows are scanned; from "rai" back to "ra", or to "x",
    // every candidate is. The first query always refines the empty one, and visible_ then still
    // holds every row.
    if (refines) {
        for (int index : visible_)
            if (candidates_[size_t(index)].haystack.contains(query_)) next.push_back(index);
    } else {
        for (size_t i = 0; i < candidates_.size(); ++i)
            if (query_.isEmpty() || candidates_[i].haystack.contains(query_)) next.push_back(int(i));
    }
    // The visible rows are swapped inside a model reset rather than reported row by row.
    beginResetModel();
    visible_ = std::move(next);
    endResetModel();
}

void ReleasePickerModel::toggle(const QString& songId) {
    // picked_ is an ordered list: a second toggle removes the id, and a new one goes to its end.
    if (picked_.contains(songId))
        picked_.removeAll(songId);
    else
        picked_.append(songId);
    // The numbers of every ticked row may have moved.
    if (!visible_.empty()) emit dataChanged(index(0), index(int(visible_.size()) - 1));
    emit pickedChanged();
}

// A flat list: a valid parent has no children.
int ReleasePickerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(visible_.size());
}

QVariant ReleasePickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(visible_.size())) return {};
    const Candidate& c = candidate(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return c.title;
        case Qt::UserRole:
            // The song id the sheet's click handler reads to toggle the row.
            return c.id;
        default:
            return {};
    }
}

// ---- Delegate ----

namespace {

// A row's height in design points: margins of 6 around a line of 20.
constexpr int kRowHeight = 6 + 20 + 6;

class PickerDelegate : public QStyledItemDelegate {
public:
    PickerDelegate(const ReleasePickerModel& model, UIState& ui, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), ui_(ui) {}

    // A fixed height, scaled from design points by ui_.zi; the width follows the view.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), ui_.zi(kRowHeight)};
    }

    // Inside a 6-point inset: a 16-point mark at the left, the title 8 points after it, the
    // version in smaller type if room is left, and "#n" at the right when the song is picked.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ReleasePickerModel::Candidate& c = model_.candidate(index.row());
        const Theme& theme = ui_.theme();
        QPainter& p = *painter;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // A faint white tint marks the row under the pointer.
        if (option.state & QStyle::State_MouseOver) p.fillRect(option.rect, QColor(255, 255, 255, 10));
        const QRectF rect = QRectF(option.rect).adjusted(ui_.z(6), ui_.z(6), -ui_.z(6), -ui_.z(6));
        const int number = model_.pickNumber(c.id);
        const double icon = ui_.z(16);
        const QPixmap mark =
            kit::icons::pixmap(number > 0 ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), icon,
                               number > 0 ? theme.accent : theme.text2, p.device()->devicePixelRatioF());
        p.drawPixmap(QRectF(rect.left(), rect.center().y() - icon / 2, icon, icon), mark, mark.rect());
        double x = rect.left() + icon + ui_.z(8);
        const QFont titleFont = ui_.font(13, kit::Weight::semibold);
        const QFont smallFont = ui_.font(11);
        const QFont numberFont = ui_.font(11, kit::Weight::bold);
        QString numberText;
        double numberWidth = 0;
        if (number > 0) {
            numberText = u'#' + QString::number(number);
            numberWidth = QFontMetricsF(numberFont).horizontalAdvance(numberText);
        }
        // Room for the number is kept on the right: with the inset's right edge at 300, a "#2" 14
        // wide and a zoom of 1, the title and version end by 278.
        const double right = rect.right() - numberWidth - (number > 0 ? ui_.z(8) : 0);
        p.setFont(titleFont);
        p.setPen(theme.text);
        // The width is held at zero or more when the number leaves no room for the title.
        const QString title = QFontMetricsF(titleFont).elidedText(c.title, Qt::ElideRight, std::max(0.0, right - x));
        p.drawText(QRectF(x, rect.top(), right - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        x += QFontMetricsF(titleFont).horizontalAdvance(title) + ui_.z(8);
        // The version is drawn only if space remains after the elided title.
        if (x < right && !c.version.isEmpty()) {
            p.setFont(smallFont);
            p.setPen(theme.text2);
            p.drawText(QRectF(x, rect.top(), right - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(smallFont).elidedText(c.version, Qt::ElideRight, right - x));
        }
        if (number > 0) {
            p.setFont(numberFont);
            p.setPen(theme.accent2);
            p.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, numberText);
        }
        p.restore();
    }

private:
    const ReleasePickerModel& model_;
    UIState& ui_;
};

}  // namespace

// ---- Sheet ----

SongPickerSheet::SongPickerSheet(const CatalogReader& catalog, const QSet<QString>& excluded, QWidget* parent)
    : EditorSheet(QStringLiteral("Add Songs to Release"), parent, EditorSheet::defaultSize, QStringLiteral("Add Song")),
      model_(new ReleasePickerModel(catalog, excluded, this)),
      filter_(new CadenzoTextField(QStringLiteral("Filter songs"))),
      empty_(new QLabel(QStringLiteral("No more songs to add."))),
      list_(new QListView),
      themed_(this, [this] { applyMetrics(); }) {
    list_->setModel(model_);
    // The delegate reads the sheet's UI state, so its fonts and row height follow the zoom and
    // theme.
    list_->setItemDelegate(new PickerDelegate(*model_, themed_.ui(), list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows take the list's width and elide their texts: nothing to scroll sideways.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette clear = list_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    // The list scrolls itself and takes the sheet's height.
    setFormScrollsItself();
    form()->add(filter_);
    form()->add(empty_);
    form()->add(list_);
    QBoxLayout* box = form()->box();
    box->setStretch(box->count() - 1, 0);  // the form's closing stretch gives way to the list
    box->setStretchFactor(list_, 1);
    // textEdited fires only for the user's edits; after the model narrows, refresh() shows or
    // hides the empty note.
    connect(filter_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->setQuery(text);
        refresh();
    });
    connect(list_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { model_->toggle(index.data(Qt::UserRole).toString()); });
    connect(model_, &ReleasePickerModel::pickedChanged, this, &SongPickerSheet::refresh);
    // A save with nothing picked is ignored; refresh() also keeps the save button disabled then.
    connect(this, &EditorSheet::saveRequested, this, [this] {
        const QStringList ids = model_->picked();
        if (ids.isEmpty()) return;
        emit picked(ids);
        dismiss(true);
    });
    connect(this, &EditorSheet::cancelRequested, this, [this] { dismiss(false); });
    refresh();
    applyMetrics();
}

void SongPickerSheet::refresh() {
    const qsizetype n = model_->picked().size();
    setCanSave(n > 0);
    // Zero or one picked reads "Add Song"; three read "Add 3 Songs". The geometry is updated only
    // when the text changes, so the button can grow for a longer title.
    const QString title = n < 2 ? QStringLiteral("Add Song") : QStringLiteral("Add %1 Songs").arg(n);
    if (saveButton()->text() != title) {
        saveButton()->setText(title);
        saveButton()->updateGeometry();
    }
    // The note shows when nothing is left: every song excluded, or none matching the filter.
    const bool none = model_->rowCount() == 0;
    empty_->setVisible(none);
    list_->setVisible(!none);
}

void SongPickerSheet::showEvent(QShowEvent* event) {
    EditorSheet::showEvent(event);
    // The filter takes focus on showing, so typing filters at once.
    filter_->setFocus(Qt::OtherFocusReason);
}

void SongPickerSheet::applyMetrics() {
    // A few rows at least; the sheet's height gives the rest.
    list_->setMinimumHeight(themed_.zi(3 * kRowHeight));
    empty_->setFont(themed_.ui().font(13));
    kit::setTextColor(empty_, themed_.theme().text2);
}
