/*
 * Builds one problem-kind card from real widgets: a clickable header row that reports toggled with
 * the card's kind and, only when constructed open, a body with the guide text, action buttons and
 * one row per listed issue. open_ is set only in the constructor, so changing between open and
 * closed takes a new card. The buttons pass their work on: the fix runs through the shared
 * HealthRuns, the jump changes the app section, and batch edit opens with the group's song ids.
 * While the fix button exists, its enabled state follows HealthRuns' busy state.
 */
#include "ui/health/problem_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/section_info.h"
#include "checks/guide/health_guide.h"
#include "store/catalog_store.h"
#include "ui/health/health_runs.h"
#include "ui/health/health_widgets.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"

namespace {

using HealthWidgets::label;

// Colour pickers passed to label(), which takes a function of the theme rather than a fixed
// colour.
const auto text2 = [](const Theme& t) { return t.text2; };
const auto cardText = [](const Theme& t) { return t.text; };

// The clickable header row.
class CardHeader : public QWidget {
public:
    std::function<void()> onClick;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    }
};

// A dot in a colour with a soft halo.
class Dot : public QWidget {
public:
    Dot(QColor color, double size) : color_(color), themed_(this) {
        // The extra 6 pixels leave room for the 2.5-pixel halo ring on each side of the zoomed
        // dot.
        setFixedSize(themed_.zi(size) + 6, themed_.zi(size) + 6);
        size_ = size;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const double r = themed_.z(size_) / 2;
        QColor halo = color_;
        halo.setAlphaF(0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, r + 2.5, r + 2.5);
        p.setBrush(color_);
        p.drawEllipse(c, r, r);
    }

private:
    QColor color_;
    double size_ = 9;
    kit::Themed themed_;
};

// The guide's symbol in the accent gradient.
class Symbol : public QWidget {
public:
    explicit Symbol(QString name) : name_(std::move(name)), themed_(this) {
        setFixedSize(themed_.zi(22), themed_.zi(22));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        kit::icons::draw(p, box, name_, themed_.theme().accentGradient(box));
    }

private:
    QString name_;
    kit::Themed themed_;
};

}  // namespace

