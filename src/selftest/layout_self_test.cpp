/*
 * Builds an app shell over a scratch data folder with silent services and a silent audio output,
 * opens the main window at 1520×900, and runs layout checks against it. run fails early unless the
 * store opened inside that folder, then lets the caller register interface parts before onWindow
 * seeds sample data into an empty catalogue. onWindow records the size to keep, then checks the
 * registration screen's fitting height, the sidebar and window size across zooms and sections, the
 * stability of batch ids and speed. KeptState restores zoom, theme and section when onWindow
 * returns, after the window is destroyed.
 */
#include "selftest/layout_self_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLayoutItem>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/silent_services.h"
#include "app/main_window.h"
#include "platform/error.h"
#include "registration/registration_planner.h"
#include "selftest/busy_time.h"
#include "selftest/picture_file.h"
#include "selftest/scratch_folder.h"
#include "store/catalog_store.h"
#include "store/sample_data.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/sheet_size.h"
#include "ui/kit/ui_state.h"

namespace LayoutSelfTest {

namespace {

// The detail for checks whose screen this shell cannot make.
const QString absent = QStringLiteral("not part of this build");
constexpr int windowWidth = 1520, windowHeight = 900;
// The sections visited at each zoom, in this order.
constexpr AppSection matrixSections[] = {AppSection::library, AppSection::registration, AppSection::tools,
                                         AppSection::health};

// Truncates: 1.5 gives "150".
QString percent(double zoom) { return QString::number(int(zoom * 100)); }
QString whole(double value) { return QString::number(qint64(value)); }
// The window's own size, without the frame the platform draws around it.
QString windowSize(const QWidget& window) { return whole(window.width()) + QChar(0x00D7) + whole(window.height()); }

// The interface state the run changes, put back when it ends.
class KeptState {
public:
    // Records zoom, theme and section at construction; the destructor sets them back in that
    // order.
    explicit KeptState(AppShell& app)
        : app_(app), zoom_(app.ui().zoom()), theme_(app.ui().themeID()), section_(app.state().section()) {}
    ~KeptState() {
        app_.ui().setZoom(zoom_);
        app_.ui().setThemeID(theme_);
        app_.state().setSection(section_);
    }
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

private:
    AppShell& app_;
    double zoom_;
    QString theme_;
    AppSection section_;
};

// Each zoom makes a fresh registration screen with no parent, deleted before the next zoom; a
// shell without the screen fails both zooms with `absent`.
void registrationHeights(const SelfTestCheck& check, AppShell& app) {
    for (const double zoom : {1.0, 2.0}) {
        if (!app.screens().has(AppSection::registration)) {
            check(registrationHeightLabel(zoom), false, absent);
            continue;
        }
        app.ui().setZoom(zoom);
        const std::unique_ptr<QWidget> screen(app.screens().make(app, AppSection::registration, nullptr));
        registrationHeight(check, *screen, zoom);
    }
}

// The size the window must keep: the design's, which the self-test's own screen holds with
// the window's frame; on a smaller screen (another platform asked for), the size it opened
// at there.
QSize sizeToKeep(const QWidget& window) {
    // When the screen's available area, less the window frame, holds 1520×900, that is kept;
    // otherwise the size the window actually opened at.
    const QSize design(windowWidth, windowHeight);
    const QScreen* screen = window.screen();
    if (!screen) return design;
    const QSize room = screen->availableGeometry().size().shrunkBy(SheetSize::frameOf(window));
    return room.width() >= design.width() && room.height() >= design.height() ? design : window.size();
}

void sectionMatrix(const SelfTestCheck& check, AppShell& app, MainWindow& window, const QSize& kept,
                   const QString& pictures) {
    // Three zooms times four sections give twelve states; each gets a sidebar check, and the
    // registration section also a size check.
    for (const double zoom : {1.0, 1.5, 2.0}) {
        app.ui().setZoom(zoom);
        for (const AppSection section : matrixSections) {
            app.state().setSection(section);
            // The longer pump lets the section switch finish its queued work; settle forces layout
            // and painting, and the short pump lets what they queued run.
            BusyTime::pump(0.6);
            settle(window);
            BusyTime::pump(0.2);
            const QString title = appSectionTitle(section);
            const bool built = app.screens().has(section);
            const int sidebar = sidebarWidth(&window);
            const QString sidebarLabel =
                title + QStringLiteral(" at ") + percent(zoom) + QStringLiteral("%: sidebar stays visible");
            // A sidebar wider than 150 counts as visible; sidebarWidth's 0 for a hidden pane and
            // -1 for no splitter both fail.
            if (built)
                check(sidebarLabel, sidebar > 150,
                      QStringLiteral("sidebar width ") + whole(sidebar) + QStringLiteral(", window ") +
                          windowSize(window));
            else
                check(sidebarLabel, false, absent);
            if (section == AppSection::registration) {
                const QString sizeLabel =
                    QStringLiteral("Copyright Prep at ") + percent(zoom) + QStringLiteral("%: window keeps its size");
                if (built)
                    check(sizeLabel,
                          std::abs(window.width() - kept.width()) < 2 && std::abs(window.height() - kept.height()) < 2,
                          windowSize(window));
                else
                    check(sizeLabel, false, absent);
            }
            if (!pictures.isEmpty()) {
                const QString name = title + QLatin1Char(' ') + percent(zoom) + QStringLiteral(".png");
                // A failed save reports its own failed check and the matrix goes on.
                try {
                    PictureFile::save(window.grab().toImage(), pictures + QLatin1Char('/') + name, "PNG");
                } catch (const std::exception& error) {
                    check(QStringLiteral("Picture “") + name + QStringLiteral("” saved"), false, errorText(error));
                }
            }
        }
    }
}

void batchIds(const SelfTestCheck& check, const CatalogStore& store) {
    const RegSettings settings;
    // Plans twice from the same input; the ids must match in order, all be distinct, and not be
    // empty, so a plan with no batches fails.
    const RegPlan first = RegistrationPlanner::plan(store.songs().toVector(), store, settings);
    const RegPlan second = RegistrationPlanner::plan(store.songs().toVector(), store, settings);
    QStringList firstIds, secondIds;
    for (const RegBatch& batch : first.batches) firstIds << batch.id();
    for (const RegBatch& batch : second.batches) secondIds << batch.id();
    const bool distinct = QSet<QString>(firstIds.begin(), firstIds.end()).size() == firstIds.size();
    check(QStringLiteral("Copyright Prep batch IDs are stable"),
          !firstIds.isEmpty() && firstIds == secondIds && distinct,
          QString::number(firstIds.size()) + QStringLiteral(" batches"));
}

void onWindow(const SelfTestCheck& check, const CheckReport::Sink& print, AppShell& app) {
    CatalogStore& store = app.store();
    // Sample data goes only into an empty catalogue; a failed insert is ignored.
    if (store.songs().empty()) {
        try {
            store.bundles().insert(SampleData::build());
        } catch (const std::exception&) {
            // The checks below show what is missing.
        }
    }
    store.reloadAll();
    const KeptState kept(app);

    check(
        QStringLiteral("Copyright Prep is a main-window section"),
        std::find(kAllAppSections.begin(), kAllAppSections.end(), AppSection::registration) != kAllAppSections.end() &&
            MainWindow::embeddedSections().contains(AppSection::registration),
        {});

    // Declared after KeptState, so the window is destroyed before the interface state is restored.
    MainWindow window(app);
    window.resize(windowWidth, windowHeight);
    window.show();
    // What the window system does with a shown window (its frame, a fit to the screen) is done.
    BusyTime::pump(0.2);
    // Measured only after the pump, once the window system has placed the shown window.
    const QSize keptSize = sizeToKeep(window);

    QString pictures = qEnvironmentVariable("CADENZO_LAYOUT_PNG");
    if (!pictures.isEmpty()) QDir().mkpath(pictures);

    // The registration heights are measured on screens outside the window, before the section
    // matrix changes the window's zoom.
    registrationHeights(check, app);
    sectionMatrix(check, app, window, keptSize, pictures);
    batchIds(check, store);
    speed(check, print, app, window);
    window.close();
}

}  // namespace

// Depth first: the root comes before its children, and each direct child's subtree follows in
// child order.
QList<QSplitter*> splitters(QWidget* root) {
    QList<QSplitter*> found;
    if (auto* splitter = qobject_cast<QSplitter*>(root)) found << splitter;
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) found << splitters(child);
    return found;
}

