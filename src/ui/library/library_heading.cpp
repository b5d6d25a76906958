#include "ui/library/library_heading.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "model/vocab.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/library/library_filter.h"

namespace {

QComboBox* filterMenu(const QString& label, QWidget* parent) {
    auto* menu = new QComboBox(parent);
    menu->setToolTip(QStringLiteral("Filter by ") + label.toLower());
    menu->setAccessibleName(label);
    return menu;
}

}  // namespace

LibraryHeading::LibraryHeading(AppContext& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      title_(new SectionTitle(QStringLiteral("Library"), this)),
      filters_(new QWidget(this)),
      genre_(filterMenu(QStringLiteral("Genre"), filters_)),
      version_(filterMenu(QStringLiteral("Version"), filters_)),
      status_(filterMenu(QStringLiteral("Status"), filters_)),
      favorites_(new NeonButton(QStringLiteral("Favorites"), filters_, false)),
      clear_(new NeonButton(QStringLiteral("Clear"), filters_, false)),
      themed_(this, [this] { applyMetrics(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    favorites_->setSymbol(QStringLiteral("heart.fill"));
    favorites_->setCheckable(true);
    favorites_->setToolTip(QStringLiteral("Show favorites only"));
    auto* row = new QHBoxLayout(filters_);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(genre_), static_cast<QWidget*>(version_), static_cast<QWidget*>(status_),
                       static_cast<QWidget*>(favorites_), static_cast<QWidget*>(clear_)})
        row->addWidget(w, 0, Qt::AlignBottom);

    AppState& state = app_.state();
    connect(genre_, &QComboBox::activated, this, [this] { app_.state().setGenreFilter(genre_->currentText()); });
    connect(version_, &QComboBox::activated, this, [this] { app_.state().setVersionFilter(version_->currentText()); });
    connect(status_, &QComboBox::activated, this, [this] { app_.state().setStatusFilter(status_->currentText()); });
    connect(favorites_, &QAbstractButton::toggled, this, [this](bool on) { app_.state().setFavoritesOnly(on); });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        app_.state().clearFilters();
        app_.state().setSearch({});
    });
    connect(&state, &AppState::filtersChanged, this, &LibraryHeading::follow);
    connect(&state, &AppState::searchChanged, this, &LibraryHeading::follow);
    applyMetrics();
    follow();
    arrange(false);
}

void LibraryHeading::fillMenu(QComboBox* menu, const QString& all, const QStringList& options, const QString& current) {
    QStringList entries{all};
    entries += options;
    // A filter no song carries any more stays shown (and keeps filtering) until cleared.
    if (!entries.contains(current)) entries.insert(1, current);
    const QSignalBlocker block(menu);
    QStringList shown;
    for (int i = 0; i < menu->count(); ++i) shown << menu->itemText(i);
    if (shown != entries) {
        menu->clear();
        menu->addItems(entries);
    }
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
    if (width() > 0) rearrange();
}

void LibraryHeading::setGenres(const QStringList& genres) {
    if (genres == genres_) return;
    genres_ = genres;
    follow();
}

void LibraryHeading::setCounts(qsizetype shown, qsizetype total) { setSubtitle(LibrarySearch::subtitle(shown, total)); }

void LibraryHeading::showOpening() { setSubtitle(CatalogFigures::opening); }

void LibraryHeading::setSubtitle(const QString& subtitle) {
    if (subtitle == subtitle_) return;
    subtitle_ = subtitle;
    title_->setSubtitle(subtitle);
}

void LibraryHeading::applyMetrics() {
    const int menuWidth = std::min(200, std::max(118, themed_.zi(130)));
    for (QComboBox* menu : {genre_, version_, status_}) menu->setFixedWidth(menuWidth);
    filters_->layout()->setSpacing(themed_.zi(10));
    if (box_) box_->setSpacing(narrow_ ? themed_.zi(8) : themed_.zi(10));
}

void LibraryHeading::arrange(bool narrow) {
    if (box_ && narrow == narrow_) return;
    narrow_ = narrow;
    delete box_;
    if (narrow) {
        box_ = new QVBoxLayout(this);
        box_->addWidget(title_, 0, Qt::AlignLeft);
        box_->addWidget(filters_, 0, Qt::AlignLeft);
    } else {
        box_ = new QHBoxLayout(this);
        box_->addWidget(title_, 0, Qt::AlignBottom);
        box_->addStretch(1);
        box_->addWidget(filters_, 0, Qt::AlignBottom);
    }
    box_->setContentsMargins(0, 0, 0, 0);
    applyMetrics();
}

void LibraryHeading::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rearrange();
}

void LibraryHeading::rearrange() {
    // The one-row heading when its ideal width fits.
    const int wide = title_->sizeHint().width() + themed_.zi(10) + filters_->sizeHint().width();
    arrange(wide > width());
}
