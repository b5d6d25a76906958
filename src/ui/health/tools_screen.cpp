/*
 * Builds the Catalog Tools page and keeps it in step with the store, the library selection and the
 * background runs. The constructor lays six cards into a scrolling column, then wires store
 * notices to noteChange, which updates the tally and loudness rows at once and schedules refresh()
 * on a single-shot timer; a selection change schedules the same refresh. HealthRuns drives the
 * audio card: followRuns mirrors its busy, stopping and progress state onto the buttons and bar,
 * and a finished check reruns the duplicate finder and the backup count. refresh() rewrites the
 * figures, the duplicate rows' file names and the loudness table's visibility from the tally and
 * the store.
 */
#include "ui/health/tools_screen.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "store/catalog_store.h"
#include "ui/health/health_runs.h"
#include "ui/health/health_widgets.h"
#include "ui/health/tools_cards.h"
#include "ui/health/tools_figures.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/ui_state.h"

namespace {

using HealthWidgets::label;

// The theme's main text colour, given to the duplicate rows' titles.
const auto text1 = [](const Theme& t) { return t.text; };

// "part/whole", e.g. 12 and 40 give "12/40".
QString ratio(qsizetype part, qsizetype whole) { return QString::number(part) + u'/' + QString::number(whole); }

}  // namespace

ToolsScreen::ToolsScreen(AppContext& app, QWidget* parent)
    : QWidget(parent), app_(app), tally_(app.store()), themed_(this) {
    UIState& ui = app.ui();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ui.zi(18), ui.zi(14), ui.zi(18), ui.zi(14));
    column->setSpacing(ui.zi(14));
    // In the scroll area while still empty: it sizes what it is given at once, and the full
    // page's wrapped texts are then laid out only at the width they are shown at.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(page);
    outer->addWidget(scroll);

    auto* header = new QHBoxLayout;
    auto* title = new SectionTitle(QStringLiteral("Catalog Tools"), nullptr,
                                   QStringLiteral("Audio check, duplicates, loudness, ISRC codes and exports for "
                                                  "distributors"));
    // At a large zoom the sentence goes on more lines rather than lose its end.
    title->setSubtitleWraps(true);
    header->addWidget(title, 1, Qt::AlignBottom);
    auto* help = NeonButton::make(QStringLiteral("Help"), false, QStringLiteral("questionmark.circle"));
    connect(help, &QAbstractButton::clicked, this, [this] { app_.openHelp(QStringLiteral("tools")); });
    header->addWidget(help, 0, Qt::AlignBottom);
    column->addLayout(header);

    // Each builder stores the widgets it makes in members that followRuns and refresh read below,
    // so all cards are built first.
    for (ToolCard* card : {audioCard(), duplicatesCard(), loudnessCard(), isrcCard(), exportsCard(), backupsCard()}) {
        cards_.append(card);
        column->addWidget(card);
    }
    column->addStretch(1);

    // Single-shot, so any number of requests before it fires give one refresh.
    refresh_.setSingleShot(true);
    connect(&refresh_, &QTimer::timeout, this, &ToolsScreen::refresh);
    backupRecount_.setSingleShot(true);
    // One backup count per second at most while notices keep coming.
    backupRecount_.setInterval(1000);
    connect(&backupRecount_, &QTimer::timeout, this, &ToolsScreen::countBackups);
    connect(&app.store(), &CatalogStore::changed, this, &ToolsScreen::noteChange);
    connect(&app.selection(), &SongSelection::changed, this, [this] { requestRefresh(); });
    // The tally is loaded inside a model reset, so the table sees its rows only after the reload.
    loudness_->model()->reset([this] { tally_.reload(); });
    followRuns();
    refresh();
    countBackups();
}

void ToolsScreen::noteChange(const StoreChange& change) {
    // The loudness rows are song slots, read whenever the table paints, and a paint may come
    // before the next turn of the event loop: they follow the notice at once, so no row
    // outlives its song. The figures follow once per turn.
    if (change.all)
        loudness_->model()->reset([this] { tally_.reload(); });
    else if (!change.songIds.isEmpty())
        tally_.update(change.songIds, *loudness_->model());
    requestRefresh();
    // A pending count is not restarted, so a burst of notices is counted once, a second after its
    // first notice.
    if (!backupRecount_.isActive()) backupRecount_.start();
}

