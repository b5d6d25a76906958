/*
 * Renders the raw tags model as a custom-painted tree that does not scroll by itself.
 * RawTagsDelegate measures and draws each row by its KindRole, RawTagsTree sets its own height to
 * the sum of those row heights, and RawTagsView feeds the session's metadata into the model.
 * sizeHint and paint must agree on the same Metrics, wrap widths and line limits, or panels would
 * be clipped or leave gaps. Heights depend on the viewport width, so the tree refits after each
 * resize, theme callback, iXML toggle and rebuild.
 */
#include "ui/filetags/raw_tags_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "ui/filetags/file_tags_session.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/filetags/raw_tags_model.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"

namespace {

using Kind = RawTagsModel::Kind;

// Cap on a field value's wrapped lines; both sizeHint and paint use it, so the measured and drawn
// heights match.
constexpr int kValueLines = 8;

// Design sizes of the rows.
struct Metrics {
    // Every size goes through ui.z and every font through ui.font, so measuring and painting scale
    // together.
    const UIState& ui;
    QFont heading() const { return ui.font(13, kit::Weight::bold); }
    QFont ixmlHeading() const { return ui.font(11); }
    QFont key() const { return ui.font(10.5, kit::Weight::bold, kit::Design::monospaced); }
    QFont caption() const { return ui.font(9.5); }
    QFont value() const { return ui.font(11.5); }
    QFont chunk() const { return ui.font(10.5); }
    QFont xml() const { return ui.font(10, kit::Weight::regular, kit::Design::monospaced); }
    double keyWidth() const { return ui.z(92); }
    double pad() const { return ui.z(6); }
    double gap() const { return ui.z(8); }
    // Below a block's last field, a section's spacing; between fields, the field spacing.
    double fieldGap() const { return ui.z(4); }
    double sectionGap() const { return ui.z(12); }
};

Kind kindOf(const QModelIndex& index) { return Kind(index.data(RawTagsModel::KindRole).toInt()); }

// True for the final child of a top row. A top row is never a last child, because its parent index
// is invalid.
bool lastChild(const QModelIndex& index) {
    return index.parent().isValid() && index.row() == index.model()->rowCount(index.parent()) - 1;
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).lineSpacing(); }

// The width left for a field's caption and value.
double textWidth(const Metrics& m, double rowWidth) { return rowWidth - 2 * m.pad() - m.keyWidth() - m.gap(); }

}  // namespace

// ---- RawTagsDelegate ---------------------------------------------------------------------------

RawTagsDelegate::RawTagsDelegate(QTreeView* view, kit::Themed& themed)
    : QStyledItemDelegate(view), view_(view), themed_(themed) {}

// Static and shared by sizeHint and paint, so both wrap the key at the same font and key-column
// width.
QStringList RawTagsDelegate::keyLines(const QString& key, const UIState& ui) {
    const Metrics m{ui};
    return wrapText(key, m.key(), m.keyWidth());
}

// The option is ignored and the width comes from the viewport, which lets contentHeight pass a
// default option and still get current heights.
QSize RawTagsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const Metrics m{themed_.ui()};
    const double width = view_->viewport()->width();
    // The last field of a block gets the larger section gap below its panel.
    const double trailing = lastChild(index) ? m.sectionGap() : m.fieldGap();
    double height = 0;
    switch (kindOf(index)) {
        case Kind::block:
        case Kind::structure:
            height = lineHeight(m.heading()) + m.fieldGap();
            break;
        case Kind::ixml:
            height = lineHeight(m.ixmlHeading()) + m.fieldGap();
            break;
        case Kind::field: {
            // Both counts are at least one, so an empty value or key still takes one line of
            // height.
            const qsizetype lines = std::max<qsizetype>(
                1, wrapText(index.data().toString(), m.value(), textWidth(m, width), kValueLines).size());
            const qsizetype keyRows = std::max<qsizetype>(
                1, RawTagsDelegate::keyLines(index.data(RawTagsModel::KeyRole).toString(), m.ui).size());
            // The panel is as tall as the taller of the key column and the caption-plus-value
            // column. Example with pad 6: two key lines of 14 (28) against a caption of 12, plus
            // 1, plus three value lines of 15 (58) give 12 + 58 + trailing.
            height = 2 * m.pad() +
                     std::max(double(keyRows) * lineHeight(m.key()),
                              lineHeight(m.caption()) + 1 + double(lines) * lineHeight(m.value())) +
                     trailing;
            break;
        }
        case Kind::chunk:
            // Chunk rows have no panel; the section gap is added only after the last one.
            height = lineHeight(m.chunk()) + m.fieldGap() + (lastChild(index) ? m.sectionGap() : 0);
            break;
        case Kind::ixmlText:
            // The document wraps at the full viewport width, with no padding and no line cap.
            height = double(std::max<qsizetype>(1, wrapText(index.data().toString(), m.xml(), width).size())) *
                         lineHeight(m.xml()) +
                     m.sectionGap();
            break;
    }
    // Rounded up so a fractional height never cuts off the bottom line.
    return QSize(int(width), int(std::ceil(height)));
}

void RawTagsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Metrics m{themed_.ui()};
    const Theme& theme = themed_.theme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const QRectF row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // Draws from baselines: the first line sits one ascent below at.y and each later one a line
    // spacing further, the same step that lineHeight gives sizeHint.
    const auto drawLines = [&](const QStringList& lines, const QFont& font, QPointF at, const QColor& color) {
        p->setFont(font);
        p->setPen(color);
        const QFontMetricsF metrics(font);
        double y = at.y() + metrics.ascent();
        for (const QString& line : lines) {
            p->drawText(QPointF(at.x(), y), line);
            y += metrics.lineSpacing();
        }
    };
    switch (kindOf(index)) {
        case Kind::block:
        case Kind::structure: {
            const QString title = index.data().toString();
            // The box is only as wide as the title plus 2, so the accent gradient spans the text
            // rather than the whole row.
            const QRectF text(row.left(), row.top(), QFontMetricsF(m.heading()).horizontalAdvance(title) + 2,
                              lineHeight(m.heading()));
            kit::paint::gradientText(*p, text, title, m.heading(), theme.accentGradient(text));
            break;
        }
        case Kind::ixml: {
            const double side = lineHeight(m.ixmlHeading());
            p->save();
            // The chevron is drawn about its own centre, so the -90 degree turn shows a closed
            // document with a sideways chevron.
            p->translate(row.left() + side / 2, row.top() + side / 2);
            if (!view_->isExpanded(index)) p->rotate(-90);
            kit::icons::draw(*p, QRectF(-side / 2, -side / 2, side, side), QStringLiteral("chevron.down"), theme.text2);
            p->restore();
            drawLines({index.data().toString()}, m.ixmlHeading(), QPointF(row.left() + side + m.gap() / 2, row.top()),
                      theme.text);
            break;
        }
        case Kind::field: {
            const double trailing = lastChild(index) ? m.sectionGap() : m.fieldGap();
            // The trailing gap stays outside the panel, the same amount sizeHint added, so it
            // shows as space between panels.
            const QRectF panel = row.adjusted(0, 0, 0, -trailing);
            QPainterPath path;
            path.addRoundedRect(panel, m.pad(), m.pad());
            // A faint white fill, stronger on the selected row.
            p->fillPath(path, QColor::fromRgbF(1, 1, 1, selected ? 0.10f : 0.03f));
            const QRectF inner = panel.adjusted(m.pad(), m.pad(), -m.pad(), -m.pad());
            // A long key (OriginatorReference) goes on over more lines rather than being cut.
            drawLines(keyLines(index.data(RawTagsModel::KeyRole).toString(), m.ui), m.key(), inner.topLeft(),
                      theme.accent2);
            // The same column split as textWidth: the key column, then the gap.
            const double x = inner.left() + m.keyWidth() + m.gap();
            const double width = inner.right() - x;
            // The caption is cut to one line, matching the single caption line sizeHint counts.
            drawLines(wrapText(index.data(RawTagsModel::CaptionRole).toString(), m.caption(), width, 1), m.caption(),
                      QPointF(x, inner.top()), theme.text2);
            // The value starts one pixel below the caption line, matching the + 1 in sizeHint.
            drawLines(wrapText(index.data().toString(), m.value(), width, kValueLines), m.value(),
                      QPointF(x, inner.top() + lineHeight(m.caption()) + 1), theme.text);
            break;
        }
        case Kind::chunk: {
            // The selection shading stops above the field gap, so adjacent chunk rows stay apart.
            if (selected) p->fillRect(row.adjusted(0, 0, 0, -m.fieldGap()), QColor::fromRgbF(1, 1, 1, 0.08f));
            // The code is set in the key font on the chunk font's baseline, so code, place and
            // note share one baseline.
            p->setFont(m.key());
            p->setPen(theme.text);
            const double baseline = row.top() + QFontMetricsF(m.chunk()).ascent();
            p->drawText(QPointF(row.left(), baseline), index.data(RawTagsModel::KeyRole).toString());
            double x = row.left() + m.keyWidth();
            const QString place = index.data(RawTagsModel::CaptionRole).toString();
            p->setFont(m.chunk());
            p->setPen(theme.text2);
            p->drawText(QPointF(x, baseline), place);
            // The note starts after the place and is elided to what is left of the row. The max
            // with 0 avoids a negative width when the place already runs past the right edge.
            x += QFontMetricsF(m.chunk()).horizontalAdvance(place) + m.gap();
            p->setPen(theme.text);
            p->drawText(QPointF(x, baseline),
                        QFontMetricsF(m.chunk()).elidedText(index.data(RawTagsModel::NoteRole).toString(),
                                                            Qt::ElideRight, std::max(0.0, row.right() - x)));
            break;
        }
        case Kind::ixmlText:
            if (selected) p->fillRect(row.adjusted(0, 0, 0, -m.sectionGap()), QColor::fromRgbF(1, 1, 1, 0.08f));
            // Wrapped at the row width, which is the viewport width sizeHint measured against.
            drawLines(wrapText(index.data().toString(), m.xml(), row.width()), m.xml(), row.topLeft(), theme.text);
            break;
    }
    p->restore();
}

