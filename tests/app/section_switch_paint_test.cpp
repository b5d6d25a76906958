// A section switch paints the new screen once. The screen it replaced is deleted a turn
// later, after the new one was painted; its deletion must not send the whole new screen
// through a second paint (on a catalogue of 100,000 songs a paint of the window is a good
// part of a switch).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThread>

#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "program_window_fixture.h"
#include "store/catalog_store.h"
#include "store/sample_data.h"
#include "ui/kit/display_views.h"

namespace {

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class SectionSwitchPaintTest : public ProgramWindowTest, public ::testing::WithParamInterface<size_t> {
protected:
    void beforeWindow() override { store().bundles().insert(SampleData::build()); }
    // The turns of the program's loop short of its deferred deletions (with no event loop
    // running, processEvents() leaves them waiting): until the jobs the switch started have
    // ended and what they changed is painted.
    void turnsUntilQuiet() {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QCoreApplication::processEvents();
            paintWhatIsDirty();
            if (app().jobs().jobs().empty() || waited.elapsed() > 10'000) break;
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
    }
    static void paintWhatIsDirty() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    void pressSection(size_t index) {
        window().activateWindow();
        QTest::keyClick(&window(), Qt::Key(Qt::Key_1 + int(index)), Qt::ControlModifier);
    }
    // The section's own title, on the screen's first row, far from anything that may still
    // repaint itself once shown (a table's columns settling).
    SectionTitle* titleOfScreen() {
        for (SectionTitle* title : window().findChildren<SectionTitle*>())
            if (title->isVisible()) return title;
        return nullptr;
    }
};

TEST_P(SectionSwitchPaintTest, TheOldScreensDeletionRepaintsNothingOfTheNewOne) {
    const size_t index = GetParam();
    app().state().setSection(index == 0 ? AppSection::royalties : AppSection::library);
    turnsUntilQuiet();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPointer<SectionTitle> oldScreensTitle = titleOfScreen();
    ASSERT_FALSE(oldScreensTitle.isNull());

    pressSection(index);
    ASSERT_EQ(app().state().section(), kAllAppSections[index]);
    // The loop's next turn: the new screen laid out and painted, the old one deleted after.
    paintWhatIsDirty();
    SectionTitle* title = titleOfScreen();
    ASSERT_NE(title, nullptr);
    ASSERT_FALSE(oldScreensTitle.isNull());
    PaintCounter counter(title);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(oldScreensTitle.isNull());
    paintWhatIsDirty();
    EXPECT_EQ(counter.paints, 0) << appSectionTitle(kAllAppSections[index]).toStdString();
    turnsUntilQuiet();
}

// Every section, from the Library (and the Library from Royalties).
INSTANTIATE_TEST_SUITE_P(Sections, SectionSwitchPaintTest, ::testing::Range<size_t>(0, kAllAppSections.size()));

}  // namespace
