#pragma once

#include <QSet>
#include <QString>

class AppContext;
class QMenu;
class QWidget;

// The song table's context menu for the songs it was opened on (the row clicked, or the
// whole selection when that row is part of it; none on empty space). One known song
// gets its own items: favourite, preview and reveal of an existing master file, split
// sheet, "Add to Release", "Duplicate as New Version"; any songs get the delete item.
// Built anew each time it opens; empty when it has nothing to offer.
namespace SongContextMenu {

QMenu* create(AppContext& app, const QSet<QString>& songIds, QWidget* parent);

}  // namespace SongContextMenu