std::vector<Song> ToolsScreen::targetSongs() const {
    return ToolsFigures::targetSongs(app_.store().songs(), app_.state().selectedSongIDs());
}

void ToolsScreen::requestRefresh() {
    // A refresh already pending absorbs this request, at whatever interval it was started with.
    if (refresh_.isActive()) return;
    // While a check stores a song at a time, the page is drawn again at most ten times a second.
    refresh_.setInterval(HealthRuns::of(app_).checking() ? 100 : 0);
    refresh_.start();
}

void ToolsScreen::refreshNow() {
    // The pending refresh is dropped, so this call does not run refresh twice.
    refresh_.stop();
    refresh();
}

// ---- Audio check ----

ToolCard* ToolsScreen::audioCard() {
    UIState& ui = app_.ui();
    // The description names the songs the check reads; refresh() follows the selection.
    auto* card = new ToolCard(QStringLiteral("Audio check"), QStringLiteral("waveform.badge.magnifyingglass"),
                              ToolsFigures::audioCheckDescription(std::nullopt));
    // Kept so refresh() can rewrite the description as the selection changes.
    audioCard_ = card;
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(ui.zi(10));
    // Both count among the songs with a master, the ones the check can read.
    const QString ofMasters = QStringLiteral("of the songs with a master");
    fingerprinted_ = new StatTile(QStringLiteral("Fingerprinted"), {}, nullptr, ofMasters, QStringLiteral("touchid"));
    measured_ =
        new StatTile(QStringLiteral("Loudness measured"), {}, nullptr, ofMasters, QStringLiteral("speaker.wave.3"));
    tiles->addWidget(fingerprinted_);
    tiles->addWidget(measured_);
    card->add(tiles);

    // The options and the button share a line while it is wide enough, else wrap; level on
    // its middle, as the button (with room for its glow) is taller than the options.
    auto* controlsBox = new QWidget;
    auto* controls = new FlowLayout(controlsBox, ui.zi(10));
    controls->setCentredLines(true);
    // The options as the user left them, also on an earlier visit.
    const CatalogTools::AudioCheckOptions chosen = HealthRuns::of(app_).chosenOptions();
    loudnessBox_ = new QCheckBox(QStringLiteral("Measure loudness too (slower)"));
    loudnessBox_->setChecked(chosen.loudness);
    onlyMissingBox_ = new QCheckBox(QStringLiteral("Only songs not checked yet"));
    onlyMissingBox_->setChecked(chosen.onlyMissing);
    for (QCheckBox* box : {loudnessBox_, onlyMissingBox_})
        connect(box, &QCheckBox::toggled, this, [this] { HealthRuns::of(app_).setChosenOptions(checkOptions()); });
    controls->addWidget(loudnessBox_);
    controls->addWidget(onlyMissingBox_);
    controls->addStretch();
    checkButton_ = NeonButton::make(QStringLiteral("Check Masters"), true, QStringLiteral("play.fill"));
    connect(checkButton_, &QAbstractButton::clicked, this, &ToolsScreen::runCheck);
    stopButton_ = NeonButton::make(QStringLiteral("Stop"), false);
    connect(stopButton_, &QAbstractButton::clicked, this, [this] {
        HealthRuns::of(app_).stopCheck();
        // Disabled at once; while the runs report stopping, follow keeps it disabled.
        stopButton_->setEnabled(false);
    });
    controls->addWidget(checkButton_);
    controls->addWidget(stopButton_);
    card->add(controlsBox);

    progressBar_ = new QProgressBar;
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(ui.zi(6));
    progressLabel_ = label({}, 11);
    progressLabel_->setWordWrap(true);  // a long title takes a second line
    card->add(progressBar_);
    card->add(progressLabel_);
    return card;
}

