// The ISRC, export and tag-backup cards of the tools screen.
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/catalog_actions.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "audio/writer/tag_backup_store.h"
#include "checks/health/health_check.h"
#include "checks/isrc/isrc_numbering.h"
#include "checks/isrc/isrc_prefix.h"
#include "checks/sheets/tool_sheets.h"
#include "store/catalog_store.h"
#include "ui/health/health_runs.h"
#include "ui/health/tools_cards.h"
#include "ui/health/tools_figures.h"
#include "ui/health/tools_screen.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/ui_state.h"

namespace {

enum Sheet { distributorSheet, missingMetadataSheet, loudnessSheet, proWorkSheet, copyrightRegisterSheet };

}  // namespace

// ---- ISRC ----

ToolCard* ToolsScreen::isrcCard() {
    UIState& ui = app_.ui();
    auto* card = new ToolCard(QStringLiteral("ISRC tools"), QStringLiteral("barcode"),
                              QStringLiteral("Track your recording codes: missing, duplicated, and the next free code "
                                             "from your own registrant prefix (only if you own one — distributors "
                                             "usually assign ISRCs for you)."));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(ui.zi(10));
    // The three tiles start with empty values; refreshIsrc sets their values and details each time
    // the figures are derived, which is why they are kept as members.
    missingIsrc_ =
        new StatTile(QStringLiteral("Missing ISRC"), {}, nullptr, {}, QStringLiteral("questionmark.square.dashed"));
    duplicated_ = new StatTile(QStringLiteral("Duplicated"), {}, nullptr, {}, QStringLiteral("exclamationmark.2"));
    nextCode_ = new StatTile(QStringLiteral("Next code"), {}, nullptr, {}, QStringLiteral("plus.square"));
    tiles->addWidget(missingIsrc_);
    tiles->addWidget(duplicated_);
    tiles->addWidget(nextCode_);
    card->add(tiles);

    // The prefix and the button share a line while it is wide enough, else wrap; level on
    // its middle, as the caption, the field and the button differ in height.
    auto* rowBox = new QWidget;
    auto* row = new FlowLayout(rowBox, ui.zi(10));
    row->setCentredLines(true);
    row->addWidget(new FieldLabel(QStringLiteral("Registrant prefix (country + registrant)")));
    prefixField_ = new CadenzoTextField(QStringLiteral("e.g. US-ZK8"));
    prefixField_->setFixedWidth(ui.zi(140));
    // The field starts from the stored prefix. Each keystroke stores the prefix at once and
    // derives the figures again, so the next-code tile and the Assign button's enabled state
    // follow the typing instead of waiting for the field to be left.
    prefixField_->setValue(CatalogTools::isrcPrefix());
    connect(prefixField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        CatalogTools::setIsrcPrefix(text);
        refreshNow();
    });
    row->addWidget(prefixField_);
    assignButton_ = NeonButton::make(ToolsFigures::assignTitle(false), false, QStringLiteral("wand.and.stars"));
    connect(assignButton_, &QAbstractButton::clicked, this, [this] {
        // Only target songs without an ISRC are handed to the fix, so songs that already carry a
        // code keep it. targetSongs returns a fresh vector whose life lasts through the loop,
        // which is why each song can be moved out of it.
        std::vector<Song> songs;
        for (Song& song : targetSongs())
            if (song.isrc.isEmpty()) songs.push_back(std::move(song));
        // The assignment runs through HealthRuns; refreshIsrc keeps this button disabled while a
        // run is busy, so a second assignment cannot start on top of the first.
        HealthRuns::of(app_).runFix(HealthAutoFix::assignISRC, songs);
    });
    row->addWidget(assignButton_);
    card->add(rowBox);
    return card;
}

void ToolsScreen::refreshIsrc(const ToolsTally::Counts& counts) {
    // The missing count comes from the tally, but the duplicated count and the next code are read
    // from the store on every refresh.
    missingIsrc_->setValue(QString::number(counts.withoutISRC));
    duplicated_->setValue(QString::number(ToolsFigures::duplicatedISRCs(app_.store())));
    // Whether a prefix exists is judged by the field's text, not by the stored value. With an
    // empty field the detail asks for a prefix and the button stays disabled; the tile shows a
    // dash whenever nextISRC returns no code.
    const bool hasPrefix = !prefixField_->text().isEmpty();
    const std::optional<QString> next = CatalogTools::nextISRC(QDate::currentDate().year(), app_.store());
    nextCode_->setValue(next.value_or(QStringLiteral("—")));
    nextCode_->setDetail(hasPrefix ? QStringLiteral("for this year") : QStringLiteral("set your prefix"));
    // The button's title changes with whether any songs are selected.
    assignButton_->setText(ToolsFigures::assignTitle(!app_.state().selectedSongIDs().isEmpty()));
    assignButton_->setEnabled(hasPrefix && !HealthRuns::of(app_).busy());
}

// ---- Exports ----

