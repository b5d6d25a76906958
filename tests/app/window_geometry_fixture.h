#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/app_state.h"
#include "app/main_window.h"
#include "support/app_fixture.h"

class BatchEditSheet;
class JobRunner;
class QDialog;
class QScreen;

// What the tests of the whole window's geometry share: letting the window settle, finding
// what it shows, and the window itself on the sample catalogue with real masters, on the
// screen a user of its size has.
namespace WindowGeometryParts {

// The laptop's screen of the test platform (1280 × 800, beside the desk's 1920 × 1080).
QScreen* laptopScreen();

// Lets the window finish what the last change started: the jobs it ran (a screen's plan or
// index) and what their results lay out, until a turn of the loop starts no new job.
void settle(JobRunner& jobs);

// Lays out what the last events changed without turning the event loop: nothing queued for
// later (a job's end) happens meanwhile.
void layOutNow();

// The first visible widget of type T inside `root` that `match` accepts.
template <class T>
T* shownWidget(QWidget& root, const std::function<bool(T*)>& match = {}) {
    for (T* widget : root.findChildren<T*>())
        if (widget->isVisible() && (!match || match(widget))) return widget;
    return nullptr;
}

void click(QWidget* widget, std::optional<QPoint> at = std::nullopt);

QString sizeText(QSize size);

// Where a window lies beyond the available area of the screen it should have opened on,
// frame included.
QStringList placeFaults(QWidget& window, QScreen* screen);

// A screen's subtitle or a tile's detail shortened with "…": they wrap instead.
QStringList shortenedWords(QWidget& window);

}  // namespace WindowGeometryParts

class WindowGeometry : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the window `size` on the screen of a user who has it: the laptop's own size fills
    // the laptop's screen; any other stands on the desk's.
    void place(QSize size);
    // Shows a section's first state, the first song selected, and says whether the window
    // kept its size.
    QStringList show(AppSection section, QSize window);
    // Shows a section's first state (the Library under the batch sheet when there is no
    // section) and returns what is wrong there: the window's faults, or the sheet's, and a
    // screen's subtitle shortened.
    QStringList faultsOf(std::optional<AppSection> section, QSize window);
    // Opens the batch sheet over four songs as the Library does; null when it did not open.
    QDialog* openBatchSheet();
    void closeBatchSheet();
    // Fills a genre for the catalogue in the open batch sheet and clicks "Preview Changes…",
    // as a user does; says why the preview did not show, or nothing.
    QString previewGenreChange(BatchEditSheet& sheet);
    int sidebarWidth() const;

    std::unique_ptr<MainWindow> window_;
};