CatalogTools::AudioCheckOptions ToolsScreen::checkOptions() const {
    return {.loudness = loudnessBox_->isChecked(), .onlyMissing = onlyMissingBox_->isChecked()};
}

// The selected songs in stored order, or every song when nothing is selected.
void ToolsScreen::runCheck() { HealthRuns::of(app_).startCheck(targetSongs(), checkOptions()); }

void ToolsScreen::followRuns() {
    HealthRuns& runs = HealthRuns::of(app_);
    // The check button hides during a check and stays disabled while any run is busy; the assign
    // button also needs a prefix.
    const auto follow = [this, &runs] {
        const bool checking = runs.checking();
        checkButton_->setVisible(!checking);
        checkButton_->setEnabled(!runs.busy());
        stopButton_->setVisible(checking);
        stopButton_->setEnabled(checking && !runs.stopping());
        progressBar_->setVisible(checking);
        progressLabel_->setVisible(checking);
        assignButton_->setEnabled(!prefixField_->text().isEmpty() && !runs.busy());
    };
    const auto progress = [this, &runs] {
        const HealthRuns::Progress& now = runs.progress();
        // A total of 0 is raised to 1 so the bar never has a maximum of 0, which QProgressBar
        // draws as a busy indicator, and done is held at that maximum.
        progressBar_->setMaximum(int(std::max<size_t>(now.total, 1)));
        progressBar_->setValue(int(std::min(now.done, std::max<size_t>(now.total, 1))));
        progressLabel_->setText(HealthRuns::progressLabel(now));
    };
    connect(&runs, &HealthRuns::busyChanged, this, follow);
    connect(&runs, &HealthRuns::progressChanged, this, progress);
    // A check can change fingerprints and files, so the duplicates and the backups are found
    // again.
    connect(&runs, &HealthRuns::checkFinished, this, [this] {
        findDuplicates();
        countBackups();
    });
    // Both run once here so the widgets match a run already going when the page is built.
    follow();
    progress();
}

// ---- Duplicates ----

ToolCard* ToolsScreen::duplicatesCard() {
    auto* card = new ToolCard(QStringLiteral("Duplicate finder"), QStringLiteral("square.on.square"),
                              QStringLiteral("Finds songs whose masters have identical audio (even with different tags "
                                             "or file names), the same file linked twice, and likely duplicates by "
                                             "title and length."));
    auto* row = new QHBoxLayout;
    findButton_ = NeonButton::make(QStringLiteral("Find Duplicates"), true, QStringLiteral("magnifyingglass"));
    connect(findButton_, &QAbstractButton::clicked, this, &ToolsScreen::findDuplicates);
    row->addWidget(findButton_);
    fingerprintHint_ = label(QStringLiteral("Run the audio check first for exact audio matches."), 11);
    fingerprintHint_->setWordWrap(true);
    row->addWidget(fingerprintHint_, 1);
    card->add(row);
    noDuplicates_ = label(QStringLiteral("No duplicates found."), 12, kit::Weight::regular,
                          [](const Theme&) { return Theme::ok(); });
    noDuplicates_->hide();
    card->add(noDuplicates_);
    groupsBox_ = new QWidget;
    groupsLayout_ = new QVBoxLayout(groupsBox_);
    groupsLayout_->setContentsMargins(0, 0, 0, 0);
    groupsLayout_->setSpacing(app_.ui().zi(10));
    card->add(groupsBox_);
    return card;
}

void ToolsScreen::findDuplicates() {
    dupes_ = CatalogTools::duplicates(app_.store());
    // Marks that a search ran, so "No duplicates found." never shows before the first one.
    dupesChecked_ = true;
    showDuplicates();
}

namespace {

// A group's block: a faint rounded panel.
class GroupBlock : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 10));
        // A white at alpha 10 over the card, with corners that grow with the zoom: 8 pixels at
        // zoom 1.
        const double r = 8 * UIState::shared().zoom();
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
};

}  // namespace

