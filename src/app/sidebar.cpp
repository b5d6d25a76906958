/*
 * Builds the main window's left column and two of its parts. LogoHeader paints a tile with a small
 * waveform and the product name above a maker line, and shrinks the maker line's font until it
 * wraps into three lines, so its height depends on its width. SidebarFooter shows the health ring,
 * a verdict and the lifetime earnings from CatalogFigures; it refreshes on the figures' changed
 * signal and switches AppState's section when one of its halves is clicked. Sidebar stacks the
 * header, the section list and the footer, and keeps the list's selection and AppState::section in
 * step in both directions. Its static width functions give the bounds that follow the zoom.
 */
#include "app/sidebar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "app/sidebar_model.h"
#include "app/website.h"
#include "model/fmt.h"
#include "ui/kit/display_views.h"
#include "ui/kit/paint.h"
#include "ui/kit/symbol_view.h"

namespace {

// The same string is both measured in heightForWidth() and drawn in paintEvent(), so both wrap
// identical text.
const QString kMaker = QStringLiteral("by Quorvane · Vorlix");

// A button without chrome around whatever its layout holds; a faint capsule on hover.
class PlainButton : public QAbstractButton {
public:
    explicit PlainButton(QWidget* parent) : QAbstractButton(parent), themed_(this) {
        setCursor(Qt::PointingHandCursor);
        // WA_Hover makes entering and leaving repaint the button, so the underMouse() test in
        // paintEvent() draws the capsule and clears it again.
        setAttribute(Qt::WA_Hover);
    }
    // The size comes from the layout the footer installs on the button; without one, the hint is
    // an invalid QSize.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An alpha of 12 out of 255 gives the faint hover fill.
        p.setBrush(QColor(255, 255, 255, 12));
        p.drawRoundedRect(QRectF(rect()), themed_.z(8), themed_.z(8));
    }

private:
    kit::Themed themed_;
};

QLabel* label(QWidget* parent) {
    auto* l = new QLabel(parent);
    // The labels pass mouse events on to their parent, so a click on the text still reaches the
    // PlainButton under it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

}  // namespace

// ---- LogoHeader ----

LogoHeader::LogoHeader(QWidget* parent) : QWidget(parent), themed_(this, [this] { updateGeometry(); }) {
    setToolTip(QStringLiteral("Vorlix Cadenzo by Quorvane · Vorlix — ") + Website::domain());
    // The height is fixed for a given width; layouts get it through heightForWidth().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The preferred height is the one the header needs at its preferred width of 200.
QSize LogoHeader::sizeHint() const { return QSize(themed_.zi(200), heightForWidth(themed_.zi(200))); }

QSize LogoHeader::minimumSizeHint() const { return QSize(themed_.zi(120), heightForWidth(themed_.zi(200))); }

QRectF LogoHeader::makerRect(double width) const {
    // The text column starts after the 38 tile and a 10 gap. Its width is kept at least 1 so that
    // word-wrap measuring gets a positive width. Only left and width are used; the height of 0 is
    // never read.
    const double left = themed_.z(38 + 10);
    return QRectF(left, 0, std::max(1.0, width - left), 0);
}

// The maker's line wraps onto at most three lines, shrinking to 0.7 of its size when
// three are not enough.
QFont LogoHeader::makerFont(double width) const {
    const double w = makerRect(width).width();
    // The scales tried are 1.0, 0.95 and so on down to about 0.7, seven in all. The bound of 0.69
    // rather than 0.7 lets the last step run even when the repeated subtraction drifts slightly
    // below 0.7. At the 9 base size, the smallest font tried is about 6.3.
    for (double scale = 1.0; scale > 0.69; scale -= 0.05) {
        const QFont font = themed_.ui().font(9 * scale, kit::Weight::semibold);
        const QRectF bound = QFontMetricsF(font).boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, kMaker);
        // The 0.5 tolerance absorbs rounding in the bounding rectangle, so an exact three-line
        // wrap is not rejected.
        if (bound.height() <= QFontMetricsF(font).lineSpacing() * 3 + 0.5) return font;
    }
    // When even 0.7 needs more than three lines, that font is used anyway; heightForWidth()
    // measures the wrapped text, so the header grows taller to fit it.
    return themed_.ui().font(9 * 0.7, kit::Weight::semibold);
}

