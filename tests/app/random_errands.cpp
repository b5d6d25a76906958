// RandomActor's errands: flows a user takes up now and then, whose last steps are reached
// only by pressing the right controls in turn (a batch edit previewed, applied and undone;
// Copyright Prep's folder exported; a sheet imported or a folder scanned through the menus). On an errand the actor
// still picks among the controls it can reach: when the control of a later step is among them, mostly that one,
// scrolled into view as a user scrolls to it; else what it does anyway.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <optional>
#include <vector>

#include "action_log.h"
#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/main_window.h"
#include "layout_faults.h"
#include "random_actor.h"

namespace {

struct Step {
    // The button's text, or its first words ("Apply" for "Apply 12 Changes"); with
    // `throughMenus`, an item's path through the main window's menu bar ("File/Back Up Now");
    // none for a field of the sheet in front, typed into.
    const char* text;
    // The work this starts runs on while the next action goes in (to stop it, say), and the
    // errand does not go back before it.
    bool leavesWorkRunning = false;
    bool throughMenus = false;
};

Step menuItem(const char* path) { return {path, false, true}; }

struct Errand {
    const char* name;
    std::optional<AppSection> section;  // where a user goes for it; none: it is at hand everywhere
    std::vector<Step> steps;
};

const std::vector<Errand>& errands() {
    static const std::vector<Errand> all = {
        {"apply a batch edit, then undo it",
         AppSection::library,
         {{"Batch Edit"}, {nullptr}, {"Preview Changes…"}, {"Apply"}, {"Undo This Batch"}}},
        {"undo an earlier batch", AppSection::library, {{"Batch Edit"}, {"History & Undo"}, {"Undo"}}},
        {"export Copyright Prep's folder, and stop it if it is not done at once",
         AppSection::registration,
         {{"Export Deposit Files & Worksheets…", true}, {"Stop"}}},
        {"save Copyright Prep's title list", AppSection::registration, {{"Title List CSV…"}}},
        {"import a sheet of songs", std::nullopt, {menuItem("File/Import/Songs from CSV…")}},
        {"import a royalty statement", std::nullopt, {menuItem("File/Import/Royalty Statement CSV…")}},
        {"scan a folder of masters", std::nullopt, {menuItem("File/Import/Scan Audio Folder…")}},
        {"back up the catalogue", std::nullopt, {menuItem("File/Back Up Now")}},
    };
    return all;
}

// Whether all of `widget` shows in `top`, as a user wants to see what they press.
bool wholeInView(const QWidget& widget, const QWidget& top) {
    return RandomControls::canReach(widget, top) && widget.visibleRegion().boundingRect() == widget.rect();
}

bool named(const QAbstractButton& button, const char* text) {
    const QString words = QString::fromUtf8(text);
    return button.text() == words || button.text().startsWith(words + u' ');
}

}  // namespace

void RandomActor::takeUpErrand() {
    errandsTaken_.resize(errands().size());
    // One at hand: one of the section the user is in, else one of the menus.
    const auto errandsIn = [](std::optional<AppSection> section) {
        std::vector<size_t> found;
        for (size_t i = 0; i < errands().size(); ++i)
            if (errands()[i].section == section) found.push_back(i);
        return found;
    };
    std::vector<size_t> atHand = errandsIn(app_.state().section());
    if (atHand.empty()) atHand = errandsIn(std::nullopt);
    std::vector<int> taken;
    for (const size_t i : atHand) taken.push_back(errandsTaken_[i]);
    errand_ = atHand[fewestOf(taken)];
    ++errandsTaken_[*errand_];
    errandStep_ = 0;
    errandFloor_ = 0;
    errandActions_ = 0;
    ActionLog::note(QStringLiteral("    … takes up an errand: ") + QString::fromUtf8(errands()[*errand_].name));
}