void ToolsScreen::showDuplicates() {
    UIState& ui = app_.ui();
    // Each row's widgets are deleted with their block, so fileLabels_ is emptied with them before
    // new rows are made.
    while (QLayoutItem* item = groupsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    fileLabels_.clear();
    noDuplicates_->setVisible(dupesChecked_ && dupes_.empty());
    for (const DuplicateGroup& group : dupes_) {
        auto* block = new GroupBlock;
        auto* column = new QVBoxLayout(block);
        const int pad = ui.zi(8);
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(ui.zi(4));
        column->addWidget(label(group.reason, 11, kit::Weight::semibold, [](const Theme&) { return Theme::warn(); }));
        for (const Song& song : group.songs) {
            auto* row = new QHBoxLayout;
            // Long titles and file names wrap rather than widen the page.
            QLabel* title =
                label(song.displayTitle() + QStringLiteral(" · ") + song.version, 12, kit::Weight::regular, text1);
            title->setWordWrap(true);
            row->addWidget(title, 1);
            QLabel* file = label({}, 10);
            file->setWordWrap(true);
            // The file label starts empty; refresh() fills it from the song's master, so the name
            // follows later store changes.
            fileLabels_.emplace_back(file, song.id);
            row->addWidget(file, 1);
            auto* open = HealthWidgets::link(QStringLiteral("Open"));
            connect(open, &QAbstractButton::clicked, this,
                    [this, id = song.id] { HealthWidgets::openSong(app_, id, DetailTab::tags); });
            row->addWidget(open);
            column->addLayout(row);
        }
        groupsLayout_->addWidget(block);
    }
    // Runs now rather than on the timer so the new file labels are never shown blank.
    refreshNow();
}

// Every link in the groups box, which holds only the rows' "Open" links.
QList<LinkButton*> ToolsScreen::duplicateOpenButtons() const { return groupsBox_->findChildren<LinkButton*>(); }

// ---- Loudness ----

ToolCard* ToolsScreen::loudnessCard() {
    auto* card = new ToolCard(
        QStringLiteral("Loudness & true-peak report"), QStringLiteral("speaker.wave.2.bubble.left"),
        QStringLiteral("Integrated loudness (LUFS), loudness range (LU), true peak (dBTP, 4× oversampled) and sample "
                       "peak. Streaming services turn masters down to about -14 LUFS; a true peak above -1 dBTP can "
                       "clip after MP3/AAC encoding."));
    noMeasurements_ =
        label(QStringLiteral("No measurements yet — run the audio check with “Measure loudness” ticked."), 12);
    noMeasurements_->setWordWrap(true);
    card->add(noMeasurements_);
    // The table reads the same tally the screen updates in noteChange.
    loudness_ = new LoudnessTable(app_, tally_);
    card->add(loudness_);
    return card;
}

// ---- Figures ----

void ToolsScreen::refresh() {
    const CatalogStore& store = app_.store();
    const QString description =
        ToolsFigures::audioCheckDescription(ToolsFigures::selectedSongCount(store, app_.state().selectedSongIDs()));
    // The text is replaced only when it changed, so an unchanged description is not laid out
    // again.
    if (audioCard_->description()->text() != description) audioCard_->description()->setText(description);
    const ToolsTally::Counts& counts = tally_.counts();
    fingerprinted_->setValue(ratio(counts.fingerprinted, counts.withMaster));
    measured_->setValue(ratio(counts.measured, counts.withMaster));
    // The hint stays while any song with a master has no fingerprint.
    fingerprintHint_->setVisible(counts.withMaster > counts.fingerprinted);
    for (const auto& [file, songId] : fileLabels_) {
        const std::optional<FileLink> master = store.masterAudio(songId);
        // A song without a master audio link shows an empty file name.
        file->setText(master ? master->fileName() : QString());
    }
    // The table shows only when the tally has loudness rows, and its height is fitted to them each
    // refresh.
    const bool measured = !tally_.loudness().isEmpty();
    noMeasurements_->setVisible(!measured);
    loudness_->setVisible(measured);
    loudness_->fitRows();
    refreshIsrc(counts);
}
