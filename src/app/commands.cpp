/*
 * Builds the main window's menu bar from a single table of rows, each binding a title, keys, an
 * enabling rule and a closure. build() walks the rows in order, creates menus by path on first use
 * and registers each QAction by Id together with its Needs flags. refresh() re-checks the flags
 * whenever the selection, the undo stack, the busy state or the theme changes. Clipboard and undo
 * items follow EditTarget through refreshEdits(). Window-wide actions are also added to the other
 * windows and withdrawn from them while a modal window blocks the main one.
 */
#include "app/commands.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <optional>
#include <vector>

#include "app/actions.h"
#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "app/edit_target.h"
#include "app/website.h"
#include "store/catalog_store.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/ui_state.h"

namespace {

// Parses portable key text such as "Ctrl+Shift+N" into a sequence.
QKeySequence keys(const char* text) { return QKeySequence(QString::fromLatin1(text)); }

// When a command is enabled; the flags combine.
enum Needs : unsigned {
    // Zero means no condition: refresh() enables such a command in every state.
    always = 0,
    // Changes the catalogue or starts a long operation: off while one runs.
    idle = 1u << 0,
    // Needs at least one song in the selection.
    anySelected = 1u << 1,
    // Needs a primary song, as reported by AppState::primarySongID().
    oneSong = 1u << 2,
    undoable = 1u << 3,  // the store holds a deletion to undo
    // Acts on the focused widget: enabled while it can (refreshEdits).
    focused = 1u << 4,
};

}  // namespace

// One row of the menu bar: an item, a separator or the theme items, in the menu named by
// its path ("&File/Import"). Menus appear in the order of their first row.
struct Commands::Row {
    // Separator and theme rows use only menu and kind; the other fields matter only for items.
    enum class Kind { item, separator, themes };

    // A slash-separated path of menu titles with their & markers; menuAt() creates each level on
    // first use.
    QString menu;
    Id id = Id::about;
    QString title;
    QList<QKeySequence> keys;
    unsigned needs = always;
    std::function<void()> run;
    // Qt can move items whose role is Quit, Preferences or About into the platform's application
    // menu.
    QAction::MenuRole role = QAction::TextHeuristicRole;
    // Delete Song is shown in the menu but keyed only there: the song table binds its keys.
    Qt::ShortcutContext keyScope = Qt::WindowShortcut;
    Kind kind = Kind::item;
};

namespace {

using Row = Commands::Row;
using Id = Commands::Id;
using FocusEdit = EditTarget::Edit;

// The edit a command does on the focused widget, if it is one of those.
std::optional<FocusEdit> focusEditOf(Id id) {
    // The ids listed here have their enabled state decided by refreshEdits() instead of the Needs
    // flags, and they are never added to other windows.
    switch (id) {
        case Id::undo:
            return FocusEdit::undo;
        case Id::redo:
            return FocusEdit::redo;
        case Id::cut:
            return FocusEdit::cut;
        case Id::copy:
            return FocusEdit::copy;
        case Id::paste:
            return FocusEdit::paste;
        case Id::selectAll:
            return FocusEdit::selectAll;
        default:
            return std::nullopt;
    }
}

// Only the menu is needed; build() adds a separator to that menu.
Row separator(const QString& menu) { return Row{.menu = menu, .kind = Row::Kind::separator}; }

}  // namespace

