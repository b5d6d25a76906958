/*
 * Builds the main window's tool bar: text-and-icon buttons made by addButton(), which records them
 * for lookup by title, some with drop-down menus from attachMenu(), a zoom control, a spacer and a
 * search field. The search field and AppState's search are kept in step both ways. The Theme menu
 * reuses Commands' theme actions. applyMetrics() runs again through themed_ to rescale icons, the
 * search widths and the margins. The buttons that change the catalogue are disabled while AppState
 * is busy.
 */
#include "app/main_toolbar.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "app/actions.h"
#include "app/app_shell.h"
#include "app/commands.h"
#include "app/core/app_state.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/icons.h"
#include "ui/kit/ui_state.h"
#include "ui/kit/zoom_control.h"

namespace {

// Adds the command's shortcut in native text: "Add a new song" with Ctrl+N gives "Add a new song
// (Ctrl+N)". With no command or no shortcut the text is unchanged.
QString withKeys(const QString& text, const QAction* command) {
    const QString keys = command ? command->shortcut().toString(QKeySequence::NativeText) : QString();
    return keys.isEmpty() ? text : text + QStringLiteral(" (") + keys + QLatin1Char(')');
}

// While a button's menu is open the menu has the pointer, so the button never hears it
// leave and would keep its pointer-over highlight after the menu closes. Once the menu is
// gone the button takes its highlight from where the pointer really is.
void settleHoverAfterMenu(QToolButton* button, QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
        // Deferred to the next turn of the event loop, so the pointer is checked after the menu is
        // really gone.
        QTimer::singleShot(0, button, [button] {
            // A hidden button never counts as under the pointer.
            const bool over = button->isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos()));
            // Nothing to repaint when the attribute already matches.
            if (button->testAttribute(Qt::WA_UnderMouse) == over) return;
            button->setAttribute(Qt::WA_UnderMouse, over);
            button->update();
        });
    });
}

// The search field asks for its design width and, in a tool bar too narrow for every item,
// gives way down to its least width before any item goes behind the "»" button.
class SearchField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    void setWidths(int wanted, int least) {
        // The wanted width feeds sizeHint(); as the maximum too, it keeps the field from growing
        // past its design width.
        wanted_ = wanted;
        setMinimumWidth(least);
        setMaximumWidth(wanted);
        updateGeometry();
    }
    // The design width with QLineEdit's own height.
    QSize sizeHint() const override { return QSize(wanted_, QLineEdit::sizeHint().height()); }

private:
    // Stays zero until applyMetrics() calls setWidths().
    int wanted_ = 0;
};

}  // namespace

