#pragma once

#include <QToolBar>

#include "ui/kit/themed.h"

class AppShell;
class Commands;
class QLineEdit;
class QMenu;
class QToolButton;
class ZoomControl;

// The main window's toolbar: "New Song", "Batch Edit", the Import, Export and Theme
// menus, the zoom buttons, and the one search field of every section (bound to
// AppState::search, so the text stays when the section changes). The items call the
// same operations as the menu commands; their tooltips name the commands' keys.
class MainToolbar : public QToolBar {
    Q_OBJECT

public:
    MainToolbar(AppShell& app, Commands& commands, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QToolButton* button(const QString& title) const;
    QMenu* importMenu() const { return import_; }
    QMenu* exportMenu() const { return export_; }
    QMenu* themeMenu() const { return theme_; }

private:
    QToolButton* addButton(const QString& title, const QString& symbol, const QString& tooltip);
    // A menu the button opens at a press.
    QMenu* attachMenu(QToolButton* button);
    void applyMetrics();

    AppShell& app_;
    QLineEdit* search_;
    QMenu* import_;
    QMenu* export_;
    QMenu* theme_;
    ZoomControl* zoom_;
    QList<QToolButton*> buttons_;
    kit::Themed themed_;
};