int LogoHeader::heightForWidth(int width) const {
    const QFontMetricsF title(themed_.ui().font(19, kit::Weight::heavy, kit::Design::rounded));
    const QFont maker = makerFont(width);
    const double makerHeight = QFontMetricsF(maker)
                                   .boundingRect(QRectF(0, 0, makerRect(width).width(), 1e6), Qt::TextWordWrap, kMaker)
                                   .height();
    // The height is the taller of the 38 tile and the title plus the wrapped maker block. For
    // example, a 25 title and two 12 lines give 49, which beats 38.
    return int(std::ceil(std::max(themed_.z(38), title.height() + makerHeight)));
}

void LogoHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const double side = themed_.z(38);
    // The tile is centred vertically in whatever height the layout gave.
    const QRectF mark(0, (height() - side) / 2, side, side);
    const double radius = themed_.z(10);

    // The tile: a glow, a dark vertical gradient and a gradient border.
    kit::paint::glassShadow(p, mark, radius, true, theme);
    QLinearGradient fill(mark.topLeft(), mark.bottomLeft());
    fill.setColorAt(0, theme.bgTop);
    fill.setColorAt(1, Qt::black);
    QPainterPath tile;
    tile.addRoundedRect(mark, radius, radius);
    p.fillPath(tile, fill);
    p.setPen(QPen(QBrush(theme.diagonalGradient(mark)), 1.5));
    // The stroke is inset by half its 1.5 width so that it stays inside the tile's edge.
    p.drawRoundedRect(mark.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    // The eight fixed levels are the bar heights of the small waveform drawn inside an 8 inset.
    kit::paint::waveform(p, mark.adjusted(themed_.z(8), themed_.z(8), -themed_.z(8), -themed_.z(8)),
                         {0.3f, 0.6f, 1.0f, 0.75f, 0.45f, 0.9f, 0.55f, 0.3f}, std::nullopt, 2, theme);

    // The name and the maker, as a block centred on the tile.
    const QFont titleFont = themed_.ui().font(19, kit::Weight::heavy, kit::Design::rounded);
    const QFont maker = makerFont(width());
    const QRectF makerArea = makerRect(width());
    const double titleHeight = QFontMetricsF(titleFont).height();
    const QRectF makerBound =
        QFontMetricsF(maker).boundingRect(QRectF(0, 0, makerArea.width(), 1e6), Qt::TextWordWrap, kMaker);
    // The title and maker lines are centred as one block, which is the same sum heightForWidth()
    // used.
    const double top = (height() - titleHeight - makerBound.height()) / 2;
    const QRectF titleRect(makerArea.left(), top, makerArea.width(), titleHeight);
    kit::paint::gradientText(p, titleRect, QStringLiteral("Cadenzo"), titleFont, theme.accentGradient(titleRect));
    p.setFont(maker);
    p.setPen(theme.text2);
    // The maker block starts right at the title's bottom and uses the wrap height measured above.
    p.drawText(QRectF(makerArea.left(), titleRect.bottom(), makerArea.width(), makerBound.height()),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, kMaker);
}

// ---- SidebarFooter ----

