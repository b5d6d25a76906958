/*
 * Walks a main window's menus with simulated clicks, pointer moves and keys to reach the item
 * named by the last entry of `path`, and stops at the first step that fails.
 */
#include "menu_pick.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace MenuPick {

namespace {

// Compares each action's text with its "&" marks removed, so the first matching action wins, and
// returns null when none match.
QAction* named(QWidget& widget, const QString& text) {
    for (QAction* action : widget.actions())
        if (action->text().remove('&') == text) return action;
    return nullptr;
}

}  // namespace

QString pick(QMainWindow& window, const QStringList& path) {
    QMenuBar* bar = window.menuBar();
    QAction* title = named(*bar, path.front());
    if (!title) return QStringLiteral("no menu ") + path.front();
    // The click goes to the window's handle, so the title's centre is mapped from menu bar
    // coordinates to window coordinates.
    const QPoint atTitle = bar->mapTo(&window, bar->actionGeometry(title).center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, atTitle);
    for (qsizetype i = 1; i < path.size(); ++i) {
        // Each step relies on the popup opened by the previous step's click or Right key.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return QStringLiteral("the menu ") + path[i - 1] + QStringLiteral(" did not open");
        QAction* item = named(*menu, path[i]);
        if (!item) return QStringLiteral("no item ") + path[i] + QStringLiteral(" in ") + path[i - 1];
        const QPoint at = menu->actionGeometry(item).center();
        // Hovering makes the item active, which lets the Right key open its submenu.
        QTest::mouseMove(menu->windowHandle(), at);
        if (item->menu())
            QTest::keyClick(menu, Qt::Key_Right);
        else
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
    }
    return {};
}

}  // namespace MenuPick
