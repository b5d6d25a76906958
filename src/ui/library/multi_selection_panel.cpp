/*
 * Shows two or more selected songs as a summary and a set of bulk actions. The constructor stacks
 * rows in a vertical column and connects each button to a SongCommands function or an app action.
 * Each of those reads the selection's ids when it is clicked, not when the panel is built. Changes
 * to the selection or to the catalogue store ask refresh_ to run refresh. refresh looks each
 * selected id up in the store and rewrites the heading, the earnings and time tiles and the delete
 * button's label. applyMetrics rescales margins, spacing and picker widths from the theme.
 */
#include "ui/library/multi_selection_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "app/core/song_selection.h"
#include "model/fmt.h"
#include "model/money_sum.h"
#include "model/vocab.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/form_fields.h"
#include "ui/library/song_commands.h"

namespace {

// Reparents each widget into a new host and lays them out side by side. With a stretchIndex, that
// widget takes the spare width; with the default -1, a trailing stretch keeps them packed to the
// left. For example, row({status_, applyStatus_}, nullptr, 0) lets the picker grow and keeps Apply
// at its own size.
QWidget* row(const QList<QWidget*>& widgets, QWidget* parent, int stretchIndex = -1) {
    auto* host = new QWidget(parent);
    auto* box = new QHBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < widgets.size(); ++i) {
        widgets[i]->setParent(host);
        box->addWidget(widgets[i], i == stretchIndex ? 1 : 0, Qt::AlignVCenter);
    }
    if (stretchIndex < 0) box->addStretch(1);
    return host;
}

}  // namespace

MultiSelectionPanel::MultiSelectionPanel(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      title_(new SectionTitle({}, this, QStringLiteral("Apply changes to all of them at once"))),
      earned_(new StatTile(QStringLiteral("Earned"), {}, nullptr, {}, QStringLiteral("dollarsign.circle"))),
      time_(new StatTile(QStringLiteral("Total time"), {}, nullptr, {}, QStringLiteral("clock"))),
      status_(new QComboBox),
      genre_(new QComboBox),
      applyStatus_(NeonButton::make(QStringLiteral("Apply"), true)),
      applyGenre_(NeonButton::make(QStringLiteral("Apply"), true)),
      batch_(NeonButton::make(QStringLiteral("Batch Edit These Songs…"), true,
                              QStringLiteral("square.stack.3d.down.right.fill"))),
      favorites_(NeonButton::make(QStringLiteral("Add All to Favorites"), false)),
      export_(NeonButton::make(QStringLiteral("Export Selection CSV…"), false)),
      delete_(NeonButton::make({}, false, QStringLiteral("trash"))),
      refresh_([this] { refresh(); }),
      themed_(this, [this] { applyMetrics(); }) {
    status_->addItems(Vocab::statuses());
    status_->setCurrentText(QStringLiteral("Released"));
    // The "Choose…" entry carries an empty string as its data; the Apply button and
    // SongCommands::setGenre both treat an empty genre as none chosen.
    genre_->addItem(QStringLiteral("Choose…"), QString());
    for (const QString& genre : Vocab::genres()) genre_->addItem(genre, genre);
    batch_->setToolTip(
        QStringLiteral("Set artist, composer, label, ©/℗, year, genre and more for all selected songs and their files "
                       "— with preview and undo"));

    auto* column = new QVBoxLayout(this);
    column->addWidget(title_);
    column->addWidget(row({earned_, time_}, this));
    column->addWidget(new LabeledField(QStringLiteral("Set status"), row({status_, applyStatus_}, nullptr, 0), this));
    column->addWidget(new LabeledField(QStringLiteral("Set genre"), row({genre_, applyGenre_}, nullptr, 0), this));
    column->addWidget(row({batch_}, this));
    column->addWidget(row({favorites_, export_}, this));
    column->addStretch(1);
    column->addWidget(row({delete_}, this));

    // Reads the selection each time it is called, so every button acts on the selection current at
    // the moment of the click.
    const auto ids = [this] { return app_.selection().ids(); };
    // Apply for genre is enabled only while a real genre, one with non-empty data, is picked.
    connect(genre_, &QComboBox::currentIndexChanged, this,
            [this] { applyGenre_->setEnabled(!genre_->currentData().toString().isEmpty()); });
    connect(applyStatus_, &QAbstractButton::clicked, this,
            [this, ids] { SongCommands::setStatus(app_, ids(), status_->currentText()); });
    connect(applyGenre_, &QAbstractButton::clicked, this,
            [this, ids] { SongCommands::setGenre(app_, ids(), genre_->currentData().toString()); });
    connect(batch_, &QAbstractButton::clicked, this, [this, ids] { app_.state().openBatchEdit(ids()); });
    connect(favorites_, &QAbstractButton::clicked, this, [this, ids] { SongCommands::addToFavorites(app_, ids()); });
    connect(export_, &QAbstractButton::clicked, this, [this, ids] { SongCommands::exportSelection(app_, ids()); });
    // Delete does not use ids(); it goes through the app's action for the selected songs.
    connect(delete_, &QAbstractButton::clicked, this, [this] { app_.actions().deleteSelectedSongs(); });
    // Both the selection and the store request a refresh through refresh_, which was built to call
    // refresh().
    connect(&app_.selection(), &SongSelection::changed, this, [this] { refresh_.request(); });
    connect(&app_.store(), &CatalogStore::changed, this, [this] { refresh_.request(); });
    // The items were added before the signal was connected, so the starting "Choose…" entry never
    // triggered the handler; Apply is disabled here by hand.
    applyGenre_->setEnabled(false);
    applyMetrics();
    // Fills the title and tiles at once, before any selection or store change arrives.
    refresh();
}

void MultiSelectionPanel::applyMetrics() {
    // The constructor set a QVBoxLayout on this widget, which is why the cast is to that type.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(themed_.ui().pad(18));
    column->setSpacing(themed_.zi(16));
    status_->setMinimumWidth(themed_.zi(160));
    genre_->setMinimumWidth(themed_.zi(160));
}

void MultiSelectionPanel::refresh() {
    // Read in place: a selection may hold the whole catalogue.
    const CatalogStore& store = app_.store();
    // found counts only the ids the store can resolve. If three ids are selected and one song has
    // been deleted, the heading reads two songs and the delete label is built for two.
    qsizetype found = 0;
    MoneySum earned;  // in any order, the same total
    double seconds = 0;
    for (const QString& id : app_.selection().ids()) {
        const std::optional<RecordSlot> at = store.index().songPosition(id);
        // The index must give a position and the songs list must hold that slot; an id failing
        // either check adds nothing to the count or the totals.
        if (!at || !store.songs().contains(*at)) continue;
        ++found;
        earned += store.earningsFor(id);
        seconds += store.songs()[*at].duration;
    }
    title_->setTitle(Fmt::count(found, QStringLiteral("song"), QStringLiteral("songs")) + QStringLiteral(" selected"));
    earned_->setValue(Fmt::compactMoney(earned.value(), Prefs::currency()));
    time_->setValue(Fmt::duration(seconds));
    // updateGeometry lets the layout take up the new label's width, which changes with the count.
    delete_->setText(SongSelection::deleteTitle(found));
    delete_->updateGeometry();
}