// The closures capture references to the shell's Actions, AppState and UIState and to this object;
// those must outlive the actions, which the main window owns.
std::vector<Commands::Row> Commands::rows() {
    Actions& actions = app_.actions();
    AppState& state = app_.state();
    UIState& ui = app_.ui();
    // Turns a member of Actions into a closure that calls it on the shell's Actions object.
    const auto call = [&actions](void (Actions::*command)()) { return [&actions, command] { (actions.*command)(); }; };
    const auto section = [&state](AppSection s) { return [&state, s] { state.setSection(s); }; };
    // The anchor is copied into a QString inside the closure; "" opens the help without an anchor.
    const auto help = [this](const char* anchor) {
        return [this, anchor = QString::fromLatin1(anchor)] { app_.openHelp(anchor); };
    };
    // Undo, Redo and the clipboard act on the focused widget, where it can take them.
    const auto onFocus = [this](EditTarget::Edit edit) { return [this, edit] { edits_->run(edit); }; };
    // Writes any pending draft edit before the command runs, so the command sees the latest
    // values.
    const auto afterDraft = [this](std::function<void()> run) {
        return [this, run = std::move(run)] {
            app_.flushDraft();
            run();
        };
    };
    // Does nothing when no primary song is set, and saves the draft before toggling so that no
    // pending edit is left unsaved.
    const auto toggleFavorite = [this] {
        if (const std::optional<QString> id = app_.state().primarySongID()) {
            app_.flushDraft();
            app_.store().toggleFavorite(*id);
        }
    };
    // close() returns false when the window refuses to close, for instance when the user keeps it
    // after being asked; the application then keeps running.
    const auto quit = [this] {
        // Closing writes a waiting edit, and may ask first: the user may keep the window.
        if (!window_.close()) return;
        QCoreApplication::quit();
    };
    const QString file = QStringLiteral("&File"), import = QStringLiteral("&File/Import"),
                  exportMenu = QStringLiteral("&File/Export"), edit = QStringLiteral("&Edit"),
                  view = QStringLiteral("&View"), catalog = QStringLiteral("&Catalog"),
                  helpMenu = QStringLiteral("&Help");
    // A keypad key carries KeypadModifier and is a different sequence from the main keyboard's
    // key, so keypad zoom needs entries of its own.
    const QKeySequence keypadPlus(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus));
    const QKeySequence keypadMinus(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus));
    const QList<QKeySequence> none;

    // clang-format off
    std::vector<Row> rows = {
        // menu       id                    title                      keys                        enabled when     what it does
        {file,       Id::newSong,          "New Song",                {keys("Ctrl+N")},           idle,            call(&Actions::newSong)},
        {file,       Id::newRelease,       "New Release",             {keys("Ctrl+Shift+N")},     idle,            call(&Actions::newRelease)},
        separator(file),
        {import,     Id::scanFolder,       "Scan Audio Folder…",      {keys("Ctrl+Shift+I")},     idle,            call(&Actions::importAudioFolder)},
        {import,     Id::importSongs,      "Songs from CSV…",         none,                       idle,            call(&Actions::importSongsCSV)},
        {import,     Id::importRoyalties,  "Royalty Statement CSV…",  none,                       idle,            call(&Actions::importRoyaltiesCSV)},
        {import,     Id::importCatalog,    "Catalog JSON…",           none,                       idle,            call(&Actions::importCatalogJSON)},
        {exportMenu, Id::exportSongs,      "Songs CSV…",              {keys("Ctrl+Shift+E")},     idle,            call(&Actions::exportSongsCSV)},
        {exportMenu, Id::exportJSON,       "Full Catalog JSON…",      none,                       idle,            call(&Actions::exportJSON)},
        {exportMenu, Id::exportRoyalties,  "Royalty Ledger CSV…",     none,                       idle,            call(&Actions::exportRoyaltiesCSV)},
        {exportMenu, Id::exportSync,       "Sync Deals CSV…",         none,                       idle,            call(&Actions::exportSyncCSV)},
        separator(exportMenu),
        {exportMenu, Id::exportSplitSheet, "Split Sheet PDF…",        {keys("Ctrl+Shift+P")},     idle | oneSong,  [&actions] { actions.exportSplitSheet(); }},
        {exportMenu, Id::exportReport,     "Catalog Report PDF…",     none,                       idle,            call(&Actions::exportCatalogReport)},
        separator(file),
        {file,       Id::backupNow,        "Back Up Now",             {keys("Ctrl+Alt+B")},       idle,            call(&Actions::backupNow)},
        {file,       Id::restoreBackup,    "Restore from Backup…",    none,                       idle,            call(&Actions::restoreBackup)},
        {file,       Id::revealDatabase,   "Reveal Database in Files", none,                      always,          call(&Actions::revealDatabase)},
        separator(file),
        {file,       Id::quit,             "Quit",                    {QKeySequence::Quit, keys("Ctrl+Q")}, always, quit, QAction::QuitRole},

        {edit,       Id::undo,             "Undo",                    {QKeySequence::Undo},       focused,         onFocus(FocusEdit::undo)},
        {edit,       Id::redo,             "Redo",                    {QKeySequence::Redo},       focused,         onFocus(FocusEdit::redo)},
        {edit,       Id::undoDelete,       "Undo Delete",             {keys("Ctrl+Alt+Z")},       idle | undoable, afterDraft([this] { app_.store().bundles().undoLastDelete(); })},
        separator(edit),
        {edit,       Id::cut,              "Cut",                     {QKeySequence::Cut},        focused,         onFocus(FocusEdit::cut)},
        {edit,       Id::copy,             "Copy",                    {QKeySequence::Copy},       focused,         onFocus(FocusEdit::copy)},
        {edit,       Id::paste,            "Paste",                   {QKeySequence::Paste},      focused,         onFocus(FocusEdit::paste)},
        {edit,       Id::selectAll,        "Select All",              {QKeySequence::SelectAll},  focused,         onFocus(FocusEdit::selectAll)},
        separator(edit),
        {edit,       Id::deleteSong,       "Delete Song…",            {QKeySequence(Qt::Key_Delete), keys("Ctrl+Backspace")},
                                                                                                  idle | anySelected, call(&Actions::deleteSelectedSongs),
                                                                                                  QAction::TextHeuristicRole, Qt::WidgetShortcut},
        {edit,       Id::toggleFavorite,   "Toggle Favorite",         {keys("Ctrl+L")},           idle | oneSong,  toggleFavorite},
        separator(edit),
        {edit,       Id::preferences,      "Preferences…",            {QKeySequence::Preferences, keys("Ctrl+,")}, always, [this] { app_.openSettings(); },
                                                                                                  QAction::PreferencesRole},
    };
    // View: the sections in sidebar order on Ctrl+1…8, then zoom and the themes.
    for (size_t i = 0; i < kAllAppSections.size(); ++i)
        rows.push_back({view, Id(int(Id::section1) + int(i)), appSectionTitle(kAllAppSections[i]),
                        {QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1))}, always, section(kAllAppSections[i])});
    // One press of a key must match one of a command's keys only, or Qt takes the press as
    // ambiguous and runs nothing. The desktop reports Ctrl+Shift+= on a US keyboard both as
    // itself and as Ctrl++ (the character it types): so Zoom In lists Ctrl++ and not
    // Ctrl+Shift+=. Ctrl+Shift++ comes only from keyboards with "+" on a key of its own.
    const std::vector<Row> rest = {
        separator(view),
        {view,       Id::zoomIn,           "Zoom In",                 {keys("Ctrl+="), keys("Ctrl++"), keys("Ctrl+Shift++"), keypadPlus},
                                                                                                  always,          [&ui] { ui.zoomIn(); }},
        {view,       Id::zoomOut,          "Zoom Out",                {keys("Ctrl+-"), keypadMinus}, always,       [&ui] { ui.zoomOut(); }},
        {view,       Id::actualSize,       "Actual Size",             {keys("Ctrl+0")},           always,          [&ui] { ui.actualSize(); }},
        {.menu = view + QStringLiteral("/Theme"), .kind = Row::Kind::themes},
        separator(view),

        {catalog,    Id::batchEdit,        "Batch Edit…",             {keys("Ctrl+Shift+B")},     idle,            afterDraft([this] { app_.state().openBatchEdit(); })},
        {catalog,    Id::copyrightPrep,    "Copyright Prep",          none,                       always,          section(AppSection::registration)},
        {catalog,    Id::catalogTools,     "Catalog Tools",           none,                       always,          section(AppSection::tools)},
        separator(catalog),
        {catalog,    Id::loadSampleData,   "Load Sample Data",        none,                       idle,            call(&Actions::loadSampleData)},
        {catalog,    Id::healthCheck,      "Catalog Health Check",    {keys("Ctrl+Shift+H")},     always,          section(AppSection::health)},
        separator(catalog),
        {catalog,    Id::eraseCatalog,     "Erase Entire Catalog…",   none,                       idle,            call(&Actions::eraseCatalog)},

        {helpMenu,   Id::help,             "Vorlix Cadenzo Help",     {QKeySequence(Qt::Key_F1), keys("Ctrl+?")}, always, help("")},
        {helpMenu,   Id::helpQuickStart,   "Quick Start",             none,                       always,          help("quickstart")},
        {helpMenu,   Id::helpTags,         "File & Tags (Metadata) Help", none,                   always,          help("tags")},
        {helpMenu,   Id::helpBatch,        "Batch Edit Help",         none,                       always,          help("batch")},
        {helpMenu,   Id::helpCopyright,    "Copyright Registration Guide", none,                  always,          help("copyright")},
        {helpMenu,   Id::helpHealth,       "Catalog Health Guide",    none,                       always,          help("health")},
        {helpMenu,   Id::helpFaq,          "Frequently Asked Questions", none,                    always,          help("faq")},
        separator(helpMenu),
        {helpMenu,   Id::website,          "Cadenzo by Quorvane · Vorlix", none,                  always,          call(&Actions::visitWebsite)},
        {helpMenu,   Id::visitWebsite,     "Visit " + Website::domain(), none,                    always,          call(&Actions::visitWebsite)},
        separator(helpMenu),
        {helpMenu,   Id::about,            "About Vorlix Cadenzo",    none,                       always,          [this] { app_.openAbout(); }, QAction::AboutRole},
    };
    // clang-format on
    rows.insert(rows.end(), rest.begin(), rest.end());
    // The order of this vector decides the order of the menus (by their first row) and the order
    // of the items within each menu.
    return rows;
}

