/*
 * Builds the song-picking step: a row with the filter field and quick-pick buttons, the three
 * owner fields, and the song list drawn in a dark well. Typing in the filter narrows
 * PickListModel. The quick picks, clicks and Space change picks through PrepSession, and the
 * model's picked-role notices reach PickList, which repaints large ranges whole rather than row by
 * row. The owner fields start from Prefs and follow later Prefs changes, and the Library Selection
 * button is enabled only while the app has songs selected. PickRowDelegate paints every row
 * itself, at one height derived from the zoom.
 */
#include "ui/registration/pick_step.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "store/prefs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"
#include "ui/registration/pick_list_model.h"
#include "ui/registration/prep_session.h"

namespace {

// The owner details: caption, placeholder, field width.
struct OwnerField {
    const char* caption;
    const char* placeholder;
    double width;
};
// The widths are in unzoomed points; applyMetrics scales them by the zoom.
constexpr OwnerField kClaimant{"Claimant", "Owner name", 170};
constexpr OwnerField kAuthor{"Recording author", "Who made the recording", 170};
constexpr OwnerField kNation{"Nation", "United States", 130};

// Changed rows whose rectangles the view works out one by one; more are repainted whole.
constexpr int kRowsRepaintedOneByOne = 256;

}  // namespace

// ---- PickRowDelegate ----------------------------------------------------------------

PickRowDelegate::PickRowDelegate(UIState& ui, QObject* parent) : QStyledItemDelegate(parent), ui_(ui) {}

// Takes the tallest of the title line, a pill sized for the word registered and the 13-point check
// box, then adds 4 zoomed points above and below to match the inset paint uses. At zoom 1, with a
// 16-point title and an 18-point pill, that gives ceil(18 + 8) = 26.
int PickRowDelegate::rowHeight() const {
    const double zoom = ui_.zoom();
    const double title = QFontMetricsF(ui_.font(12, kit::Weight::semibold)).height();
    const double pill = kit::paint::pillSize(QStringLiteral("registered"), zoom).height();
    return int(std::ceil(std::max({title, pill, 13 * zoom}) + 8 * zoom));
}

QSize PickRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row reports this size whatever it holds, which the list's uniform item sizes rely on.
    return QSize(ui_.zi(300), rowHeight());
}

void PickRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = ui_.theme();
    const double zoom = ui_.zoom();
    // The row is inset 6 zoomed points at the sides and 4 at top and bottom, while the hover tint
    // still fills the whole cell.
    const QRectF row = QRectF(option.rect).adjusted(6 * zoom, 4 * zoom, -6 * zoom, -4 * zoom);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor hover(Qt::white);
        hover.setAlphaF((option.state & QStyle::State_HasFocus) ? 0.07f : 0.04f);
        p.fillRect(option.rect, hover);
    }
    const double gap = 8 * zoom;
    double x = row.left();

    const bool picked = index.data(PickListModel::pickedRole).toBool();
    const double check = 13 * zoom;
    kit::icons::draw(p, QRectF(x, row.center().y() - check / 2, check, check),
                     picked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                     picked ? theme.accent : theme.text2);
    x += check + gap;

    const QFont titleFont = ui_.font(12, kit::Weight::semibold);
    const QFont smallFont = ui_.font(10);
    const QFontMetricsF titleMetrics(titleFont), smallMetrics(smallFont);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString released =
        index.data(PickListModel::publishedRole).toBool() ? QStringLiteral("released") : QStringLiteral("unreleased");
    const QString mark = index.data(PickListModel::markRole).toString();
    const QString writers = index.data(PickListModel::writersRole).toString();
    const double releasedWidth = smallMetrics.horizontalAdvance(released);
    const QSizeF pill = mark.isEmpty() ? QSizeF() : kit::paint::pillSize(mark, zoom);
    // fixed is the width that the released word and the pill, each with its following gap, always
    // take.
    const double fixed = releasedWidth + gap + (mark.isEmpty() ? 0 : pill.width() + gap);
    // The title takes what it needs, leaving the writers at least a little room.
    const double writersNeed = writers.isEmpty() ? 0 : std::min(smallMetrics.horizontalAdvance(writers), 120 * zoom);
    // Example at zoom 1: x stands at 27 after the check box, the row's right edge is at 400, the
    // released word is 50 wide, the pill is 70 wide and the writers are 200 wide. Then fixed is
    // 136, the writers keep 120, and the title gets 400 - 27 - 136 - 120 - 8 = 109 points. A
    // shorter title takes only its own width, which leaves the rest to the writers.
    const double titleRoom = std::max(0.0, row.right() - x - fixed - writersNeed - gap);
    const double titleWidth = std::min(titleMetrics.horizontalAdvance(title), titleRoom);
    p.setFont(titleFont);
    p.setPen(theme.text);
    p.drawText(QRectF(x, row.top(), titleWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               titleMetrics.elidedText(title, Qt::ElideRight, titleWidth));
    x += titleWidth + gap;

    p.setFont(smallFont);
    p.setPen(theme.text2);
    p.drawText(QRectF(x, row.top(), releasedWidth + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, released);
    x += releasedWidth + gap;
    if (!mark.isEmpty()) {
        kit::paint::pill(p, QRectF(QPointF(x, row.center().y() - pill.height() / 2), pill), mark,
                         {.color = Theme::ok(), .filled = false}, theme, zoom);
        x += pill.width() + gap;
    }
    // The writers are drawn only if room remains after the title, the released word and the pill;
    // they take all of that room, right-aligned and elided at the end.
    if (!writers.isEmpty() && row.right() > x) {
        const double room = row.right() - x;
        p.setFont(smallFont);
        p.setPen(theme.text2);
        p.drawText(QRectF(x, row.top(), room, row.height()), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   smallMetrics.elidedText(writers, Qt::ElideRight, room));
    }
    p.restore();
}

// ---- PickList --------------------------------------------------------------------

PickList::PickList(PickListModel& model, PrepSession& session, QWidget* parent)
    : QListView(parent),
      model_(model),
      session_(session),
      delegate_(new PickRowDelegate(UIState::shared(), this)),
      themed_(this, [this] { applyMetrics(); }) {
    setModel(&model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // The view keeps no selection: a row's pick lives in PrepSession and shows through the picked
    // role.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse tracking and hover let the delegate see State_MouseOver and tint the row under the
    // pointer.
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport leaves its background unpainted so that the PickWell's dark fill shows through.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(QStringLiteral("Songs to register"));
    connect(this, &QAbstractItemView::clicked, this, &PickList::toggle);
    applyMetrics();
}

void PickList::applyMetrics() {
    setMinimumHeight(themed_.zi(120));
    setMaximumHeight(themed_.zi(260));
    // Rows keep their height from the delegate; a uniform list measures the first one only.
    doItemsLayout();
}

QSize PickList::sizeHint() const { return QSize(themed_.zi(400), themed_.zi(230)); }

// songId gives an empty id for a row outside the model, so such a click picks nothing.
void PickList::toggle(const QModelIndex& index) {
    const QString id = model_.songId(index.row());
    if (!id.isEmpty()) session_.toggle(id);
}

// A list view lays every row out again on any change to a row's data, which at 100,000
// songs costs milliseconds per tick. Rows here are all one height whatever they show, so
// a changed row is only repainted.
void PickList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // Qt works out the rectangle of every changed row to repaint those in view: for ticks
    // on every song ("All" over 100,000) that is a pass over all of them on this thread.
    // Ticks change no row's size, so past a screen of rows the view is repainted whole.
    const bool ticksOnly = roles == QList<int>{PickListModel::pickedRole};
    // Example: All over 1,000 listed songs signals rows 0 to 999, and 999 exceeds 256, so the
    // viewport is simply repainted. Other roles, smaller ranges or an active accessibility layer
    // take Qt's own path, which also reports the changed rows to assistive tools.
    if (ticksOnly && bottomRight.row() - topLeft.row() > kRowsRepaintedOneByOne && !QAccessible::isActive()) {
        viewport()->update();
        return;
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void PickList::keyPressEvent(QKeyEvent* event) {
    // Space toggles the current row only when there is one. Every other key, and Space with no
    // current row, keeps the list's usual handling.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        toggle(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void PickWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // 0.18 times 255 truncates to an alpha of 45.
    p.setBrush(QColor(0, 0, 0, int(0.18 * 255)));
    const double radius = themed_.z(8);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}

PickWell::PickWell(QWidget* content, QWidget* parent) : QWidget(parent), themed_(this) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
}

// ---- PickStep ------------------------------------------------------------------------

namespace {

// The caption is shown by a separate label, so it is also given to the field as its accessible
// name, for tools that read the field alone.
CadenzoTextField* ownerField(const OwnerField& spec, const QString& value) {
    auto* field = new CadenzoTextField(QString::fromUtf8(spec.placeholder));
    field->setValue(value);
    field->setAccessibleName(QString::fromUtf8(spec.caption));
    return field;
}

QWidget* captioned(const OwnerField& spec, QWidget* field) {
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);  // unscaled
    row->addWidget(new FieldLabel(QString::fromUtf8(spec.caption)), 0, Qt::AlignVCenter);
    row->addWidget(field, 0, Qt::AlignVCenter);
    return pair;
}

}  // namespace

PickStep::PickStep(PrepSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      model_(new PickListModel(session, this)),
      filter_(new CadenzoTextField(QStringLiteral("Filter songs"))),
      claimant_(ownerField(kClaimant, Prefs::regClaimant())),
      author_(ownerField(kAuthor, Prefs::regRecordingAuthor())),
      nation_(ownerField(kNation, Prefs::regNation())),
      list_(new PickList(*model_, session)),
      column_(new QVBoxLayout(this)),
      themed_(this, [this] { applyMetrics(); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    filter_->setAccessibleName(QStringLiteral("Filter songs"));

    auto* picks = new QWidget;
    auto* pickFlow = new FlowLayout(picks);
    pickFlow->setContentsMargins(0, 0, 0, 0);
    pickFlow->addWidget(filter_);
    using PrepPicks::QuickPick;
    // This order is the order of quickPicks_, and followSelection reaches the Library Selection
    // button by its position, index 3.
    const std::pair<const char*, QuickPick> quick[] = {
        {"All Not Registered", QuickPick::allNotRegistered},
        {"Unreleased Only", QuickPick::unreleasedOnly},
        {"Released Only", QuickPick::releasedOnly},
        {"Library Selection", QuickPick::librarySelection},
        {"None", QuickPick::none},
    };
    for (const auto& [title, pick] : quick) {
        auto* button = NeonButton::make(QString::fromUtf8(title), false);
        connect(button, &QAbstractButton::clicked, this, [this, pick = pick] { session_.quickPick(pick); });
        quickPicks_.push_back(button);
        pickFlow->addWidget(button);
    }

    auto* owners = new QWidget;
    auto* ownerFlow = new FlowLayout(owners);
    ownerFlow->setContentsMargins(0, 0, 0, 0);
    ownerFlow->addWidget(captioned(kClaimant, claimant_));
    ownerFlow->addWidget(captioned(kAuthor, author_));
    ownerFlow->addWidget(captioned(kNation, nation_));

    column_->addWidget(picks);
    column_->addWidget(owners);
    column_->addWidget(new PickWell(list_));

    // These connections follow textEdited, which QLineEdit emits for the user's typing and not for
    // setText.
    connect(filter_, &QLineEdit::textEdited, model_, &PickListModel::setFilter);
    connect(claimant_, &QLineEdit::textEdited, this, &PrepSession::setClaimant);
    connect(author_, &QLineEdit::textEdited, this, &PrepSession::setRecordingAuthor);
    connect(nation_, &QLineEdit::textEdited, this, &PrepSession::setNation);
    connect(&Prefs::shared(), &Prefs::changed, this, &PickStep::followSettings);
    connect(&session_.state().selection(), &SongSelection::changed, this, &PickStep::followSelection);
    applyMetrics();
    // Runs once so that the Library Selection button starts in the right enabled state.
    followSelection();
}

// Each key is checked separately, and keys other than these three are ignored.
void PickStep::followSettings(const QString& key) {
    // A change made elsewhere (the settings window) shows here; the caret stays put.
    if (key == QLatin1String(Prefs::regClaimantKey)) claimant_->setValue(Prefs::regClaimant());
    if (key == QLatin1String(Prefs::regRecordingAuthorKey)) author_->setValue(Prefs::regRecordingAuthor());
    if (key == QLatin1String(Prefs::regNationKey)) nation_->setValue(Prefs::regNation());
}

void PickStep::followSelection() { quickPicks_[3]->setEnabled(!session_.state().selectedSongIDs().isEmpty()); }

void PickStep::applyMetrics() {
    column_->setSpacing(themed_.zi(8));
    // The parent chains follow the constructor's nesting. filter_ sits directly in the picks row,
    // while claimant_ sits in its captioned pair inside the owners row, so each chain ends at a
    // FlowLayout.
    static_cast<FlowLayout*>(filter_->parentWidget()->layout())->setFlowSpacing(themed_.zi(8));
    static_cast<FlowLayout*>(claimant_->parentWidget()->parentWidget()->layout())->setFlowSpacing(themed_.zi(10));
    filter_->setFixedWidth(themed_.zi(200));
    claimant_->setFixedWidth(themed_.zi(kClaimant.width));
    author_->setFixedWidth(themed_.zi(kAuthor.width));
    nation_->setFixedWidth(themed_.zi(kNation.width));
}
