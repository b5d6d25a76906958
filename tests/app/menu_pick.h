#pragma once

#include <QString>
#include <QStringList>

class QMainWindow;

// Picks an item through a window's menu bar as a user does: a click on the menu's title,
// the pointer over a submenu's item and the arrow key into it, a click on the item
// (`path` names the menu, any submenus and the item, without their "&" marks). Returns why
// it could not, or nothing when the item was clicked.
namespace MenuPick {

QString pick(QMainWindow& window, const QStringList& path);

}  // namespace MenuPick
