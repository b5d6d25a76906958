/*
 * Provides the sidebar's list model, one row per AppSection, and the delegate that paints each
 * row. A section's row is its SectionInfo number minus one. Badge texts are counts taken from
 * CatalogFigures and cached per row in badges_. refresh() recomputes them when the figures change
 * and emits dataChanged, for BadgeRole only, on just the rows whose text changed. The delegate
 * reads the title, subtitle, symbol and badge through the model's roles and lays out the icon, two
 * text lines and an optional count capsule. The capsule moves to the subtitle line when it would
 * crowd the title.
 */
#include "app/sidebar_model.h"

#include <QPainter>
#include <QPainterPath>

#include "app/core/catalog_figures.h"
#include "app/core/section_info.h"
#include "model/fmt.h"
#include "ui/kit/icons.h"
#include "ui/kit/paint.h"
#include "ui/kit/ui_state.h"

SidebarModel::SidebarModel(CatalogFigures& figures, QObject* parent) : QAbstractListModel(parent), figures_(figures) {
    // The cache is filled at once, so badges show before the first changed signal arrives.
    for (size_t i = 0; i < kAllAppSections.size(); ++i) badges_[i] = computeBadge(kAllAppSections[i]);
    connect(&figures_, &CatalogFigures::changed, this, &SidebarModel::refresh);
}

// Section numbers start at 1, so the section numbered 1 is row 0.
int SidebarModel::row(AppSection section) { return SectionInfo::number(section) - 1; }

QString SidebarModel::badge(AppSection section) const { return badges_[size_t(row(section))]; }

QString SidebarModel::computeBadge(AppSection section) const {
    int count = 0;
    switch (section) {
        case AppSection::library:
            count = figures_.songs();
            break;
        case AppSection::releases:
            count = figures_.releases();
            break;
        case AppSection::sync:
            count = figures_.openDeals();
            break;
        case AppSection::health:
            count = figures_.criticalIssues();
            break;
        // Sections without a count have no badge at all.
        default:
            return {};
    }
    // A zero count gives an empty string, so the delegate draws no capsule for it.
    return count > 0 ? Fmt::number(count) : QString();
}

void SidebarModel::refresh() {
    for (int r = 0; r < rowCount(); ++r) {
        QString now = computeBadge(section(r));
        // Unchanged rows are skipped, so views repaint only rows whose badge really changed.
        if (now == badges_[size_t(r)]) continue;
        badges_[size_t(r)] = std::move(now);
        // Only BadgeRole is named, which tells views that the title, subtitle and symbol did not
        // change.
        emit dataChanged(index(r), index(r), {BadgeRole});
    }
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(kAllAppSections.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    // Invalid or out-of-range indexes return an empty QVariant before section() is asked for a row
    // it lacks.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const AppSection s = section(index.row());
    switch (role) {
        case Qt::DisplayRole:
        // Accessibility tools read the same title that is displayed.
        case Qt::AccessibleTextRole:
            return appSectionTitle(s);
        case SubtitleRole:
            return SectionInfo::subtitle(s);
        case SymbolRole:
            return SectionInfo::icon(s);
        case BadgeRole:
            return badges_[size_t(index.row())];
        case SectionRole:
            return int(s);
        default:
            return {};
    }
}

SidebarDelegate::SidebarDelegate(UIState& ui, QObject* parent) : QStyledItemDelegate(parent), ui_(ui) {}

// The height is title plus subtitle plus z(16), since 3 × 2 + 5 × 2 = 16. At zoom 1, a 17 title
// and a 12 subtitle give 45. The width of 200 is scaled through zi().
QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QFontMetricsF title(ui_.font(13, kit::Weight::semibold));
    const QFontMetricsF subtitle(ui_.font(9.5));
    // The row's own inset (3) and the list's padding around each row (5).
    return QSize(ui_.zi(200), int(std::ceil(title.height() + subtitle.height() + ui_.z(3 * 2 + 5 * 2))));
}

void SidebarDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme& theme = ui_.theme();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    const QRectF cell = QRectF(option.rect).adjusted(ui_.z(8), ui_.z(2), -ui_.z(8), -ui_.z(2));
    if (selected || hovered) {
        QColor fill = selected ? theme.accent : QColor(Qt::white);
        // A selected row gets the accent at 0.16; a row under the mouse gets white at 0.05.
        fill.setAlphaF(selected ? 0.16 : 0.05);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(cell, ui_.z(9), ui_.z(9));
    }

    QRectF content = cell.adjusted(ui_.z(10), ui_.z(3), -ui_.z(10), -ui_.z(3));
    // The symbol in a frame 20 wide.
    const double iconPx = ui_.z(14);
    // The 20 frame is centred vertically on the content, and the 14 icon is centred inside it.
    const QRectF iconFrame(content.left(), content.center().y() - ui_.z(10), ui_.z(20), ui_.z(20));
    const QRectF iconRect(iconFrame.center().x() - iconPx / 2, iconFrame.center().y() - iconPx / 2, iconPx, iconPx);
    const QString symbol = index.data(SidebarModel::SymbolRole).toString();
    if (selected) {
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setColorAt(0, theme.accent);
        gradient.setColorAt(1, theme.accent2);
        kit::icons::draw(*p, iconRect, symbol, gradient);
    } else {
        kit::icons::draw(*p, iconRect, symbol, theme.text2);
    }
    // The text column starts 10 to the right of the icon frame.
    content.setLeft(iconFrame.right() + ui_.z(10));

    // Title over subtitle, centred as a pair; the badge sits at the right end of the title
    // line, so a long count takes no room from the subtitle; where it would shorten the
    // section's name (a narrow column at a large zoom) it goes to the subtitle's line instead.
    const QFont titleFont = ui_.font(13, selected ? kit::Weight::semibold : kit::Weight::regular);
    const QFont subtitleFont = ui_.font(9.5);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The top is chosen so that title and subtitle together are centred on the content.
    const double top = content.center().y() - (titleMetrics.height() + subtitleMetrics.height()) / 2;
    QRectF titleRect(content.left(), top, content.width(), titleMetrics.height());
    QRectF subtitleRect(content.left(), titleRect.bottom(), content.width(), subtitleMetrics.height());
    const QString title = index.data().toString();
    const QString badge = index.data(SidebarModel::BadgeRole).toString();
    // A "0" badge is skipped here as well, although the model already returns an empty text for
    // zero.
    if (!badge.isEmpty() && badge != QLatin1String("0")) {
        const QFont font = ui_.font(10, kit::Weight::bold, kit::Design::rounded);
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(badge) + ui_.z(12), metrics.height() + ui_.z(2));
        // With content 150 wide and a capsule 30 wide, a 100 title gives 100 + 8 + 30 = 138 ≤ 150,
        // so the capsule stays on the title line. A 120 title gives 158, so it moves to the
        // subtitle's line.
        const bool titleLine = titleMetrics.horizontalAdvance(title) + ui_.z(8) + size.width() <= content.width();
        // The reference makes the right-edge trim below apply to whichever line holds the capsule.
        QRectF& beside = titleLine ? titleRect : subtitleRect;
        const QRectF capsule(content.right() - size.width(), beside.center().y() - size.height() / 2, size.width(),
                             size.height());
        QColor fill = selected ? theme.accent : QColor(Qt::white);
        fill.setAlphaF(selected ? 0.35 : 0.08);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        p->setFont(font);
        p->setPen(theme.text);
        p->drawText(capsule, Qt::AlignCenter, badge);
        // The line beside the capsule now ends 8 before it, so the fitted text drawn below does
        // not run under the badge.
        beside.setRight(capsule.left() - ui_.z(8));
    }
    p->setFont(titleFont);
    p->setPen(theme.text);
    kit::paint::fittedText(*p, titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    p->setFont(subtitleFont);
    p->setPen(theme.text2);
    kit::paint::fittedText(*p, subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                           index.data(SidebarModel::SubtitleRole).toString());
    // This restore pairs with the save() at the start, so the view's painter is left as it was for
    // the next row.
    p->restore();
}