// ---- RawTagsTree ---------------------------------------------------------------------------------

RawTagsTree::RawTagsTree(QWidget* parent) : QTreeView(parent), themed_(this, [this] { fitHeight(); }) {
    setHeaderHidden(true);
    // There are no branch marks or indentation; the delegate draws the iXML chevron itself.
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(false);
    setFrameShape(QFrame::NoFrame);
    // Scroll bars stay off because fitHeight makes the tree as tall as its content.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click expansion is off, so only the clicked handler below toggles the iXML heading.
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    setMouseTracking(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The delegate shares this tree's themed_ for its sizes and colours.
    setItemDelegate(new RawTagsDelegate(this, themed_));
    // A fixed vertical policy keeps layouts from stretching or squeezing the fitted height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A toggle changes which rows are shown, so the height is refitted at once.
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (kindOf(index) != Kind::ixml) return;
        setExpanded(index, !isExpanded(index));
        fitHeight();
    });
}

void RawTagsTree::openDefaults() {
    if (!model()) return;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex top = model()->index(row, 0);
        setExpanded(top, kindOf(top) != Kind::ixml);
    }
    // Expansion changed the visible rows, so the height is refitted.
    fitHeight();
}

// Sums the delegate's height for each top row and, for open tops only, each of its children.
int RawTagsTree::contentHeight() const {
    if (!model()) return 0;
    int total = 0;
    // A default option is enough, since the delegate measures against the viewport width.
    const QStyleOptionViewItem option;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex top = model()->index(row, 0);
        total += itemDelegate()->sizeHint(option, top).height();
        if (!isExpanded(top)) continue;
        for (int child = 0; child < model()->rowCount(top); ++child)
            total += itemDelegate()->sizeHint(option, model()->index(child, 0, top)).height();
    }
    return total;
}

void RawTagsTree::fitHeight() {
    // The rows are measured at the new width and the tree takes their height, so the tab's
    // own scrolling shows all of it.
    doItemsLayout();
    // The height is the summed row heights plus 2 pixels.
    setFixedHeight(contentHeight() + 2);
}

void RawTagsTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    fitHeight();
}

// The copy shortcut puts the current row's CopyRole text on the clipboard: a field's stored value,
// a chunk's code or the iXML document. A top row gives an empty string. Other keys go to
// QTreeView.
void RawTagsTree::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        QGuiApplication::clipboard()->setText(currentIndex().data(RawTagsModel::CopyRole).toString());
        return;
    }
    QTreeView::keyPressEvent(event);
}

// ---- RawTagsView ---------------------------------------------------------------------------------

RawTagsView::RawTagsView(FileTagsSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      model_(new RawTagsModel(this)),
      tree_(new RawTagsTree),
      noTags_(new ValueText(QStringLiteral("This file has no tags."), {.size = 12})),
      themed_(this, [this] { static_cast<QVBoxLayout*>(layout())->setSpacing(themed_.zi(12)); }) {
    // The themed_ callback reapplies this spacing when the theme changes.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(themed_.zi(12));
    column->addWidget(new ValueText(QStringLiteral("Every tag block and field exactly as stored in the file. Frame IDs "
                                                   "are the codes other tag editors show (TIT2 = title, TCOP = "
                                                   "copyright…)."),
                                    {.size = 11, .color = [](const Theme& t) { return t.text2; }}));
    column->addWidget(noTags_);
    column->addWidget(tree_);
    column->addStretch(1);
    // The model is attached before rebuild, so openDefaults finds the top rows.
    tree_->setModel(model_);
    rebuild();
}

// Shows the session's current metadata. The note appears only when there is metadata with no
// fields, so a file with only chunks or iXML still shows it above the tree.
void RawTagsView::rebuild() {
    const FileMetadata* meta = session_.meta();
    model_->setMeta(session_.sharedMeta());
    noTags_->setVisible(meta && meta->fields.isEmpty());
    // A model reset collapses the view's rows, so the default expansion and fitted height are
    // applied again.
    tree_->openDefaults();
}
