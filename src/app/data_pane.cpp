/*
 * Builds the backups and data settings pane and wires each control either to Prefs or to an
 * Actions command. Controls write their setting to Prefs at once. refresh() redraws every control
 * from Prefs, the store, its backups and the busy state. It runs once at construction and again on
 * each change signal from Prefs, the store, the toast board and the app state, and it sets values
 * back into the controls without writing them to Prefs again. applyMetrics() and applyTheme() size
 * and colour the widgets through the themed helper.
 */
#include "app/data_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "app/actions.h"
#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/toast_board.h"
#include "app/settings_parts.h"
#include "model/fmt.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "ui/kit/buttons.h"

namespace {

// One entry of the interval picker: its shown text and the hours stored in Prefs, kept as the
// item's data.
struct IntervalChoice {
    const char* shown;
    qint64 hours;
};
// refresh() looks an entry up by its hours, so a stored value other than 6, 12, 24 or 168 matches
// none of them.
constexpr IntervalChoice kIntervals[] = {{"6 hours", 6}, {"12 hours", 12}, {"Day", 24}, {"Week", 168}};

}  // namespace

DataPane::DataPane(AppShell& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    Actions& actions = app_.actions();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    column->addWidget(new SettingsHeading(QStringLiteral("Automatic backups"), this));
    toggle_ = new QCheckBox(QStringLiteral("Back up the catalog automatically when the app opens"), this);
    column->addWidget(toggle_);

    scheduleRow_ = new QWidget(this);
    auto* schedule = new QHBoxLayout(scheduleRow_);
    schedule->setContentsMargins(0, 0, 0, 0);
    every_ = new QLabel(QStringLiteral("Every"), scheduleRow_);
    interval_ = new QComboBox(scheduleRow_);
    for (const IntervalChoice& choice : kIntervals)
        interval_->addItem(QString::fromLatin1(choice.shown), QVariant::fromValue(choice.hours));
    interval_->setAccessibleName(QStringLiteral("Every"));
    keep_ = new QLabel(scheduleRow_);
    fewer_ = new NeonButton(QStringLiteral("−"), scheduleRow_, false);
    fewer_->setToolTip(QStringLiteral("Keep fewer"));
    more_ = new NeonButton(QStringLiteral("+"), scheduleRow_, false);
    more_->setToolTip(QStringLiteral("Keep more"));
    schedule->addWidget(every_);
    schedule->addWidget(interval_);
    schedule->addWidget(keep_);
    schedule->addWidget(fewer_);
    schedule->addWidget(more_);
    schedule->addStretch(1);
    column->addWidget(scheduleRow_);

    status_ = new QLabel(this);
    column->addWidget(status_);

    // Every command button is also kept in buttons_, which button(title) and refresh() search by
    // text; a click runs the given lambda.
    const auto button = [this](const QString& title, bool prominent, QLayout* row, auto run) {
        auto* b = new NeonButton(title, this, prominent);
        connect(b, &QAbstractButton::clicked, this, run);
        row->addWidget(b);
        buttons_.append(b);
        return b;
    };
    auto* backups = new QHBoxLayout;
    button(QStringLiteral("Back Up Now"), true, backups, [&actions] { actions.backupNow(); });
    button(QStringLiteral("Restore from Backup…"), false, backups, [&actions] { actions.restoreBackup(); });
    button(QStringLiteral("Show Backups"), false, backups, [&actions] { actions.revealBackups(); });
    backups->addStretch(1);
    column->addLayout(backups);

    column->addSpacing(themed_.zi(6));
    column->addWidget(new SettingsHeading(QStringLiteral("Database"), this));
    path_ = new QLabel(this);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    path_->setWordWrap(true);
    column->addWidget(path_);
    auto* database = new QHBoxLayout;
    button(QStringLiteral("Reveal Database in Files"), false, database, [&actions] { actions.revealDatabase(); });
    button(QStringLiteral("Load Sample Data"), false, database, [&actions] { actions.loadSampleData(); });
    database->addStretch(1);
    column->addLayout(database);

    column->addSpacing(themed_.zi(6));
    column->addWidget(new SettingsHeading(QStringLiteral("Danger zone"), this, Theme::danger()));
    auto* danger = new QHBoxLayout;
    button(QStringLiteral("Erase Entire Catalog…"), false, danger, [&actions] {
        actions.eraseCatalog();
    })->setSymbol(QStringLiteral("trash"));
    danger->addStretch(1);
    column->addLayout(danger);
    column->addStretch(1);

    // The toggle writes Prefs at once; refresh() later sets it back under a signal blocker, so
    // that echo writes nothing.
    connect(toggle_, &QCheckBox::toggled, this, [](bool on) { Prefs::setAutoBackup(on); });
    // activated fires only for the user's choice, unlike a change made by setCurrentIndex, so
    // refresh() selecting the stored interval stores nothing.
    connect(interval_, &QComboBox::activated, this,
            [this](int index) { Prefs::setBackupIntervalHours(interval_->itemData(index).toLongLong()); });
    connect(fewer_, &QAbstractButton::clicked, this, [this] { stepKeep(-1); });
    connect(more_, &QAbstractButton::clicked, this, [this] { stepKeep(+1); });
    connect(&Prefs::shared(), &Prefs::changed, this, &DataPane::refresh);
    connect(&app_.store(), &CatalogStore::changed, this, &DataPane::refresh);
    connect(&app_.store(), &CatalogStore::backupsChanged, this, &DataPane::refresh);
    connect(&app_.toasts(), &ToastBoard::changed, this, &DataPane::refresh);
    connect(&app_.state(), &AppState::busyChanged, this, &DataPane::refresh);
    applyMetrics();
    applyTheme();
    refresh();
}