// Parented to the window, so it is destroyed with it. build() runs before the connections because
// menuAt("&Edit") must find the Edit menu in its place rather than create a new one at the end.
Commands::Commands(AppShell& app, QMainWindow& window)
    : QObject(&window), app_(app), window_(window), edits_(new EditTarget(window, this)) {
    build();
    connect(edits_, &EditTarget::changed, this, &Commands::refreshEdits);
    // Opening the menu looks again: some states of a field are announced nowhere.
    connect(menuAt(QStringLiteral("&Edit")), &QMenu::aboutToShow, edits_, &EditTarget::follow);
    // Each of these signals can change which commands are enabled, a command's title, or which
    // theme is checked.
    connect(&app_.selection(), &SongSelection::changed, this, &Commands::refresh);
    connect(&app_.store().bundles(), &RecordBundles::undoStackChanged, this, &Commands::refresh);
    connect(&app_.state(), &AppState::busyChanged, this, &Commands::refresh);
    connect(&app_.ui(), &UIState::themeChanged, this, &Commands::refresh);
    // Brings the enabled states, titles and theme check marks in line with the state at startup.
    refresh();

    // Qt tells a window when a modal one starts or stops holding it.
    window_.installEventFilter(this);
    // Windows made later receive the lent keys too; windows that already exist are served right
    // away.
    connect(&app_, &AppShell::windowMade, this, [this](QWidget* made) { serve(*made); });
    for (QWidget* made : app_.otherWindows()) serve(*made);
}