ToolCard* ToolsScreen::exportsCard() {
    auto* card = new ToolCard(QStringLiteral("Exports"), QStringLiteral("square.and.arrow.up.on.square"),
                              QStringLiteral("Spreadsheet files for distributors, PROs and your own records. Opens in "
                                             "Numbers, Excel or Google Sheets."));
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, app_.ui().zi(8));
    // Each export gets one button with an optional tooltip. The buttons are appended to
    // exportButtons_ in the order they are added here, which is the order exportButtons() returns.
    const auto add = [&](const QString& title, const QString& tip, std::function<void()> action) {
        NeonButton* button = NeonButton::make(title, false);
        if (!tip.isEmpty()) button->setToolTip(tip);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        flow->addWidget(button);
        exportButtons_.append(button);
    };
    // forTargets is true only for the distributor and PRO work sheets; only those two are narrowed
    // to the selected songs.
    add(QStringLiteral("Distributor Sheet CSV…"), {},
        [this] { exportSheet(QStringLiteral("Cadenzo Distributor Sheet "), true, distributorSheet); });
    add(QStringLiteral("Missing-Metadata Report CSV…"), {},
        [this] { exportSheet(QStringLiteral("Cadenzo Missing Metadata "), false, missingMetadataSheet); });
    add(QStringLiteral("Loudness Report CSV…"), {},
        [this] { exportSheet(QStringLiteral("Cadenzo Loudness "), false, loudnessSheet); });
    add(QStringLiteral("PRO & MLC Work Sheet CSV…"),
        QStringLiteral("One row per writer: shares, PRO, IPI, publisher, ISWC/ISRC and a split check — what BMI, "
                       "ASCAP and The MLC ask for"),
        [this] { exportSheet(QStringLiteral("Cadenzo PRO-MLC Work Sheet "), true, proWorkSheet); });
    add(QStringLiteral("Copyright Register CSV…"),
        QStringLiteral("Every song with its SR/PA numbers, effective dates and eCO case numbers — registered, pending "
                       "or not registered"),
        [this] { exportSheet(QStringLiteral("Cadenzo Copyright Register "), false, copyrightRegisterSheet); });
    // These two exports go straight to the app's actions and do not pass through exportSheet.
    add(QStringLiteral("Full Songs CSV…"), {}, [this] { app_.actions().exportSongsCSV(); });
    add(QStringLiteral("Split Sheet PDF (selected song)…"), {}, [this] { app_.actions().exportSplitSheet(); });
    card->add(box);
    return card;
}

void ToolsScreen::exportSheet(const QString& prefix, bool forTargets, int sheet) {
    CatalogStore& store = app_.store();
    // The sheet is made from the catalogue as it is now, on the pool once a file is chosen.
    const CatalogSnapshotPtr snapshot = store.snapshot();
    std::optional<std::vector<Song>> songs;
    // songs stays nullopt unless the sheet is for targets and a selection exists. A distributor or
    // PRO sheet with nothing selected therefore gets no song list.
    if (forTargets && !app_.state().selectedSongIDs().isEmpty()) songs = targetSongs();
    app_.actions().exportText(
        [snapshot, songs, sheet]() -> QString {
            switch (sheet) {
                case distributorSheet:
                    return CatalogTools::distributorCSV(*snapshot, songs);
                case missingMetadataSheet:
                    // Every song's issues with their details, worked out here in the job.
                    return CatalogTools::missingMetadataCSV(*snapshot, HealthCheck::issuesOfAll(*snapshot));
                case loudnessSheet:
                    return CatalogTools::loudnessCSV(*snapshot);
                case proWorkSheet:
                    return CatalogTools::proWorkSheetCSV(*snapshot, songs);
                default:
                    return CatalogTools::copyrightRegisterCSV(*snapshot);
            }
        },
        prefix + app_.actions().stamp() + QStringLiteral(".csv"));
}

// ---- Tag backups ----

ToolCard* ToolsScreen::backupsCard() {
    auto* card = new ToolCard(QStringLiteral("Tag backups"), QStringLiteral("clock.arrow.circlepath"),
                              QStringLiteral("Every tag write saves the file's original tag bytes first. Restore them "
                                             "from a song's File & Tags ▸ History, or undo a whole batch in Batch Edit "
                                             "▸ History."));
    auto* rowBox = new QWidget;
    auto* row = new FlowLayout(rowBox, app_.ui().zi(10));
    row->setCentredLines(true);  // the line of text level with the button's middle
    backupLine_ = new QLabel(QStringLiteral("…"));
    backupLine_->setFont(app_.ui().font(12));
    row->addWidget(backupLine_);
    backupsFolderButton_ = NeonButton::make(QStringLiteral("Show Backups Folder"), false);
    connect(backupsFolderButton_, &QAbstractButton::clicked, this,
            [this] { app_.services().openUrl(QUrl::fromLocalFile(app_.tagBackups().folder())); });
    row->addWidget(backupsFolderButton_);
    card->add(rowBox);
    return card;
}

void ToolsScreen::countBackups() {
    // Counting reads every record of the folder: a job, never a redraw.
    countingBackups_ = true;
    const QString folder = app_.tagBackups().folder();
    app_.jobs().run(
        JobRunner::Spec{QStringLiteral("Counting tag backups…"), QStringLiteral("tag-backup-count"), this},
        [folder](const JobContext&) {
            const TagBackupStore backups(folder);
            return std::make_pair(qsizetype(backups.all().size()), backups.totalBytes());
        },
        [this](std::pair<qsizetype, std::uint64_t> figures) {
            // On success the line is rewritten and backupsCounted is emitted. On failure only the
            // flag is cleared and a toast is shown, so the line keeps its earlier text, which is
            // "…" until a count first succeeds.
            countingBackups_ = false;
            backupLine_->setText(ToolsFigures::backupLine(figures.first, figures.second));
            emit backupsCounted();
        },
        [this](const QString& error) {
            countingBackups_ = false;
            app_.toasts().showError(error);
        });
}