SidebarFooter::SidebarFooter(AppShell& app, CatalogFigures& figures, QWidget* parent)
    : GlassPanel(parent, 14, false),
      app_(app),
      figures_(figures),
      health_(new PlainButton(this)),
      earnings_(new PlainButton(this)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(health_);
    column->addWidget(earnings_);

    auto* healthRow = new QHBoxLayout(health_);
    healthRow->setContentsMargins(0, 0, 0, 0);
    // The ring starts with the current score even before any health pass; refresh() at the end of
    // the constructor clears it when the score is not yet known.
    ring_ = new HealthRing(figures_.healthScore(), health_, 34, 3.5, true);
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    healthRow->addWidget(ring_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    healthTitle_ = label(health_);
    healthTitle_->setText(QStringLiteral("Catalog health"));
    verdict_ = label(health_);
    texts->addWidget(healthTitle_);
    texts->addWidget(verdict_);
    healthRow->addLayout(texts, 1);

    auto* moneyRow = new QHBoxLayout(earnings_);
    moneyRow->setContentsMargins(0, 0, 0, 0);
    dollar_ = new SymbolView(QStringLiteral("dollarsign.circle.fill"), 14, std::nullopt, earnings_);
    dollar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    moneyRow->addWidget(dollar_, 0, Qt::AlignVCenter);
    lifetimeLabel_ = label(earnings_);
    lifetimeLabel_->setText(QStringLiteral("Lifetime"));
    moneyRow->addWidget(lifetimeLabel_);
    moneyRow->addStretch(1);
    lifetime_ = label(earnings_);
    moneyRow->addWidget(lifetime_);

    // Each half of the card sends the user to its section by setting AppState's section; the
    // Sidebar's list follows through sectionChanged.
    connect(health_, &QAbstractButton::clicked, this, [this] { app_.state().setSection(AppSection::health); });
    connect(earnings_, &QAbstractButton::clicked, this, [this] { app_.state().setSection(AppSection::royalties); });
    // Every change to the figures re-reads the score, verdict and earnings.
    connect(&figures_, &CatalogFigures::changed, this, &SidebarFooter::refresh);
    applyMetrics();
    applyTheme();
    refresh();
}

// The thresholds are inclusive: 85 gives "Looking sharp", 60 gives "A few gaps to fill", and 59
// gives "Needs attention".
QString SidebarFooter::verdict(int score) {
    if (score >= 85) return QStringLiteral("Looking sharp");
    if (score >= 60) return QStringLiteral("A few gaps to fill");
    return QStringLiteral("Needs attention");
}

QString SidebarFooter::verdictText() const { return verdict_->text(); }
QString SidebarFooter::lifetimeText() const { return lifetime_->text(); }

void SidebarFooter::refresh() {
    // Until the first health pass is in, the card shows no score rather than a made-up one.
    const bool known = figures_.healthKnown();
    const int score = figures_.healthScore();
    if (!known)
        ring_->clearScore();
    else
        ring_->setScore(score);
    const QString verdictNow = known ? verdict(score) : QString();
    // Each label is set only when its text differs, which spares a relayout and repaint on every
    // change to the figures.
    if (verdict_->text() != verdictNow) verdict_->setText(verdictNow);
    const QString money = Fmt::compactMoney(figures_.lifetime(), figures_.currency());
    if (lifetime_->text() != money) lifetime_->setText(money);
}

void SidebarFooter::applyMetrics() {
    // The cast relies on the layout being the QVBoxLayout created at the top of the constructor.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(themed_.ui().pad(12));
    column->setSpacing(themed_.zi(10));
    static_cast<QHBoxLayout*>(health_->layout())->setSpacing(themed_.zi(10));
    healthTitle_->setFont(themed_.ui().font(11, kit::Weight::semibold));
    verdict_->setFont(themed_.ui().font(10));
    verdict_->setMinimumHeight(verdict_->fontMetrics().height());  // the card keeps its height while empty
    lifetimeLabel_->setFont(themed_.ui().font(11));
    lifetime_->setFont(themed_.ui().font(12, kit::Weight::bold, kit::Design::rounded));
}

void SidebarFooter::applyTheme() {
    const Theme& theme = themed_.theme();
    kit::setTextColor(healthTitle_, theme.text);
    kit::setTextColor(verdict_, theme.text2);
    kit::setTextColor(lifetimeLabel_, theme.text2);
    kit::setTextColor(lifetime_, theme.text);
}

// ---- Sidebar ----

int Sidebar::minimumWidthAt(double zoom) { return std::min(470, int(std::lround(std::max(190.0 * zoom, 210.0)))); }
// The ideal is not clamped here; widthIn() clamps it between the minimum and the maximum.
int Sidebar::idealWidthAt(double zoom) { return int(std::lround(240.0 * zoom)); }
// The maximum never drops below 360, even at zooms under 1.
int Sidebar::maximumWidthAt(double zoom) { return int(std::lround(std::max(360.0 * zoom, 360.0))); }
int Sidebar::screenRoomAt(double zoom) { return int(std::lround(450.0 * zoom)); }

int Sidebar::widthIn(double zoom, int windowWidth) {
    // At zoom 1 the bounds are 210, 240 and 360, and the room is 450. In a 600-wide window,
    // min(240, 600 − 450 = 150) gives 150, which the max() lifts to 210. In a 1000-wide window,
    // min(240, 550) leaves 240. At zoom 3 the minimum is 570 capped to 470.
    const int ideal = std::clamp(idealWidthAt(zoom), minimumWidthAt(zoom), maximumWidthAt(zoom));
    return std::max(minimumWidthAt(zoom), std::min(ideal, windowWidth - screenRoomAt(zoom)));
}

Sidebar::Sidebar(AppShell& app, CatalogFigures& figures, QWidget* parent)
    : PanelHost(parent),
      app_(app),
      header_(new LogoHeader(this)),
      list_(new QListView(this)),
      model_(new SidebarModel(figures, this)),
      footer_(new SidebarFooter(app, figures, this)),
      themed_(this, [this] { applyMetrics(); }) {
    // The header and footer sit inside their own layouts so that applyMetrics() can inset them
    // without touching the list.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    headerInset_ = new QVBoxLayout;
    headerInset_->addWidget(header_);
    column->addLayout(headerInset_);
    column->addWidget(list_, 1);
    footerInset_ = new QVBoxLayout;
    footerInset_->addWidget(footer_);
    column->addLayout(footerInset_);

    list_->setModel(model_);
    list_->setItemDelegate(new SidebarDelegate(app_.ui(), list_));
    list_->setFrameShape(QFrame::NoFrame);
    // The list and its viewport are left unfilled so the gradient from paintEvent() shows behind
    // the rows.
    list_->setAttribute(Qt::WA_TranslucentBackground);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    // Every row gets the same size from SidebarDelegate::sizeHint(), so the view can measure one
    // row and reuse it.
    list_->setUniformItemSizes(true);
    list_->setAccessibleName(QStringLiteral("Sections"));

    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = list_->selectionModel()->selectedRows();
        // A click beside the rows clears the selection: the current section stays.
        if (rows.isEmpty()) {
            followSection();
            return;
        }
        // With single selection, the first selected row is the only one; its row number maps back
        // to the section.
        app_.state().setSection(SidebarModel::section(rows.front().row()));
    });
    // The selection follows any section change, including changes made elsewhere, such as the
    // footer's buttons.
    connect(&app_.state(), &AppState::sectionChanged, this, &Sidebar::followSection);
    applyMetrics();
    followSection();
}

