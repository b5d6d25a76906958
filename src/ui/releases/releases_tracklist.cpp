/*
 * Builds the tracklist of a release as a column of reusable rows. Each row shows a track's number
 * and its song's title, version, ISRC and duration, with buttons that call back through Actions to
 * move, open or remove the track. ReleaseTrackList grows or shrinks its rows to match the track
 * count, then refills every row with setTrack, so rows are kept across refreshes. Each row puts
 * its duration and buttons beside the title, or under it when the row is too narrow. It checks
 * this again on every resize and every metrics change.
 */
#include "ui/releases/releases_tracklist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "store/catalog_reader.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/paint.h"

namespace {

// The track number in heavy monospaced digits filled with the accent gradient.
class TrackNumber : public QWidget {
public:
    // The fixed width is set at construction and again on every metrics change, so the number
    // column keeps 26 design points at any scale.
    TrackNumber() : themed_(this, [this] { setFixedWidth(themed_.zi(26)); }) { setFixedWidth(themed_.zi(26)); }
    void setText(const QString& text) {
        // Equal text skips the repaint, since refills often pass the same number.
        if (text == text_) return;
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = themed_.ui().font(16, kit::Weight::heavy, kit::Design::monospaced);
        kit::paint::gradientText(p, rect(), text_, font, QBrush(themed_.theme().accentGradient(rect())));
    }
    QSize sizeHint() const override { return {themed_.zi(26), themed_.zi(22)}; }

private:
    QString text_;
    kit::Themed themed_;
};

void setTextIfDifferent(QLabel* label, const QString& text) {
    // Setting equal text would still update the label; skipping it keeps a refill of unchanged
    // tracks cheap.
    if (label->text() != text) label->setText(text);
}

}  // namespace

// ---- Row ----

ReleaseTrackRow::ReleaseTrackRow(Actions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      number_(new TrackNumber),
      title_(new QLabel),
      detail_(new QLabel),
      duration_(new QLabel),
      up_(new IconButton(QStringLiteral("chevron.up"), QStringLiteral("Move up"))),
      down_(new IconButton(QStringLiteral("chevron.down"), QStringLiteral("Move down"))),
      open_(new IconButton(QStringLiteral("arrow.right.circle"), QStringLiteral("Open song"))),
      remove_(new IconButton(QStringLiteral("minus.circle"), QStringLiteral("Remove from tracklist"))),
      tail_(new QWidget),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // line_ holds the number, the texts and, when there is room, the tail; under_ holds a stretch
    // and, in a narrow row, the tail after it.
    auto* column = new QVBoxLayout(this);
    line_ = new QHBoxLayout;
    line_->setContentsMargins(0, 0, 0, 0);
    line_->addWidget(number_, 0, Qt::AlignTop);
    line_->addLayout(texts, 1);
    column->addLayout(line_);
    under_ = new QHBoxLayout;
    under_->setContentsMargins(0, 0, 0, 0);
    under_->addStretch(1);
    column->addLayout(under_);
    // At the trailing edge, on more lines in a row too narrow even for them alone.
    tailFlow_ = new FlowLayout(tail_);
    tailFlow_->setContentsMargins(0, 0, 0, 0);
    tailFlow_->setCentredLines(true);
    // The leading stretch pushes the duration and buttons to the trailing end of each flow line.
    tailFlow_->addStretch();
    tailFlow_->addWidget(duration_);
    for (IconButton* button : {up_, down_, open_, remove_}) tailFlow_->addWidget(button);
    line_->addWidget(tail_);
    // Long titles go on more lines rather than run past the row.
    for (QLabel* label : {title_, detail_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    // A least width of 1 lets the layout shrink the wrapped labels below their text's width
    // instead of widening the row.
    title_->setMinimumWidth(1);
    detail_->setMinimumWidth(1);
    // The lambdas read track_ and songId_ when clicked, so they act on whatever track setTrack
    // last gave this row.
    connect(up_, &QAbstractButton::clicked, this, [this] { actions_.move(track_, -1); });
    connect(down_, &QAbstractButton::clicked, this, [this] { actions_.move(track_, 1); });
    connect(open_, &QAbstractButton::clicked, this, [this] {
        // A missing song leaves songId_ empty, and Open then does nothing.
        if (!songId_.isEmpty()) actions_.open(songId_);
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] { actions_.remove(track_); });
    applyMetrics();
    applyTheme();
}

void ReleaseTrackRow::setTrack(const ReleaseTrack& track, const std::optional<Song>& song, int position, int count) {
    track_ = track;
    songId_ = song ? song->id : QString();
    // The number shown is the track's own trackNumber, not its position in the list.
    static_cast<TrackNumber*>(number_)->setText(QString::number(track.trackNumber));
    setTextIfDifferent(title_, song ? song->displayTitle() : QStringLiteral("Missing song"));
    QStringList detail;
    if (song && !song->version.isEmpty()) detail.append(song->version);
    if (song && !song->isrc.isEmpty()) detail.append(song->isrc);
    setTextIfDifferent(detail_, detail.join(QStringLiteral(" · ")));
    // With neither version nor ISRC, the detail line is hidden and takes no height.
    detail_->setVisible(!detail.isEmpty());
    setTextIfDifferent(duration_, song ? song->durationText() : QString());
    // Example: position 0 of 3 disables only Move up, position 2 of 3 disables only Move down, and
    // a single track (0 of 1) disables both.
    up_->setEnabled(position > 0);
    down_->setEnabled(position < count - 1);
}

QString ReleaseTrackRow::numberText() const { return static_cast<TrackNumber*>(number_)->text(); }
QString ReleaseTrackRow::titleText() const { return title_->text(); }
QString ReleaseTrackRow::detailText() const { return detail_->text(); }

void ReleaseTrackRow::applyMetrics() {
    layout()->setContentsMargins(themed_.ui().pad(8, 8, 8, 8));
    layout()->setSpacing(themed_.zi(6));
    line_->setSpacing(themed_.zi(10));
    under_->setSpacing(themed_.zi(10));
    tailFlow_->setFlowSpacing(themed_.zi(10));
    title_->setFont(themed_.ui().font(13, kit::Weight::semibold));
    detail_->setFont(themed_.ui().font(10));
    duration_->setFont(themed_.ui().font(11, kit::Weight::regular, kit::Design::monospaced));
    // Fonts and spacings feed the width test, so the tail is placed again after each change.
    placeTail();
}

void ReleaseTrackRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTail();
}

void ReleaseTrackRow::placeTail() {
    // The title keeps room for a few words beside the number; with less, the duration and
    // the buttons go under it, at the trailing edge.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = line_->spacing();
    // Example at scale 1, with margins of 8 and spacing of 10: 8 + 26 + 10 + 160 + 10 + a tail of
    // 200 + 8 = 422. A row 400 wide then puts the tail under the title, and a row 450 wide keeps
    // it beside.
    const int beside = margins.left() + number_->minimumWidth() + spacing + themed_.zi(titleLeast) + spacing +
                       tail_->sizeHint().width() + margins.right();
    const bool under = width() < beside;
    // The tail moves only when its side changes, not on every resize.
    if (under == tailUnder()) return;
    (under ? line_ : under_)->removeWidget(tail_);
    (under ? under_ : line_)->addWidget(tail_);
}

bool ReleaseTrackRow::tailUnder() const { return under_->indexOf(tail_) >= 0; }

void ReleaseTrackRow::applyTheme() {
    kit::setTextColor(title_, themed_.theme().text);
    kit::setTextColor(detail_, themed_.theme().text2);
    kit::setTextColor(duration_, themed_.theme().text2);
}

void ReleaseTrackRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = themed_.z(10);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // A faint white wash (alpha int(0.04 × 255) = 10) paints each row as a rounded card.
    p.fillPath(shape, QColor(255, 255, 255, int(0.04 * 255)));
}

