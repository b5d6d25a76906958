/*
 * Builds the batch sheet's scope column: one radio button per scope kind, four filter pickers
 * shown only for the filter scope, a count line and a read-only list of the first covered songs,
 * all inside a scrolling column. The panel keeps no choice of its own. Button clicks and picker
 * activations go straight to the BatchSession, and the panel redraws only when the session emits
 * targetsChanged or choicesChanged. followScope resyncs the checked button, the filter visibility,
 * the picker lists and the song list. refreshChoices fills the pickers lazily, guarded by
 * choicesStale_, and applyMetrics reapplies zoom and theme sizes.
 */
#include "ui/batch/scope_panel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QListView>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_session.h"
#include "ui/batch/column_scroll.h"
#include "ui/batch/eliding_combo.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"

namespace {

// Returns the combo for filling and connecting, and hands back its LabeledField through `field` so
// the caller can add it to a layout. The minimum contents length of 8 lets the combo be narrower
// than its longest entry, so long release titles do not widen the fixed-width panel.
QComboBox* picker(LabeledField*& field, const QString& label, QWidget* parent) {
    auto* combo = new ElidingCombo;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    field = new LabeledField(label, combo, parent);
    return combo;
}

// Fills a picker with (text, value) entries, keeping the entry of `current` chosen.
void fill(QComboBox* combo, const QList<std::pair<QString, QVariant>>& entries, const QVariant& current) {
    // Signals stay blocked while the list is half built, so clearing and refilling announce no
    // index changes.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& [text, value] : entries) combo->addItem(text, value);
    // findData gives -1 when `current` is not among the entries, for example a release that has
    // since gone. The max turns that into the first entry.
    combo->setCurrentIndex(std::max(0, combo->findData(current)));
}

}  // namespace

ScopePanel::ScopePanel(BatchSession& session, QWidget* parent)
    : GlassPanel(parent, 14),
      session_(session),
      content_(new QWidget),
      group_(new QButtonGroup(this)),
      filters_(new QWidget(content_)),
      count_(new NoteLabel(QString(), 12, content_, kit::Weight::semibold, [](const Theme& t) { return t.accent2; })),
      list_(new QListView(content_)),
      model_(new QStringListModel(this)),
      heading_(new NoteLabel(QStringLiteral("Songs"), 14, content_, kit::Weight::bold,
                             [](const Theme& t) { return t.text; })),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyMetrics(); }) {
    // Every widget below is a child of content_, which sits in the scroll area that wrap returns,
    // so the whole column scrolls together.
    scroll_ = ColumnScroll::wrap(this, content_);

    auto* column = new QVBoxLayout(content_);
    column->addWidget(heading_);
    // Each button's id is the kind's int value. This lets idClicked cast the id back to a kind and
    // lets group_->button(int(scope)) find the button for the session's scope.
    for (BatchScope::Kind kind : BatchScope::kAllKinds) {
        QString text = BatchScope::label(kind);
        // The handed count is read once, here. With 3 handed songs the label gains " (3)".
        if (kind == BatchScope::Kind::selection)
            text += QStringLiteral(" (") + QString::number(session_.handedIDs().size()) + QLatin1Char(')');
        auto* button = new QRadioButton(text, content_);
        group_->addButton(button, int(kind));
        column->addWidget(button);
    }
    // setChecked emits no click, so this does not call back into setScope.
    group_->button(int(session_.scope()))->setChecked(true);

    auto* filterColumn = new QVBoxLayout(filters_);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    // Reused as an out-parameter: each picker call overwrites it with that picker's new field
    // before it is added.
    LabeledField* field = nullptr;
    year_ = picker(field, QStringLiteral("Year (release, else created)"), filters_);
    filterColumn->addWidget(field);
    release_ = picker(field, QStringLiteral("Album / release"), filters_);
    filterColumn->addWidget(field);
    format_ = picker(field, QStringLiteral("Master file format"), filters_);
    filterColumn->addWidget(field);
    genre_ = picker(field, QStringLiteral("Genre"), filters_);
    filterColumn->addWidget(field);
    column->addWidget(filters_);
    count_->setWordWrap(true);
    column->addWidget(count_);

    // The list is display-only, with no editing or selection. It uses uniform single-line rows
    // elided at the right. Its background is left unfilled so the panel's own background shows
    // through.
    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    // Stretch factor 1 gives the list all the height left over in the column.
    column->addWidget(list_, 1);

    // A click only tells the session. The checked state and the list come back through
    // targetsChanged and followScope.
    connect(group_, &QButtonGroup::idClicked, this, [this](int kind) { session_.setScope(BatchScope::Kind(kind)); });
    // activated fires only on a user choice, not on fill's programmatic index changes, so
    // refilling never feeds back into setFilter.
    for (QComboBox* combo : {year_, release_, format_, genre_})
        connect(combo, &QComboBox::activated, this, &ScopePanel::pickFilter);
    connect(&session_, &BatchSession::targetsChanged, this, &ScopePanel::followScope);
    // The flag marks the lists stale even while the filter scope is hidden, so followScope
    // rebuilds them once that scope is chosen.
    connect(&session_, &BatchSession::choicesChanged, this, [this] {
        choicesStale_ = true;
        refreshChoices();
    });
    // choicesStale_ starts true, so a session already in the filter scope fills its pickers here.
    followScope();
    applyMetrics();
}