// Only the first horizontal splitter with at least two widgets decides: its first pane's width, or
// 0 when that pane is hidden or collapsed to size 0. Returns -1 when no such splitter exists.
int sidebarWidth(QWidget* root) {
    for (QSplitter* splitter : splitters(root)) {
        if (splitter->orientation() != Qt::Horizontal || splitter->count() < 2) continue;
        QWidget* pane = splitter->widget(0);
        return pane->isHidden() || splitter->sizes().value(0) == 0 ? 0 : pane->width();
    }
    return -1;
}

// Sends the layout requests posted to any object, then paints the window at once instead of
// waiting for the loop.
void settle(QWidget& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
}

int fittingHeight(QWidget& screen, int width) {
    screen.ensurePolished();
    // The screen as the main window's layout holds it. The layout item honours a minimum or
    // fixed height set on the screen, its minimum size hint unless its size policy ignores
    // it (or its preferred height when it may not shrink), and its height for the width. A
    // screen not yet placed in a window counts as one: an item of a window is empty.
    struct Held final : QWidgetItem {
        using QWidgetItem::QWidgetItem;
        bool isEmpty() const override { return false; }
    } item(&screen);
    // Uses the height for the given width when the item has one, otherwise its minimum height.
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.minimumSize().height();
}

QString registrationHeightLabel(double zoom) {
    return QStringLiteral("Copyright Prep at ") + percent(zoom) +
           QStringLiteral("%: no fixed height that can push the window chrome away");
}

void registrationHeight(const SelfTestCheck& check, QWidget& screen, double zoom) {
    // Measured at a width of 900; any fitting height of 60 or more fails.
    const int height = fittingHeight(screen, 900);
    check(registrationHeightLabel(zoom), height < 60,
          QStringLiteral("minimum height ") + whole(height) + QStringLiteral(" pt"));
}

void run(const SelfTestCheck& check, const CheckReport::Sink& print, const QString& folder,
         const RegisterInterface& registerInterface) {
    // The folder exists before the shell opens its store there.
    QDir().mkpath(folder);
    FakeClock clock;  // nothing plays: the preview has a silent output
    AppShell::Options options;
    options.services = std::make_unique<SilentServices>();
    options.dataFolder = folder;
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
    AppShell app(std::move(options));

    QString opened;
    try {
        opened = app.store().folder();
    } catch (const std::exception& error) {
        opened = errorText(error);
    }
    // `opened` holds the store's folder or the error text; the run stops unless a store opened
    // inside `folder`, so no check writes to a catalogue outside it.
    if (!app.hasStore() || !isInsideFolder(opened, folder)) {
        check(QStringLiteral("layout test uses a temporary catalog"), false, opened);
        return;
    }
    // An empty callback is skipped; when set, it runs before any window is made.
    if (registerInterface) registerInterface(app);
    onWindow(check, print, app);
}

}  // namespace LayoutSelfTest