// Compares titles with the & removed, so callers pass "File" and not "&File". Submenus are
// searched too. Returns the first match, or null.
QMenu* Commands::menu(const QString& title) const {
    for (QMenu* menu : menus_)
        if (menu->title().remove(QLatin1Char('&')) == title) return menu;
    return nullptr;
}

// Recursive and cached by full path. For "&File/Import" the slash is at 5, the title is "Import",
// and the parent "&File" is created on the menu bar first if it does not exist yet.
QMenu* Commands::menuAt(const QString& path) {
    if (QMenu* known = menuPaths_.value(path)) return known;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString title = path.mid(slash + 1);
    QMenu* menu = slash < 0 ? window_.menuBar()->addMenu(title) : menuAt(path.left(slash))->addMenu(title);
    menus_.append(menu);
    menuPaths_.insert(path, menu);
    return menu;
}

void Commands::addItem(const Row& row) {
    // The window owns the action; the menu only shows it.
    auto* action = new QAction(kit::menuText(row.title), &window_);
    // The standard keys' own binding comes first; duplicates are dropped.
    QList<QKeySequence> unique;
    // An empty sequence is skipped, as a standard key with no binding on this platform would be. A
    // key already listed is dropped, so Quit keeps Ctrl+Q only once wherever the standard binding
    // is also Ctrl+Q.
    for (const QKeySequence& key : row.keys)
        if (!key.isEmpty() && !unique.contains(key)) unique << key;
    action->setShortcuts(unique);
    // Every shortcut is named in its tooltip the way this desktop writes keys.
    if (!unique.isEmpty())
        action->setToolTip(row.title + QStringLiteral(" (") + unique.front().toString(QKeySequence::NativeText) +
                           QLatin1Char(')'));
    action->setShortcutContext(row.keyScope);
    action->setMenuRole(row.role);
    // The closure is copied into the connection because the rows vector is temporary in build().
    connect(action, &QAction::triggered, this, [run = row.run] { run(); });
    menuAt(row.menu)->addAction(action);
    // Window-wide keys work wherever the focus is in the main window, and in the other
    // windows unless they act on the main window's focused widget.
    if (row.keyScope == Qt::WindowShortcut) {
        // Added to the window as well as to the menu, so its keys work wherever the focus is in
        // the main window.
        window_.addAction(action);
        if (!focusEditOf(row.id)) lent_.append(action);
    }
    // actions_ and needs_ share the same keys; refresh() reads them side by side.
    actions_.insert(row.id, action);
    needs_.insert(row.id, row.needs);
}