// button() gives null for an id not in the group, and the cast keeps that null.
QRadioButton* ScopePanel::choice(int kind) const { return static_cast<QRadioButton*>(group_->button(kind)); }

void ScopePanel::followScope() {
    // Rechecked here because the scope can change from the session's side, not only by a click.
    group_->button(int(session_.scope()))->setChecked(true);
    filters_->setVisible(session_.scope() == BatchScope::Kind::filter);
    refreshChoices();
    refreshList();
}

void ScopePanel::refreshChoices() {
    // The pickers' lists are made only while they show, and again only after they changed.
    if (session_.scope() != BatchScope::Kind::filter || !choicesStale_) return;
    // Cleared before filling. A later choicesChanged sets it again.
    choicesStale_ = false;
    const BatchScope::Filter& filter = session_.filter();

    // Year 0 stands for any year, the same value the filter uses for no year limit.
    QList<std::pair<QString, QVariant>> years{{QStringLiteral("Any year"), 0}};
    for (int year : session_.years()) years.append({QString::number(year), year});
    fill(year_, years, filter.year);

    // An empty release ID stands for any release.
    QList<std::pair<QString, QVariant>> releases{{QStringLiteral("Any release"), QString()}};
    for (const Release& release : session_.app().store().releases())
        releases.append({release.title, release.id.toQString()});
    fill(release_, releases, filter.releaseID);

    // No extra entry is added here: the choices are exactly BatchScope::formats() under their
    // labels.
    QList<std::pair<QString, QVariant>> formats;
    for (const QString& format : BatchScope::formats()) formats.append({BatchScope::formatLabel(format), format});
    fill(format_, formats, filter.format);

    QList<std::pair<QString, QVariant>> genres{{QStringLiteral("Any genre"), QString()}};
    for (const QString& genre : session_.genres()) genres.append({genre, genre});
    fill(genre_, genres, filter.genre);
}

// All four pickers are read whichever one was activated, so the session always gets a whole
// Filter.
void ScopePanel::pickFilter() {
    BatchScope::Filter filter;
    filter.year = year_->currentData().toInt();
    filter.releaseID = release_->currentData().toString();
    filter.format = format_->currentData().toString();
    filter.genre = genre_->currentData().toString();
    session_.setFilter(filter);
}

// The count covers every target, but the list shows at most BatchScope::kListedSongs lines.
void ScopePanel::refreshList() {
    const std::vector<RecordSlot>& targets = session_.targets();
    count_->setText(BatchScope::countLine(targets.size()));
    const RecordList<Song>& songs = session_.app().store().songs();
    QStringList lines;
    // With 3 covered songs and a larger cap, all 3 are listed. Past the cap, only the first
    // targets in catalogue order are shown.
    const size_t shown = std::min<size_t>(targets.size(), BatchScope::kListedSongs);
    lines.reserve(qsizetype(shown));
    // Each target is a slot in the store's song list, used here directly as the index.
    for (size_t i = 0; i < shown; ++i) lines.append(BatchScope::listLine(songs[targets[i]]));
    // Most notices change none of the songs listed.
    if (lines != model_->stringList()) model_->setStringList(lines);
}

void ScopePanel::applyMetrics() {
    const UIState& ui = themed_.ui();
    content_->layout()->setContentsMargins(ui.pad(14));
    content_->layout()->setSpacing(themed_.zi(10));
    filters_->layout()->setSpacing(themed_.zi(8));
    // The two zoom-scaled parts are summed, each scaled on its own.
    setFixedWidth(themed_.zi(250) + themed_.zi(28));
    QFont font = ui.font(10.5);
    list_->setFont(font);
    // Room for a few songs however little height the sheet leaves; the panel scrolls then.
    list_->setMinimumHeight(QFontMetrics(font).lineSpacing() * 4 + 2 * list_->frameWidth());
    // The secondary text colour is taken again from the current theme on each call.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Text, themed_.theme().text2);
    list_->setPalette(palette);
}