MainToolbar::MainToolbar(AppShell& app, Commands& commands, QWidget* parent)
    : QToolBar(QStringLiteral("Main"), parent), app_(app), themed_(this, [this] { applyMetrics(); }) {
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Actions& actions = app_.actions();
    using Id = Commands::Id;

    QToolButton* newSong = addButton(QStringLiteral("New Song"), QStringLiteral("plus.circle.fill"),
                                     withKeys(QStringLiteral("Add a new song"), commands.action(Id::newSong)));
    connect(newSong, &QToolButton::clicked, &actions, [&actions] { actions.newSong(); });

    QToolButton* batch =
        addButton(QStringLiteral("Batch Edit"), QStringLiteral("square.stack.3d.down.right.fill"),
                  withKeys(QStringLiteral("Change fields on many songs and their files at once, with preview and undo"),
                           commands.action(Id::batchEdit)));
    connect(batch, &QToolButton::clicked, this, [this] {
        // A refused start beeps and opens nothing; otherwise the draft is flushed first, so
        // pending inspector edits are in the store the batch edit works on.
        if (!app_.actions().canStart()) return app_.services().beep();
        app_.flushDraft();
        app_.state().openBatchEdit();
    });

    QToolButton* importButton = addButton(QStringLiteral("Import"), QStringLiteral("square.and.arrow.down.on.square"),
                                          QStringLiteral("Import audio, CSV or JSON"));
    import_ = attachMenu(importButton);
    import_->addAction(QStringLiteral("Scan Audio Folder…"), &actions, &Actions::importAudioFolder);
    import_->addAction(QStringLiteral("Songs from CSV…"), &actions, &Actions::importSongsCSV);
    import_->addAction(QStringLiteral("Royalty Statement CSV…"), &actions, &Actions::importRoyaltiesCSV);
    import_->addAction(QStringLiteral("Catalog JSON…"), &actions, &Actions::importCatalogJSON);

    QToolButton* exportButton = addButton(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up.on.square"),
                                          QStringLiteral("Export CSV, JSON or PDF"));
    export_ = attachMenu(exportButton);
    export_->addAction(QStringLiteral("Songs CSV…"), &actions, &Actions::exportSongsCSV);
    export_->addAction(QStringLiteral("Full Catalog JSON…"), &actions, &Actions::exportJSON);
    export_->addAction(QStringLiteral("Royalty Ledger CSV…"), &actions, &Actions::exportRoyaltiesCSV);
    export_->addAction(QStringLiteral("Sync Deals CSV…"), &actions, &Actions::exportSyncCSV);
    export_->addSeparator();
    export_->addAction(QStringLiteral("Split Sheet PDF for Selected Song…"), &actions,
                       [&actions] { actions.exportSplitSheet(); });
    export_->addAction(QStringLiteral("Catalog Report PDF…"), &actions, &Actions::exportCatalogReport);

    QToolButton* themeButton =
        addButton(QStringLiteral("Theme"), QStringLiteral("paintpalette.fill"), QStringLiteral("Color theme"));
    // The same items as the View menu's, so exactly one check mark shows in both.
    theme_ = attachMenu(themeButton);
    theme_->addActions(commands.themeActions());

    zoom_ = new ZoomControl(this);
    addWidget(zoom_);

    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The expanding spacer pushes the search field to the right end.
    addWidget(spacer);

    search_ = new SearchField(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search titles, artists, ISRC, writers…"));
    search_->setClearButtonEnabled(true);
    kit::showValue(*search_, app_.state().search());
    addWidget(search_);
    // Each keystroke writes AppState's search, and a change made elsewhere is shown back through
    // kit::showValue.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { app_.state().setSearch(text); });
    connect(&app_.state(), &AppState::searchChanged, this, [this] { kit::showValue(*search_, app_.state().search()); });
    // What would change the catalogue or start an operation waits while one runs.
    connect(&app_.state(), &AppState::busyChanged, this,
            [this, changing = QList<QToolButton*>{newSong, batch, importButton, exportButton}] {
                for (QToolButton* button : changing) button->setEnabled(!app_.state().isBusy());
            });
    applyMetrics();
}

QToolButton* MainToolbar::addButton(const QString& title, const QString& symbol, const QString& tooltip) {
    auto* button = new QToolButton(this);
    button->setText(title);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    UIState* ui = &app_.ui();
    // The colour is asked of the theme through a lambda rather than fixed here, reading the accent
    // of whatever theme is current.
    button->setIcon(kit::icons::icon(symbol, [ui] { return ui->theme().accent; }));
    addWidget(button);
    // Recorded so that button() can find it by its title.
    buttons_.append(button);
    return button;
}

QMenu* MainToolbar::attachMenu(QToolButton* button) {
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    // A click opens the menu at once; these buttons have no action of their own.
    button->setPopupMode(QToolButton::InstantPopup);
    settleHoverAfterMenu(button, menu);
    return menu;
}

// Returns the first button whose text matches exactly, or nullptr when none does.
QToolButton* MainToolbar::button(const QString& title) const {
    for (QToolButton* b : buttons_)
        if (b->text() == title) return b;
    return nullptr;
}

void MainToolbar::applyMetrics() {
    setIconSize(QSize(themed_.zi(16), themed_.zi(16)));
    // The cast holds because search_ is always made as a SearchField. The 280 design width and the
    // 150 least width are both scaled by themed_.zi.
    static_cast<SearchField*>(search_)->setWidths(themed_.zi(280), themed_.zi(150));
    setContentsMargins(themed_.ui().pad(8, 4, 8, 4));
}
