// Every dialog and sheet of the program, opened as a user opens it from the window that fills
// a laptop's 1280 × 800 screen, at zoom 1 and 2: it opens on that screen and lies inside the
// screen's available area (a sheet is never larger than the screen: what does not fit scrolls
// inside it), and it is whole there as the window's screens are (layout_faults.h), in each
// of its pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <vector>

#include "app/core/app_context.h"
#include "app/core/song_selection.h"
#include "app/main_toolbar.h"
#include "app/settings_parts.h"
#include "layout_faults.h"
#include "menu_pick.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/kit/buttons.h"
#include "ui/kit/ui_state.h"
#include "window_geometry_fixture.h"

namespace {

using namespace WindowGeometryParts;

// The shown windows of the program besides the main window.
QSet<QWidget*> shownWindows() {
    QSet<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog ||
                                    widget->windowType() == Qt::Sheet))
            shown.insert(widget);
    return shown;
}

// A window that opened, or why none did.
struct Opened {
    QWidget* window = nullptr;
    QString failure;
};

// How a user opens a dialog: the section (and inspector tab) they are in and what they do
// there. The dialog's pages after the first are reached by `pages`, each on the dialog.
struct Opening {
    QString name;
    AppSection section;
    std::optional<DetailTab> tab;
    std::function<QString()> gesture;
    std::vector<std::pair<QString, std::function<QString(QWidget&)>>> pages = {};
};

// Clicks the first shown kit button of `root` with these words.
QString clickButton(QWidget& root, const QString& words) {
    NeonButton* button = shownWidget<NeonButton>(root, [&words](NeonButton* b) { return b->text() == words; });
    if (!button) return QStringLiteral("no “") + words + QStringLiteral("” button is shown");
    if (!button->isEnabled()) return QStringLiteral("the “") + words + QStringLiteral("” button is off");
    click(button);
    return {};
}

class DialogGeometry : public WindowGeometry {
protected:
    void SetUp() override {
        WindowGeometry::SetUp();
        place(laptopScreen()->size());
    }