bool RandomActor::runErrand(QWidget& top) {
    if (!errand_ || qobject_cast<QMenu*>(&top)) return false;
    const Errand& errand = errands()[*errand_];
    // Given up before the next visit to the section least acted in, so that the sections keep
    // their even shares.
    if (++errandActions_ >= options_.sectionEvery) {
        ActionLog::note(QStringLiteral("    … gives up the errand: ") + QString::fromUtf8(errand.name));
        errand_.reset();
        return false;
    }
    // The next step when it is at hand; else a later one (a key went further), else the first
    // (the sheet was closed: the errand starts again).
    std::vector<size_t> order;
    for (size_t step = errandStep_; step < errand.steps.size(); ++step) order.push_back(step);
    if (errandFloor_ < errandStep_) order.push_back(errandFloor_);
    for (const size_t step : order) {
        QWidget* control = errandControl(top, step);
        if (!control) continue;
        // Now and then something else first.
        if (chance(0.2)) return false;
        errandStep_ = step + 1;
        if (errand.steps[step].leavesWorkRunning) {
            errandFloor_ = errandStep_;
            leaveWorkRunning_ = true;
        }
        if (errandStep_ == errand.steps.size()) errand_.reset();
        if (errand.steps[step].throughMenus)
            openMenu(*window_.menuBar(), QString::fromUtf8(errand.steps[step].text).split(u'/'));
        else if (!errand.steps[step].text)
            typeInto(*control);
        else
            pressButton(*control);
        return true;
    }
    if (&top == &window_ && errand.section && app_.state().section() != *errand.section) {
        switchTo(*errand.section);
        return true;
    }
    // The menu bar is the main window's.
    if (&top != &window_ && errandStep_ < errand.steps.size() && errand.steps[errandStep_].throughMenus) {
        backToMainWindow(top, QStringLiteral(", for its menus"));
        return true;
    }
    return false;
}

bool RandomActor::errandWaitsForPlans() const {
    return errand_ && errands()[*errand_].section == AppSection::registration;
}

QWidget* RandomActor::errandControl(QWidget& top, size_t step) {
    const Step& wanted = errands()[*errand_].steps[step];
    if (wanted.throughMenus) {
        // The menu bar, when the item is there to be picked.
        QMenuBar* bar = window_.menuBar();
        const QAction* item = menuItemAt(bar->actions(), QString::fromUtf8(wanted.text).split(u'/'));
        return &top == &window_ && RandomControls::canReach(*bar, top) && item && item->isVisible() && item->isEnabled()
                   ? bar
                   : nullptr;
    }
    if (!wanted.text) {
        if (&top == &window_) return nullptr;
        std::vector<QWidget*> fields;
        for (const RandomControl& control : RandomControls::of(top))
            if (control.kind == RandomControl::Kind::field) fields.push_back(control.widget);
        return fields.empty() ? nullptr : oneOf(fields);
    }
    // Scrolling may delete widgets (rows out of view go): each is looked at only while it lives.
    std::vector<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : top.findChildren<QAbstractButton*>()) buttons.emplace_back(button);
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (!button || button->window() != &top || !button->isVisible() || !button->isEnabled() ||
            !named(*button, wanted.text))
            continue;
        if (!wholeInView(*button, top)) bringIntoView(top, *button);
        if (button && RandomControls::canReach(*button, top)) return button;
    }
    return nullptr;
}

void RandomActor::bringIntoView(QWidget& top, QWidget& widget) {
    // As a user scrolls to what they look for: the wheel over the bar of the scroll area that
    // holds it, until it shows or the bar stops moving.
    QPointer<QAbstractScrollArea> area;
    for (QWidget* up = widget.parentWidget(); up && up != &top && !area; up = up->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(up);
    if (!area || !area->verticalScrollBar()->isVisible()) return;
    QPointer<QWidget> target = &widget;
    QPointer<QScrollBar> bar = area->verticalScrollBar();
    const QString why = QStringLiteral(", to bring ") + RandomControls::name(widget) + QStringLiteral(" into view");
    for (int turns = 0; turns < 40 && target && area && bar && !wholeInView(*target, top); ++turns) {
        const bool above = target->mapTo(area->viewport(), QPoint(0, 0)).y() < 0;
        const int before = bar->value();
        wheelAt(top, bar->mapTo(&top, bar->rect().center()), QPoint(0, above ? 360 : -360), why);
        if (!bar || bar->value() == before) return;
    }
}