void Sidebar::followSection() {
    const QModelIndex row = model_->index(SidebarModel::row(app_.state().section()));
    // When the row is already the sole selection, nothing is done, so a selection the user just
    // made is not set a second time.
    if (list_->selectionModel()->isSelected(row) && list_->selectionModel()->selectedRows().size() == 1) return;
    // ClearAndSelect drops any other selection and moves the current index to the row, keeping
    // keyboard navigation in step.
    list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
}

void Sidebar::applyMetrics() {
    headerInset_->setContentsMargins(themed_.ui().pad(14, 8, 14, 12));
    footerInset_->setContentsMargins(themed_.ui().pad(10));
    setMinimumWidth(minimumWidthAt(themed_.zoom()));
    setMaximumWidth(maximumWidthAt(themed_.zoom()));
    // The delegate's row size depends on the zoom, so the items are laid out again after the
    // metrics change.
    list_->doItemsLayout();
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Theme& theme = themed_.theme();
    QLinearGradient fill(0, 0, 0, height());
    QColor top = theme.bgTop;
    // The top and bottom colours are slightly transparent (0.85 and 0.95), letting what lies
    // behind the column show through faintly.
    top.setAlphaF(0.85);
    QColor bottom = theme.bgBottom;
    bottom.setAlphaF(0.95);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillRect(rect(), fill);
    // The shadows are painted after the background so they lie on top of it.
    paintShadows(p);
}