    // Does the opening's gesture in its section and returns the window it opened.
    Opened open(const Opening& opening) {
        AppState& state = app().state();
        state.setSection(opening.section);
        state.setSelectedSongIDs({store().songs().front().id});
        if (opening.tab) app().inspectorTab().setTab(*opening.tab);
        settle(app().jobs());
        // The user works in the window: its keys and menus reach its commands.
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get())) return {nullptr, QStringLiteral("the window is not active")};
        const QSet<QWidget*> before = shownWindows();
        if (QString failure = opening.gesture(); !failure.isEmpty()) return {nullptr, failure};
        settle(app().jobs());
        for (QWidget* window : shownWindows())
            if (!before.contains(window) && window != window_.get()) return {window, {}};
        return {nullptr, QStringLiteral("no window opened")};
    }

    // What the user opens, from the window's menus, keys and buttons.
    std::vector<Opening> openings() {
        const auto key = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            return [this, key, modifiers] {
                QTest::keyClick(window_.get(), key, modifiers);
                return QString();
            };
        };
        const auto button = [this](const QString& words) {
            return [this, words] { return clickButton(*window_, words); };
        };
        std::vector<Opening> all;
        Opening settings{QStringLiteral("Settings"), AppSection::library, std::nullopt,
                         key(Qt::Key_Comma, Qt::ControlModifier)};
        for (const QString& tab : {QStringLiteral("Catalog"), QStringLiteral("Backups & Data")})
            settings.pages.push_back({tab, [tab](QWidget& dialog) -> QString {
                                          auto* button = shownWidget<SettingsTabButton>(
                                              dialog, [&tab](SettingsTabButton* b) { return b->text() == tab; });
                                          if (!button) return QStringLiteral("no tab ") + tab;
                                          click(button);
                                          return {};
                                      }});
        all.push_back(settings);
        all.push_back(
            {QStringLiteral("About"), AppSection::library, std::nullopt, [this] {
                 return MenuPick::pick(*window_, {QStringLiteral("Help"), QStringLiteral("About Vorlix Cadenzo")});
             }});
        all.push_back({QStringLiteral("Help"), AppSection::library, std::nullopt, key(Qt::Key_F1, {})});
        Opening batch{QStringLiteral("Batch Edit sheet"), AppSection::library, std::nullopt, [this]() -> QString {
                          auto* toolbar = window_->findChild<MainToolbar*>();
                          QToolButton* batch = toolbar ? toolbar->button(QStringLiteral("Batch Edit")) : nullptr;
                          if (!batch || !batch->isVisible()) return QStringLiteral("no Batch Edit button in view");
                          click(batch);
                          return {};
                      }};
        batch.pages.push_back({QStringLiteral("its preview"), [this](QWidget& dialog) -> QString {
                                   auto* sheet = qobject_cast<BatchEditSheet*>(&dialog);
                                   return sheet ? previewGenreChange(*sheet) : QStringLiteral("not the batch sheet");
                               }});
        batch.pages.push_back({QStringLiteral("its history"), [this](QWidget& dialog) -> QString {
                                   auto* sheet = qobject_cast<BatchEditSheet*>(&dialog);
                                   if (!sheet) return QStringLiteral("not the batch sheet");
                                   click(sheet->historyButton());
                                   settle(app().jobs());
                                   return {};
                               }});
        all.push_back(batch);
        all.push_back({QStringLiteral("the release's song picker"), AppSection::releases, std::nullopt,
                       button(QStringLiteral("Add Songs…"))});
        all.push_back({QStringLiteral("the royalty line editor"), AppSection::royalties, std::nullopt,
                       button(QStringLiteral("Add Income"))});
        all.push_back({QStringLiteral("the sync deal editor"), AppSection::sync, std::nullopt,
                       button(QStringLiteral("New Deal"))});
        all.push_back({QStringLiteral("the credit editor"), AppSection::library, DetailTab::credits,
                       button(QStringLiteral("Add Writer"))});
        all.push_back({QStringLiteral("the sample editor"), AppSection::library, DetailTab::samples,
                       button(QStringLiteral("Add Sample"))});
        all.push_back({QStringLiteral("the song's royalty line editor"), AppSection::library, DetailTab::royalties,
                       button(QStringLiteral("Add Income"))});
        all.push_back({QStringLiteral("the tag preview"), AppSection::library, DetailTab::tags,
                       button(QStringLiteral("Strip All Tags…"))});
        return all;
    }
};

TEST_F(DialogGeometry, EveryDialogAndSheetOpensWholeInsideTheLaptopScreen) {
    QScreen* laptop = laptopScreen();
    for (const double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        for (const Opening& opening : openings()) {
            const Opened opened = open(opening);
            const QString where = opening.name + QStringLiteral(", zoom ") + QString::number(zoom);
            if (!opened.window) {
                ADD_FAILURE() << qPrintable(where) << ": " << qPrintable(opened.failure);
                continue;
            }
            QWidget& dialog = *opened.window;
            QStringList faults = placeFaults(dialog, laptop) + LayoutFaults::of(dialog);
            for (const auto& [page, reach] : opening.pages) {
                if (const QString failure = reach(dialog); !failure.isEmpty()) {
                    faults << page + QStringLiteral(": ") + failure;
                    continue;
                }
                for (const QString& fault : placeFaults(dialog, laptop) + LayoutFaults::of(dialog))
                    faults << page + QStringLiteral(": ") + fault;
            }
            if (!faults.isEmpty())
                ADD_FAILURE() << qPrintable(where) << ":\n  " << qPrintable(faults.join(QStringLiteral("\n  ")));
            dialog.close();
            app().state().setShowBatchEdit(false);
            settle(app().jobs());
        }
    }
}

}  // namespace
