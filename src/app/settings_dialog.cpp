/*
 * Builds the settings window: a row of three capsule tab buttons, a thin accent divider under it,
 * and a scroll area whose page holds the pane of the current tab. Each call to setTab() builds a
 * new page with a new pane and deletes the old page, so a pane's widgets exist only while its tab
 * is shown. Zoom and theme changes reach applyMetrics() through the Themed helper, which re-insets
 * the current page and refits the window's size. Escape reaches keyPressEvent() only when no child
 * control has consumed it, and then closes the window.
 */
#include "app/settings_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_shell.h"
#include "app/appearance_pane.h"
#include "app/catalog_pane.h"
#include "app/data_pane.h"
#include "app/settings_parts.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_keeper.h"
#include "ui/kit/sheet_size.h"

namespace {

// The line under the tabs, in the accent colour at 0.3.
class Divider : public QWidget {
public:
    // The height is fixed at one pixel; the colour is read from the theme on every paint rather
    // than stored.
    explicit Divider(QWidget* parent) : QWidget(parent), themed_(this) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor line = themed_.theme().accent;
        line.setAlphaF(0.3);
        p.fillRect(rect(), line);
    }

private:
    kit::Themed themed_;
};

}  // namespace

SettingsDialog::SettingsDialog(AppShell& app, QScreen* screen, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), themed_(this, [this] { applyMetrics(); }) {
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("settings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BackgroundWidget(this);
    outer->addWidget(background);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    tabRow_ = new QWidget(background);
    auto* row = new QHBoxLayout(tabRow_);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(6);
    row->addStretch(1);
    // Each entry pairs a tab's title with the name of its icon symbol. The loop below runs to 3,
    // which matches these three entries, and each button's lambda captures its index as the tab
    // number it passes to setTab().
    const std::pair<const char*, const char*> tabs[] = {
        {"Appearance", "paintpalette"}, {"Catalog", "music.note.house"}, {"Backups & Data", "externaldrive"}};
    for (int i = 0; i < 3; ++i) {
        auto* button =
            new SettingsTabButton(QString::fromUtf8(tabs[i].first), QString::fromLatin1(tabs[i].second), tabRow_);
        connect(button, &QAbstractButton::clicked, this, [this, i] { setTab(i); });
        row->addWidget(button);
        tabs_.append(button);
    }
    row->addStretch(1);
    column->addWidget(tabRow_);
    column->addWidget(new Divider(background));

    scroll_ = new QScrollArea(background);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the page's width does not change when a pane grows taller than
    // the viewport.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Both the viewport and the scroll area stay unfilled, so the BackgroundWidget behind them
    // shows through the page.
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    // tab_ starts at -1, so this first call is not skipped by setTab()'s early return and it
    // builds the Appearance page.
    setTab(0);
    // The screen is set before the size is fitted and the window is centred, which both happen
    // below.
    if (screen) setScreen(screen);
    applyMetrics();
    SheetSize::centreOn(*this, screen);
    ScreenKeeper::keep(*this);
}

// The scroll area's widget is the page; the first QWidget child of the page is the pane, because
// the inset layout is not a widget. Returns nullptr while there is no page.
QWidget* SettingsDialog::pane() const { return scroll_->widget() ? scroll_->widget()->findChild<QWidget*>() : nullptr; }

void SettingsDialog::setTab(int tab) {
    if (tab == tab_) return;
    tab_ = tab;
    // Tab 0 selects button 0, tab 1 selects button 1, and any other value selects button 2, which
    // matches the final else below that builds a DataPane for every tab other than 0 or 1.
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == (tab == 0 || tab == 1 ? tab : 2));
    // A page with the pane inset by 20 on every edge; only the shown pane exists.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* inset = new QVBoxLayout(page);
    // The 20 inset is scaled through the theme's pad(); applyMetrics() resets the same margins
    // when the zoom changes.
    inset->setContentsMargins(themed_.ui().pad(20));
    QWidget* content = nullptr;
    if (tab == 0)
        content = new AppearancePane(app_.ui(), page);
    else if (tab == 1)
        content = new CatalogPane(page);
    else
        content = new DataPane(app_, page);
    inset->addWidget(content);
    // takeWidget() hands the old page back, and deleting it also deletes the old pane. On the
    // first call there is no page yet, so the delete is given a null pointer and does nothing.
    delete scroll_->takeWidget();
    scroll_->setWidget(page);
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    // A key reaches the window only when the focused control left it: a list or menu that
    // is open takes its Escape first.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    // Keys other than Cancel go to the base handler, which ignores them, so they travel on to the
    // parent.
    QWidget::keyPressEvent(event);
}

void SettingsDialog::applyMetrics() {
    // The guard covers a call made before any page exists; otherwise the page's layout is the
    // inset layout that setTab() created.
    if (QWidget* page = scroll_->widget()) page->layout()->setContentsMargins(themed_.ui().pad(20));
    // The 640 × 560 request is scaled by the zoom through zi() and then limited by
    // SheetSize::fit() before it becomes the fixed size.
    setFixedSize(SheetSize::fit(QSize(themed_.zi(640), themed_.zi(560)), this));
}
