#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <array>

#include "model/app_section.h"

class CatalogFigures;
class UIState;

// The eight sections as rows of the sidebar list, in sidebar order, with their symbol,
// subtitle and count badge. Badges follow the catalogue figures; only rows whose badge
// text changes are announced.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, SymbolRole, BadgeRole, SectionRole };

    explicit SidebarModel(CatalogFigures& figures, QObject* parent = nullptr);

    // The badge text of a section's row: songs, releases, open deals, critical issues;
    // empty for no badge (also for a count of 0).
    QString badge(AppSection section) const;
    static int row(AppSection section);
    static AppSection section(int row) { return kAllAppSections[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void refresh();
    QString computeBadge(AppSection section) const;

    CatalogFigures& figures_;
    std::array<QString, kAllAppSections.size()> badges_;
};

// Paints a sidebar row: the symbol (accent gradient when selected), the title (semibold
// when selected) over the subtitle, and the badge capsule; the selected row sits on a
// soft capsule. Sizes follow the zoom.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SidebarDelegate(UIState& ui, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    UIState& ui_;
};