// Matches the exact text, so the titles ending in "…" need that character; nullptr when no button
// matches.
NeonButton* DataPane::button(const QString& title) const {
    for (NeonButton* b : buttons_)
        if (b->text() == title) return b;
    return nullptr;
}

QString DataPane::keepText() const {
    return QStringLiteral("Keep ") +
           Fmt::count(Prefs::backupsToKeep(), QStringLiteral("backup"), QStringLiteral("backups"));
}

QString DataPane::statusText() const {
    QString when = QStringLiteral("never");
    // With no backup date the text stays "never"; otherwise the date comes from Fmt::date and the
    // time in the locale's short format.
    if (const std::optional<Date> last = app_.store().backups().lastBackupDate())
        when =
            Fmt::date(*last) + QLatin1Char(' ') + QLocale().toString(last->toQDateTime().time(), QLocale::ShortFormat);
    const CatalogBackups& backups = app_.store().backups();
    // The count comes from the backups' summary. A temporary catalogue adds where the backups are,
    // followed by the sentence from untilTemporaryCatalogCloses().
    return QStringLiteral("Last backup: ") + when + QStringLiteral(" · ") + QString::number(backups.summary().count) +
           QStringLiteral(" saved") +
           (backups.backupsAreTemporary()
                ? QStringLiteral(" in the temporary catalog's folder") + CatalogBackups::untilTemporaryCatalogCloses()
                : QString());
}

void DataPane::stepKeep(int by) {
    // Clamped to fewestKept..mostKept: at 60, +1 stays 60, and at 3, −1 stays 3.
    const qint64 next = std::clamp<qint64>(Prefs::backupsToKeep() + by, fewestKept, mostKept);
    // Only a real change is written, so a click at a limit causes no Prefs change and no refresh.
    if (next != Prefs::backupsToKeep()) Prefs::setBackupsToKeep(next);
}

void DataPane::refresh() {
    const bool autoBackup = Prefs::autoBackup();
    // Set only when it differs, and with signals blocked, so the toggled handler does not write
    // the same value back to Prefs.
    if (toggle_->isChecked() != autoBackup) {
        const QSignalBlocker block(toggle_);
        toggle_->setChecked(autoBackup);
    }
    // Off: the schedule keeps showing its values but cannot be changed.
    scheduleRow_->setEnabled(autoBackup);
    // A stored interval none of the choices shows leaves the picker without a choice.
    const int index = interval_->findData(QVariant::fromValue(Prefs::backupIntervalHours()));
    // setCurrentIndex() does not emit activated, so showing the stored interval writes nothing
    // back.
    if (interval_->currentIndex() != index) interval_->setCurrentIndex(index);
    keep_->setText(keepText());
    // The buttons are disabled at the same limits stepKeep() clamps to.
    fewer_->setEnabled(Prefs::backupsToKeep() > fewestKept);
    more_->setEnabled(Prefs::backupsToKeep() < mostKept);
    status_->setText(statusText());
    path_->setText(app_.store().dbPath());
    // While busy, only the four commands that change the catalogue are disabled; Show Backups and
    // Reveal Database in Files stay usable.
    const bool busy = app_.state().isBusy();
    for (NeonButton* b : buttons_) {
        // Matched by title, so a renamed button in the constructor needs the same text here.
        const bool changesCatalog =
            b->text() == QLatin1String("Back Up Now") || b->text() == QLatin1String("Restore from Backup…") ||
            b->text() == QLatin1String("Load Sample Data") || b->text() == QLatin1String("Erase Entire Catalog…");
        b->setEnabled(!(busy && changesCatalog));
    }
}

void DataPane::applyMetrics() {
    static_cast<QVBoxLayout*>(layout())->setSpacing(themed_.zi(16));
    static_cast<QHBoxLayout*>(scheduleRow_->layout())->setSpacing(themed_.zi(12));
    // The picker gets what remains of 200 scaled units after the "Every" label, so label and
    // picker keep that width together; with zi(200) at 200 and a 40-pixel label, the picker is 160
    // wide.
    interval_->setFixedWidth(themed_.zi(200) - every_->sizeHint().width());
    status_->setFont(themed_.ui().font(12));
    path_->setFont(themed_.ui().font(11, kit::Weight::regular, kit::Design::monospaced));
}

void DataPane::applyTheme() {
    const Theme& theme = themed_.theme();
    kit::setTextColor(path_, theme.text2);
    kit::setTextColor(status_, theme.text);
    kit::setTextColor(keep_, theme.text);
    kit::setTextColor(every_, theme.text);
}