// ---- List ----

ReleaseTrackList::ReleaseTrackList(ReleaseTrackRow::Actions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      column_(new QVBoxLayout(this)),
      empty_(new QLabel(QStringLiteral("No tracks yet. Add songs from your library to build the tracklist."))),
      themed_(
          this, [this] { applyMetrics(); }, [this] { kit::setTextColor(empty_, themed_.theme().text2); }) {
    column_->setContentsMargins(0, 0, 0, 0);
    // The note is the column's first item and rows are appended after it, so it stays on top when
    // shown.
    column_->addWidget(empty_);
    empty_->setWordWrap(true);
    kit::setTextColor(empty_, themed_.theme().text2);
    applyMetrics();
}

void ReleaseTrackList::applyMetrics() {
    column_->setSpacing(themed_.zi(6));
    empty_->setFont(themed_.ui().font(12));
}

void ReleaseTrackList::setTracks(const CatalogReader& catalog, const QList<ReleaseTrack>& tracks) {
    const int count = int(tracks.size());
    // New rows are made only for tracks beyond the rows already kept.
    while (int(rows_.size()) < count) {
        auto* row = new ReleaseTrackRow(actions_);
        column_->addWidget(row);
        rows_.push_back(row);
    }
    while (int(rows_.size()) > count) {
        // Later, not now: the row may be the one whose button is removing its track.
        ReleaseTrackRow* row = rows_.back();
        rows_.pop_back();
        column_->removeWidget(row);
        // Hidden now, so the row vanishes at once even though it is deleted later.
        row->hide();
        row->deleteLater();
    }
    // Every row is refilled with its position and the count, so the move buttons follow each
    // reorder. The catalogue's answer for each song id is passed as it comes, and setTrack handles
    // an empty one.
    for (int i = 0; i < count; ++i) rows_[size_t(i)]->setTrack(tracks[i], catalog.song(tracks[i].songId), i, count);
    empty_->setVisible(count == 0);
}