// Builds the header at once and the body only when open. The guide entry for the kind supplies the
// title, meaning and symbol, and the group's top severity picks the colour of the dot and pill.
ProblemCard::ProblemCard(AppContext& app, HealthFigures::ProblemGroup group, bool open, QWidget* parent)
    : GlassPanel(parent, 14, false), app_(app), group_(std::move(group)), open_(open) {
    const HealthGuideEntry guide = HealthGuide::entry(group_.kind);
    const QColor color = HealthWidgets::severityColor(group_.top, app.ui().theme());
    auto* column = new QVBoxLayout(this);
    const int z12 = app.ui().zi(12);
    column->setContentsMargins(z12, z12, z12, z12);
    column->setSpacing(app.ui().zi(10));

    auto* header = new CardHeader;
    header->setCursor(Qt::PointingHandCursor);
    // The card only reports the click with its kind; opening or closing it is left to whoever
    // listens.
    header->onClick = [this] { emit toggled(group_.kind); };
    header_ = header;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(app.ui().zi(10));
    row->addWidget(new Dot(color, 9));
    row->addWidget(new Symbol(guide.symbol));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(label(guide.title, 14, kit::Weight::bold, cardText));
    QLabel* meaning = label(guide.meaning, 11, kit::Weight::regular, text2);
    // A closed card keeps the meaning on one line: no wrapping, plus an Ignored horizontal policy,
    // lets the layout squeeze it narrower than its text instead of widening the card.
    meaning->setWordWrap(open_);
    if (!open_) meaning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(meaning);
    row->addLayout(titles, 1);
    severityPill_ = new Pill(HealthIssue::label(group_.top), nullptr, color);
    // The pill counts the group's song ids, while the more line below uses issueCount.
    songsPill_ = new Pill(HealthFigures::songsPill(group_.songIds.size()), nullptr, app.ui().theme().text2);
    row->addWidget(severityPill_);
    row->addWidget(songsPill_);
    auto* chevron = new Symbol(open_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    chevron->setObjectName(open_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    row->addWidget(chevron);
    column->addWidget(header);

    if (open_) buildBody();
}

// Collects the widgets in the song-rows layout, skipping items that are not widgets. The result is
// empty for a closed card, because rows_ is created only in buildBody.
QList<QWidget*> ProblemCard::songRows() const {
    QList<QWidget*> out;
    if (!rows_) return out;
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* w = rows_->itemAt(i)->widget()) out.append(w);
    return out;
}

// Appends the open card's body below the header in this order: the why text, numbered fix steps,
// action buttons, then one row per issue. It finishes with followRuns so the fix button tracks run
// state. It is called once, from the constructor.
void ProblemCard::buildBody() {
    AppContext& app = app_;
    const HealthGuideEntry guide = HealthGuide::entry(group_.kind);
    body_ = new QWidget;
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(app.ui().zi(41), 0, 0, 0);
    body->setSpacing(app.ui().zi(8));

    auto* why = new QVBoxLayout;
    why->setSpacing(app.ui().zi(2));
    why->addWidget(new FieldLabel(QStringLiteral("Why it matters")));
    QLabel* whyText = label(guide.why, 12, kit::Weight::regular, cardText);
    whyText->setWordWrap(true);
    why->addWidget(whyText);
    body->addLayout(why);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(app.ui().zi(3));
    steps->addWidget(new FieldLabel(QStringLiteral("How to fix it")));
    for (int i = 0; i < guide.fix.size(); ++i) {
        QLabel* step =
            label(QString::number(i + 1) + QStringLiteral(". ") + guide.fix[i], 12, kit::Weight::regular, cardText);
        step->setWordWrap(true);
        steps->addWidget(step);
    }
    body->addLayout(steps);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(app.ui().zi(8));
    if (guide.autoFix) {
        fixButton_ = NeonButton::make(healthAutoFixButton(*guide.autoFix), true, QStringLiteral("wand.and.stars"));
        // The fix is copied into the lambda so the handler does not depend on the guide entry,
        // which is a local that ends with this function.
        const HealthAutoFix fix = *guide.autoFix;
        connect(fixButton_, &QAbstractButton::clicked, this, [this, fix] {
            std::vector<Song> songs;
            // Ids the store no longer returns a song for are dropped, so the fix only receives
            // songs that still exist.
            for (const QString& id : group_.songIds)
                if (std::optional<Song> song = app_.store().song(id)) songs.push_back(std::move(*song));
            // In catalogue order, so that numbered codes follow the list the user sees.
            std::sort(songs.begin(), songs.end(), [this](const Song& a, const Song& b) {
                return app_.store().index().songPosition(a.id) < app_.store().index().songPosition(b.id);
            });
            // This is the same HealthRuns object whose busy state followRuns mirrors on this
            // button.
            HealthRuns::of(app_).runFix(fix, songs);
        });
        buttons->addWidget(fixButton_);
    }
    if (guide.jump) {
        const AppSection section = *guide.jump;
        // The jump is prominent only when there is no fix button, so exactly one button is
        // highlighted whenever either exists.
        jumpButton_ = NeonButton::make(QStringLiteral("Open ") + appSectionTitle(section), !guide.autoFix,
                                       SectionInfo::icon(section));
        connect(jumpButton_, &QAbstractButton::clicked, this, [this, section] { app_.state().setSection(section); });
        buttons->addWidget(jumpButton_);
    }
    if (HealthFigures::offersBatchEdit(group_.kind)) {
        batchButton_ = NeonButton::make(QStringLiteral("Batch Edit These Songs…"), false,
                                        QStringLiteral("square.stack.3d.down.right"));
        // songIds becomes a set, so duplicate ids collapse and their order is not kept.
        connect(batchButton_, &QAbstractButton::clicked, this,
                [this] { app_.state().openBatchEdit(QSet<QString>(group_.songIds.cbegin(), group_.songIds.cend())); });
        buttons->addWidget(batchButton_);
    }
    buttons->addStretch(1);
    // The stretch is always the layout's last item, so a count above 1 means at least one button
    // was added. Otherwise the empty layout is deleted rather than adding spacing to the body.
    if (buttons->count() > 1)
        body->addLayout(buttons);
    else
        delete buttons;

    body->addWidget(new FieldLabel(QStringLiteral("Affected songs")));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    const CatalogStore& store = app.store();
    // One row per entry in group_.issues; the more line below covers issues past what the card
    // lists.
    for (size_t i = 0; i < group_.issues.size(); ++i) {
        const HealthIssue& issue = group_.issues[i];
        auto* rowWidget = new QWidget;
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(app.ui().zi(6), 0, app.ui().zi(6), 0);
        row->setSpacing(app.ui().zi(8));
        // The title is read only when the index has a slot for the id and songs() contains that
        // slot; otherwise the row shows the placeholder "Song".
        const std::optional<RecordSlot> at = store.index().songPosition(issue.songId);
        const QString name =
            at && store.songs().contains(*at) ? store.songs()[*at].displayTitle() : QStringLiteral("Song");
        QLabel* title = label(name, 12, kit::Weight::semibold, cardText);
        title->setFixedWidth(app.ui().zi(220));
        row->addWidget(title);
        QLabel* detail = label(issue.detail, 11, kit::Weight::regular, text2);
        // Ignored lets a long detail shrink below its text width instead of widening the row; it
        // takes the space left beside the fixed 220-point title.
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(detail, 1);
        auto* fix = new LinkButton(QStringLiteral("Fix in Song"));
        fix->setToolTip(QStringLiteral("Opens the song on the ") + detailTabTitle(issue.tab) + QStringLiteral(" tab"));
        // The id and tab are copied into the lambda. At click time openSong checks again that the
        // song exists, since it may have been deleted after the card was built.
        connect(fix, &QAbstractButton::clicked, this,
                [this, id = issue.songId, tab = issue.tab] { HealthWidgets::openSong(app_, id, tab); });
        row->addWidget(fix);
        rows_->addWidget(rowWidget);
    }
    body->addLayout(rows_);
    // The more line appears only when the group has more issues than a card lists, and it reports
    // the total issueCount.
    if (group_.issueCount > HealthFigures::kCardRows) {
        more_ = label(HealthFigures::moreLine(group_.issueCount), 11, kit::Weight::regular, text2);
        body->addWidget(more_);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
    followRuns();
}

// Does nothing for kinds without a fix. Otherwise it connects busyChanged and applies the current
// state once right away, so the button starts correct before any change is signalled. Using
// fixButton_ as the context ends the connection when the button is destroyed.
void ProblemCard::followRuns() {
    if (!fixButton_) return;
    HealthRuns& runs = HealthRuns::of(app_);
    const auto follow = [this, &runs] { fixButton_->setEnabled(!runs.busy()); };
    connect(&runs, &HealthRuns::busyChanged, fixButton_, follow);
    follow();
}