void Commands::addThemes(QMenu* menu) {
    UIState& ui = app_.ui();
    // ExclusiveOptional allows no item to be checked, which is the case when the current theme id
    // matches none of the themes.
    themes_ = new QActionGroup(this);
    themes_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::vector<Theme>& all = Theme::all();
    for (size_t i = 0; i < all.size(); ++i) {
        auto* action = new QAction(kit::menuText(all[i].name), &window_);
        action->setCheckable(true);
        // Only the first nine themes get Ctrl+Alt+1 to Ctrl+Alt+9; any later theme has no key.
        if (i < 9) action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(i + 1)));
        const QString id = all[i].id;
        connect(action, &QAction::triggered, this, [&ui, id] { ui.setThemeID(id); });
        themes_->addAction(action);
        menu->addAction(action);
        window_.addAction(action);
        lent_.append(action);
        // themeActions_ is filled in the order of Theme::all(), and refresh() relies on that order
        // to match them by index.
        themeActions_.append(action);
    }
}

void Commands::build() {
    // Each row is handled by its kind, in table order, so separators fall between the items around
    // them.
    for (const Row& row : rows()) {
        switch (row.kind) {
            case Row::Kind::item:
                addItem(row);
                break;
            case Row::Kind::separator:
                menuAt(row.menu)->addSeparator();
                break;
            case Row::Kind::themes:
                addThemes(menuAt(row.menu));
                break;
        }
    }
}

void Commands::refresh() {
    // Commands marked idle are also disabled while Actions refuses to start a new operation, even
    // if nothing is marked busy.
    const bool busy = app_.state().isBusy() || !app_.actions().canStart();
    const bool anySelected = !app_.selection().isEmpty();
    const bool oneSong = app_.state().primarySongID().has_value();
    CatalogStore& store = app_.store();

    QAction* undoDelete = actions_.value(Id::undoDelete);
    // back() is read only when canUndoDelete() is true. A label "Song A" gives the title "Undo
    // Delete Song A".
    const QString undoTitle = kit::menuText(
        store.bundles().canUndoDelete() ? QStringLiteral("Undo Delete ") + store.bundles().undoStack().back().label
                                        : QStringLiteral("Undo Delete"));
    // Text is set only when it differs, to avoid redundant change notifications on every refresh.
    if (undoDelete->text() != undoTitle) undoDelete->setText(undoTitle);
    // The menu names the songs it would delete as the selection panel's button does.
    QAction* deleteSongs = actions_.value(Id::deleteSong);
    const QString deleteTitle = kit::menuText(SongSelection::deleteTitle(app_.selection().count()));
    if (deleteSongs->text() != deleteTitle) deleteSongs->setText(deleteTitle);

    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        const unsigned needs = needs_.value(it.key());
        // Focus commands are left to refreshEdits().
        if (needs & focused) continue;
        // Each flag that is set must be satisfied. Split Sheet (idle | oneSong) is enabled only
        // when the app is not busy and a primary song exists.
        const bool enabled = !((needs & idle) && busy) && !((needs & Needs::anySelected) && !anySelected) &&
                             !((needs & Needs::oneSong) && !oneSong) &&
                             !((needs & undoable) && !store.bundles().canUndoDelete());
        if (it.value()->isEnabled() != enabled) it.value()->setEnabled(enabled);
    }
    refreshEdits();

    const QString current = app_.ui().themeID();
    const std::vector<Theme>& all = Theme::all();
    // Exactly one action is checked when the current id matches a theme; none is checked
    // otherwise.
    for (qsizetype i = 0; i < themeActions_.size(); ++i) {
        const bool on = all[size_t(i)].id == current;
        if (themeActions_[i]->isChecked() != on) themeActions_[i]->setChecked(on);
    }
}

// Null entries are dropped before use. While the main window is blocked, no keys are added now;
// lendKeys() adds them when it is unblocked.
void Commands::serve(QWidget& window) {
    served_.removeAll(nullptr);
    served_.append(&window);
    if (!held_) window.addActions(lent_);
}

// Qt's addActions() skips actions a widget already has, so lending twice does not duplicate them.
void Commands::lendKeys(bool lend) {
    served_.removeAll(nullptr);
    for (QWidget* window : std::as_const(served_)) {
        if (lend)
            window->addActions(lent_);
        else
            for (QAction* action : std::as_const(lent_)) window->removeAction(action);
    }
}

// While a modal window blocks the main window, the other windows lose the lent keys, so
// main-window commands cannot run behind the modal. The keys are added back only when the blocked
// state actually changes, and the event is always passed on.
bool Commands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)) {
        const bool held = event->type() == QEvent::WindowBlocked;
        if (held != held_) {
            held_ = held;
            lendKeys(!held);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Asks EditTarget whether the focused widget can take each edit, such as Paste or Undo, and
// updates only the actions whose state changed.
void Commands::refreshEdits() {
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        if (const std::optional<FocusEdit> edit = focusEditOf(it.key())) {
            const bool enabled = edits_->can(*edit);
            if (it.value()->isEnabled() != enabled) it.value()->setEnabled(enabled);
        }
}
