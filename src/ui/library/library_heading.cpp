/*
 * Builds the library heading's filter menus, favourites toggle and Clear button, and ties them to
 * the application state both ways. A user's choice writes into AppState; AppState's filtersChanged
 * and searchChanged signals run follow(), which refills the menus and syncs the toggle and Clear
 * from the state. Signal blockers in fillMenu and follow keep that redraw from writing back into
 * the state. applyMetrics, also handed to themed_, sizes the menus from the zoom.
 */
#include "ui/library/library_heading.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "model/vocab.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/screen_header.h"
#include "ui/library/library_filter.h"

namespace {

// The tooltip uses the lowered label ("Filter by genre"); the accessible name keeps it as given.
QComboBox* filterMenu(const QString& label, QWidget* parent) {
    auto* menu = new QComboBox(parent);
    menu->setToolTip(QStringLiteral("Filter by ") + label.toLower());
    menu->setAccessibleName(label);
    return menu;
}

}  // namespace

// The initializers rely on declaration order: header_ is built before the menus and buttons that
// take it as their parent.
LibraryHeading::LibraryHeading(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      title_(new SectionTitle(QStringLiteral("Library"))),
      header_(new ScreenHeader(title_, this)),
      genre_(filterMenu(QStringLiteral("Genre"), header_)),
      version_(filterMenu(QStringLiteral("Version"), header_)),
      status_(filterMenu(QStringLiteral("Status"), header_)),
      favorites_(new NeonButton(QStringLiteral("Favorites"), header_, false)),
      clear_(new NeonButton(QStringLiteral("Clear"), header_, false)),
      themed_(this, [this] { applyMetrics(); }) {
    favorites_->setSymbol(QStringLiteral("heart.fill"));
    favorites_->setCheckable(true);
    favorites_->setToolTip(QStringLiteral("Show favorites only"));
    for (QWidget* w : {static_cast<QWidget*>(genre_), static_cast<QWidget*>(version_), static_cast<QWidget*>(status_),
                       static_cast<QWidget*>(favorites_), static_cast<QWidget*>(clear_)})
        header_->addControl(w);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(header_);

    AppState& state = app_.state();
    // activated fires on the user's choice, not on follow()'s setCurrentIndex, so redrawing sets
    // no filter.
    connect(genre_, &QComboBox::activated, this, [this] { app_.state().setGenreFilter(genre_->currentText()); });
    connect(version_, &QComboBox::activated, this, [this] { app_.state().setVersionFilter(version_->currentText()); });
    connect(status_, &QComboBox::activated, this, [this] { app_.state().setStatusFilter(status_->currentText()); });
    // toggled fires on programmatic changes too, which is why follow() blocks it while setting the
    // check.
    connect(favorites_, &QAbstractButton::toggled, this, [this](bool on) { app_.state().setFavoritesOnly(on); });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // Both are reset because anyFilterSet, which shows Clear, counts the search too.
        app_.state().clearFilters();
        app_.state().setSearch({});
    });
    connect(&state, &AppState::filtersChanged, this, &LibraryHeading::follow);
    connect(&state, &AppState::searchChanged, this, &LibraryHeading::follow);
    applyMetrics();
    // Brings the controls in line with the state the heading opens on.
    follow();
}

void LibraryHeading::fillMenu(QComboBox* menu, const QString& all, const QStringList& options, const QString& current) {
    QStringList entries{all};
    entries += options;
    // A filter no song carries any more stays shown (and keeps filtering) until cleared.
    if (!entries.contains(current)) entries.insert(1, current);
    const QSignalBlocker block(menu);
    QStringList shown;
    for (int i = 0; i < menu->count(); ++i) shown << menu->itemText(i);
    // The items are rebuilt only when they differ, sparing a clear and refill on every state
    // change.
    if (shown != entries) {
        menu->clear();
        menu->addItems(entries);
    }
    // After the insertion above, current is always among the entries, so the index is never −1.
    menu->setCurrentIndex(int(entries.indexOf(current)));
}

void LibraryHeading::follow() {
    const AppState& state = app_.state();
    fillMenu(genre_, AppState::allGenres, genres_, state.genreFilter());
    fillMenu(version_, AppState::allVersions, Vocab::versions(), state.versionFilter());
    fillMenu(status_, AppState::allStatuses, Vocab::statuses(), state.statusFilter());
    {
        const QSignalBlocker block(favorites_);
        favorites_->setChecked(state.favoritesOnly());
    }
    favorites_->setProminent(state.favoritesOnly());
    clear_->setVisible(LibrarySearch::anyFilterSet(state));
}

void LibraryHeading::setGenres(const QStringList& genres) {
    // An unchanged list skips the refill.
    if (genres == genres_) return;
    genres_ = genres;
    follow();
}

void LibraryHeading::setCounts(qsizetype shown, qsizetype total) { setSubtitle(LibrarySearch::subtitle(shown, total)); }

void LibraryHeading::showOpening() { setSubtitle(CatalogFigures::opening); }

void LibraryHeading::setSubtitle(const QString& subtitle) {
    // Skipping an unchanged text spares the title a redraw.
    if (subtitle == subtitle_) return;
    subtitle_ = subtitle;
    title_->setSubtitle(subtitle);
}

void LibraryHeading::applyMetrics() {
    // Whatever zi returns is held between 118 and 200: 100 gives 118, 260 gives 200.
    const int menuWidth = std::min(200, std::max(118, themed_.zi(130)));
    for (QComboBox* menu : {genre_, version_, status_}) menu->setFixedWidth(menuWidth);
}

// Delegates to the header, which decides when the controls wrap under the title.
bool LibraryHeading::narrow() const { return header_->controlsBelow(); }
