/*
 * Draws each sample clearance as a painted row and lists one song's rows in the Samples tab.
 * SampleRow derives every size from the current zoom in metrics(); sizeHint, resizeEvent and
 * paintEvent each recompute it, so layout, button placement and painting agree. Only the Edit and
 * Remove buttons are child widgets; the rest is painted. SamplesTab rebuilds all rows whenever a
 * change touches samples of its song, keeps at most one visible editor sheet, and removes records
 * through the store after a confirmation.
 */
#include "ui/inspector/records/samples_tab.h"

#include <QFontMetricsF>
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
#include "ui/inspector/records/sample_editor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"

// ---- SampleRow -----------------------------------------------------------------------

// Where everything of a row goes at the current zoom.
struct SampleRow::Metrics {
    double pad, gap, symbol, button;
    QFont title, detail, fee, share;
    double titleH, detailH, feeH, shareH;
    QSizeF pill;
    // trailingW and trailingH span the right-hand column (pill, then optional fee and share
    // lines); textH is the height of the left text block.
    double trailingW, trailingH, textH;
};

SampleRow::Metrics SampleRow::metrics() const {
    const UIState& ui = themed_.ui();
    Metrics m;
    m.pad = ui.z(10);
    m.gap = ui.z(10);
    m.symbol = ui.z(18);
    m.button = kit::paint::iconButtonSize(ui.zoom()).width();
    m.title = ui.font(13, kit::Weight::semibold);
    m.detail = ui.font(11);
    m.fee = ui.font(11, kit::Weight::semibold);
    m.share = ui.font(10);
    m.titleH = QFontMetricsF(m.title).height();
    m.detailH = QFontMetricsF(m.detail).height();
    m.feeH = QFontMetricsF(m.fee).height();
    m.shareH = QFontMetricsF(m.share).height();
    // The pill's size depends on the status text, so the column is never narrower than the pill.
    m.pill = kit::paint::pillSize(sample_.status, ui.zoom());
    m.trailingW = m.pill.width();
    m.trailingH = m.pill.height();
    const double spacing = ui.z(4);
    // Fee and share lines count only when positive, each adding a 4-unit gap and its line height.
    // Example: pill 20, fee 14, share 12 and gap 4 give trailingH 20+4+14+4+12 = 54. The width is
    // the widest of the three.
    if (sample_.fee > 0) {
        m.trailingW =
            std::max(m.trailingW, QFontMetricsF(m.fee).horizontalAdvance(Fmt::money(sample_.fee, sample_.currency)));
        m.trailingH += spacing + m.feeH;
    }
    if (sample_.royaltyShare > 0) {
        m.trailingW =
            std::max(m.trailingW, QFontMetricsF(m.share).horizontalAdvance(RecordLines::sampleShare(sample_)));
        m.trailingH += spacing + m.shareH;
    }
    // This unzoomed 3 must match the two +3 steps in paintEvent, or the painted lines drift from
    // the measured height.
    const double lineGap = 3;
    m.textH = m.titleH + lineGap + m.detailH;
    // The owners line counts only when non-empty, just as paintEvent skips it.
    if (!RecordLines::sampleOwners(sample_).isEmpty()) m.textH += lineGap + m.detailH;
    return m;
}

SampleRow::SampleRow(const SampleClearance& sample, QWidget* parent)
    : QWidget(parent),
      sample_(sample),
      edit_(new IconButton(QStringLiteral("pencil"), QStringLiteral("Edit"), this)),
      remove_(new IconButton(QStringLiteral("trash"), QStringLiteral("Remove"), this)),
      themed_(this) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(edit_, &QAbstractButton::clicked, this, [this] { emit editRequested(sample_); });
    connect(remove_, &QAbstractButton::clicked, this, [this] { emit removeRequested(sample_); });
}

QString SampleRow::statusSymbol() const {
    return sample_.isResolved() ? QStringLiteral("checkmark.shield.fill")
                                : QStringLiteral("exclamationmark.shield.fill");
}

QSize SampleRow::sizeHint() const {
    const Metrics m = metrics();
    // The row is as tall as its tallest part (symbol, text, trailing column or button) plus
    // padding above and below.
    const double inner = std::max({m.symbol, m.textH, m.trailingH, m.button});
    // Reserves padding on both sides, the symbol, the trailing column, two buttons, four gaps and
    // 120 zoomed units for text. minimumSizeHint lets the row shrink to 200, and the text is
    // elided instead.
    const double width = 2 * m.pad + m.symbol + m.trailingW + 2 * m.button + 4 * m.gap + themed_.z(120);
    return QSize(int(std::ceil(width)), int(std::ceil(inner + 2 * m.pad)));
}

QSize SampleRow::minimumSizeHint() const { return QSize(themed_.zi(200), sizeHint().height()); }

// Remove goes at the right edge and Edit one gap to its left, both top-aligned at pad. paintEvent
// ends the trailing column one more gap further left.
void SampleRow::resizeEvent(QResizeEvent*) {
    const Metrics m = metrics();
    const int side = int(std::round(m.button));
    const int top = int(std::round(m.pad));
    remove_->setGeometry(int(std::round(width() - m.pad - m.button)), top, side, side);
    edit_->setGeometry(int(std::round(width() - m.pad - 2 * m.button - m.gap)), top, side, side);
}

void SampleRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = themed_.theme();
    const double zoom = themed_.zoom();
    const Metrics m = metrics();
    RecordPaint::plate(p, rect(), themed_.z(10));

    const double top = m.pad;
    kit::icons::draw(p, QRectF(m.pad, top, m.symbol, m.symbol), statusSymbol(),
                     sample_.isResolved() ? Theme::ok() : Theme::warn());

    // The trailing column stands before the two buttons.
    const double trailingRight = width() - m.pad - 2 * m.button - 2 * m.gap;
    // Fee and share are drawn right-aligned across the column's full width, so shorter lines end
    // flush with the pill.
    const double trailingLeft = trailingRight - m.trailingW;
    double y = top;
    kit::paint::pill(p, QRectF(trailingRight - m.pill.width(), y, m.pill.width(), m.pill.height()), sample_.status,
                     {RecordLines::sampleStatusColor(sample_), false}, theme, zoom);
    y += m.pill.height();
    const Qt::Alignment trailing = Qt::AlignRight | Qt::AlignVCenter;
    if (sample_.fee > 0) {
        y += themed_.z(4);
        RecordPaint::line(p, QRectF(trailingLeft, y, m.trailingW, m.feeH), Fmt::money(sample_.fee, sample_.currency),
                          m.fee, theme.text, trailing);
        y += m.feeH;
    }
    if (sample_.royaltyShare > 0) {
        y += themed_.z(4);
        RecordPaint::line(p, QRectF(trailingLeft, y, m.trailingW, m.shareH), RecordLines::sampleShare(sample_), m.share,
                          theme.text2, trailing);
    }

    const double textLeft = m.pad + m.symbol + m.gap;
    // Text gets what remains between the symbol and the trailing column. It is clamped at 0, so a
    // very narrow row elides everything instead of getting a negative width.
    const double textWidth = std::max(0.0, trailingLeft - m.gap - textLeft);
    y = top;
    RecordPaint::line(p, QRectF(textLeft, y, textWidth, m.titleH), RecordLines::sampleTitle(sample_), m.title,
                      theme.text);
    y += m.titleH + 3;
    RecordPaint::line(p, QRectF(textLeft, y, textWidth, m.detailH), RecordLines::sampleUse(sample_), m.detail,
                      theme.text2);
    // The owners line is skipped when empty, matching the height metrics() counted.
    y += m.detailH + 3;
    const QString owners = RecordLines::sampleOwners(sample_);
    if (!owners.isEmpty())
        RecordPaint::line(p, QRectF(textLeft, y, textWidth, m.detailH), owners, m.detail, theme.text2);
}

// ---- SamplesTab ----------------------------------------------------------------------

SamplesTab::SamplesTab(AppContext& app, const QString& songId, QWidget* parent)
    : FormColumn(12, parent),
      app_(app),
      songId_(songId),
      add_(new NeonButton(QStringLiteral("Add Sample"), nullptr, true)),
      empty_(new NoteLabel(QStringLiteral("No samples logged. If this track uses any samples, loops or "
                                          "interpolations, add them here so nothing slips through before release."),
                           12)),
      list_(new QWidget),
      themed_(this, [this] { applyMetrics(); }) {
    add_->setSymbol(QStringLiteral("plus"));
    empty_->setWordWrap(true);
    auto* list = new QVBoxLayout(list_);
    list->setContentsMargins(0, 0, 0, 0);
    add(new TabHeading(QStringLiteral("Samples & clearances"),
                       QStringLiteral("Track every sample and interpolation until it is cleared."), {add_}));
    add(empty_);
    add(list_);
    // A new record is tied to this song and starts in the preferred currency.
    connect(add_, &QAbstractButton::clicked, this, [this] { edit(newSample()); });
    connect(&app_.store(), &CatalogStore::changed, this, [this](const StoreChange& change) {
        // Changes to other kinds, or to other songs' samples, leave the rows alone.
        if (change.touches(RecordKind::samples) && change.affects(songId_)) refresh();
    });
    applyMetrics();
    refresh();
}

void SamplesTab::applyMetrics() {
    empty_->setContentsMargins(themed_.ui().pad(0, 8, 0, 8));
    list_->layout()->setSpacing(themed_.zi(12));
}

QList<SampleRow*> SamplesTab::rows() const { return list_->findChildren<SampleRow*>(); }

void SamplesTab::refresh() {
    QLayout* list = list_->layout();
    // takeAt(0) runs until the layout is empty, deleting each old row with its item. This way
    // rows(), which searches children, never sees stale rows.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<SampleClearance> samples = app_.store().samplesFor(songId_);
    for (const SampleClearance& sample : samples) {
        auto* row = new SampleRow(sample, list_);
        connect(row, &SampleRow::editRequested, this, [this](const SampleClearance& s) { edit(s); });
        connect(row, &SampleRow::removeRequested, this, &SamplesTab::remove);
        list->addWidget(row);
    }
    // Exactly one of the list and the empty note is shown.
    list_->setVisible(!samples.isEmpty());
    empty_->setVisible(samples.isEmpty());
}

SampleClearance SamplesTab::newSample() const {
    SampleClearance sample;
    sample.songId = songId_;
    sample.currency = Prefs::currency();
    return sample;
}

SampleEditor* SamplesTab::edit(const SampleClearance& sample) {
    // editor_ is a QPointer, so it reads null once the closed sheet is deleted. While a sheet is
    // visible, another request returns that sheet and the requested record is not opened.
    if (editor_ && editor_->isVisible()) return editor_;  // one sheet at a time
    editor_ = new SampleEditor(app_.store(), app_.toasts(), sample, this);
    editor_->open();
    return editor_;
}

void SamplesTab::remove(const SampleClearance& sample) {
    Alert alert;
    alert.message = QStringLiteral("Remove this sample record?");
    alert.acceptText = QStringLiteral("Remove");
    alert.destructive = true;
    // Declining the confirmation leaves the record untouched.
    if (!app_.services().confirm(alert)) return;
    app_.store().remove(sample);
}
