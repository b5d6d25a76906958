// The sheet stays whole at zoom 1 and 2 in a 1520 × 900 and a 1280 × 800 window: on every
// page, each control lies inside the sheet or inside a scroll area that can reach it, no text
// is cut off (it fits, wraps or ends in "…"), lists keep room for two rows, and the filter
// pickers' pop-up entries are as tall as their text.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>

#include "app/core/job_runner.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_page.h"
#include "ui/batch/eliding_combo.h"
#include "ui/batch/field_editor.h"
#include "ui/batch/preset_bar.h"
#include "ui/batch/scope_panel.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/sheet_size.h"
#include "ui/kit/ui_state.h"

namespace batchui {
namespace {

QString describe(const QWidget* w) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() + " “" + text + "”";
}

// The scroll area whose scrolled content `w` is, if any.
const QScrollArea* scrolledBy(const QWidget* w) {
    const QWidget* viewport = w->parentWidget();
    const auto* area = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == w ? area : nullptr;
}

// Whether `w` belongs to a scroll area's own machinery (viewport, scroll bars) or lies inside
// a list or text view: those are not controls laid out by the sheet.
bool insideMachinery(const QWidget* w, const QWidget* root) {
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p)) return true;
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            const auto* scroll = qobject_cast<const QScrollArea*>(area);
            const QWidget* content = scroll ? scroll->widget() : nullptr;
            if (!content || !(content == w || content->isAncestorOf(w))) return true;
        }
    }
    return false;
}

// Every link from `w` up to the sheet keeps the child inside its parent, except the content of
// a scroll area, which only has to be reachable by scrolling.
std::optional<QString> outOfReach(const QWidget* w, const QWidget* root) {
    for (const QWidget* c = w; c != root; c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (const QScrollArea* area = scrolledBy(c)) {
            // A scroll bar that is switched off scrolls nothing for the user.
            const auto reach = [](Qt::ScrollBarPolicy policy, const QScrollBar* bar) {
                return policy == Qt::ScrollBarAlwaysOff ? 0 : bar->maximum();
            };
            const QWidget* viewport = area->viewport();
            if (c->width() >
                viewport->width() + reach(area->horizontalScrollBarPolicy(), area->horizontalScrollBar()) + 1)
                return QStringLiteral("wider than its scroll area reaches");
            if (c->height() >
                viewport->height() + reach(area->verticalScrollBarPolicy(), area->verticalScrollBar()) + 1)
                return QStringLiteral("taller than its scroll area reaches");
            continue;
        }
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(c->geometry()))
            return QStringLiteral("outside ") + QString::fromLatin1(parent->metaObject()->className());
    }
    return std::nullopt;
}

std::optional<QString> textCut(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return std::nullopt;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            if (room.height() + 1 < label->heightForWidth(label->width()))
                return QStringLiteral("wrapped text taller than the label");
            return std::nullopt;
        }
        if (room.height() + 1 < label->fontMetrics().height()) return QStringLiteral("lower than its text");
        if (room.width() + 1 < label->fontMetrics().horizontalAdvance(label->text()) &&
            !label->text().endsWith(QStringLiteral("…")))
            return QStringLiteral("text wider than the label and not cut with …");
        return std::nullopt;
    }
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)) {
        const QSize least = w->minimumSizeHint();
        if (w->width() + 1 < least.width() || w->height() + 1 < least.height())
            return QStringLiteral("smaller than its content");
        return std::nullopt;
    }
    // Painted one-line captions and headings: their size hint is their text's.
    if (qobject_cast<const FieldLabel*>(w) || qobject_cast<const GroupTitle*>(w)) {
        if (w->width() + 1 < w->sizeHint().width() || w->height() + 1 < w->sizeHint().height())
            return QStringLiteral("smaller than its text");
        return std::nullopt;
    }
    if (const auto* combo = qobject_cast<const ElidingCombo*>(w)) {
        if (combo->height() + 1 < combo->minimumSizeHint().height()) return QStringLiteral("lower than its text");
        const QString shown = combo->shownText();
        if (shown != combo->currentText() && !shown.endsWith(QStringLiteral("…")))
            return QStringLiteral("entry cut without …");
        return std::nullopt;
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        const int rows = view->model() ? view->model()->rowCount() : 0;
        if (rows >= 2 &&
            view->viewport()->height() + 1 < 2 * std::min(view->sizeHintForRow(0), view->sizeHintForRow(1)))
            return QStringLiteral("shorter than two rows");
    }
    return std::nullopt;
}

QStringList faults(QWidget* root) {
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || insideMachinery(w, root)) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<FieldLabel*>(w) ||
                             qobject_cast<GroupTitle*>(w);
        if (!control) continue;
        if (const auto reach = outOfReach(w, root)) out << describe(w) + ": " + *reach;
        if (const auto cut = textCut(w)) out << describe(w) + ": " + *cut;
    }
    return out;
}

// The entries of a picker's pop-up list, each as tall as its text.
QStringList popupFaults(QComboBox* combo) {
    QStringList out;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    for (int row = 0; row < combo->count(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        const int height = view->visualRect(index).height();
        if (height + 1 < view->fontMetrics().height())
            out << QStringLiteral("pop-up entry “%1” of %2 px for %3 px of text")
                       .arg(combo->itemText(row))
                       .arg(height)
                       .arg(view->fontMetrics().height());
    }
    combo->hidePopup();
    return out;
}

TEST(SheetSize, CappedTo94PercentOfTheScreenOrOfALaptopScreenWithoutOne) {
    EXPECT_EQ(SheetSize::fit(QSize(1500, 720), QSize(1280, 800)), QSize(1203, 720));
    EXPECT_EQ(SheetSize::fit(QSize(500, 2000), SheetSize::noScreen), QSize(500, 846));
    EXPECT_EQ(SheetSize::fit(QSize(2000, 500), SheetSize::noScreen), QSize(1353, 500));
}

struct Case {
    double zoom;
    QSize window;
};

class SheetGeometryTest : public SheetTest, public ::testing::WithParamInterface<Case> {
protected:
    // Lays the sheet out and reports what is out of reach or cut, per page.
    void expectWhole(const char* page) {
        QApplication::processEvents();
        const QStringList found = faults(sheet);
        EXPECT_TRUE(found.isEmpty()) << page << " at zoom " << GetParam().zoom << " in " << GetParam().window.width()
                                     << "×" << GetParam().window.height() << ":\n"
                                     << found.join('\n').toStdString();
    }
};

TEST_P(SheetGeometryTest, EveryPageIsWholeAndReachable) {
    const Case c = GetParam();
    app().ui().setZoom(c.zoom);
    QSet<QString> handed;
    for (int i = 0; i < 3; ++i)
        handed << addSong(QStringLiteral("A song with a title long enough to be cut in the list %1").arg(i),
                          QStringLiteral("/missing/master-%1.wav").arg(i))
                      .id;
    std::optional<Release> release = store().newRelease();
    ASSERT_TRUE(release);
    release->title = QStringLiteral("A release whose title is far too long for the picker to show whole");
    store().save(*release);

    BatchPreset preset;
    preset.name = QStringLiteral("A saved preset with a name longer than the menu");
    preset.values["genre"] = QStringLiteral("Synthwave");
    preset.custom[QStringLiteral("DISTRIBUTOR_CATALOGUE_REFERENCE_NUMBER")] = QStringLiteral("{isrc}");
    preset.toCatalog = true;
    preset.toFiles = true;
    ASSERT_TRUE(BatchPresets::save({preset}));

    BatchEditSheet& s = open(handed, c.window);
    ASSERT_LE(s.width(), c.window.width());
    ASSERT_LE(s.height(), c.window.height());
    expectWhole("edit");

    // A refused custom tag name shows why under the add row.
    FieldEditor* fields = s.editPage()->fieldEditor();
    fields->newCustomName()->setText(QStringLiteral("TITLE"));
    fields->addFieldButton()->click();
    ASSERT_TRUE(fields->customNameNote()->isVisibleTo(&s));
    expectWhole("edit, a refused name");

    s.session().setScope(BatchScope::Kind::filter);
    ScopePanel* panel = s.editPage()->scopePanel();
    panel->releasePicker()->setCurrentIndex(1);
    expectWhole("edit, filters");
    for (QComboBox* picker : {panel->yearPicker(), panel->releasePicker(), panel->formatPicker(), panel->genrePicker()})
        EXPECT_TRUE(popupFaults(picker).isEmpty()) << popupFaults(picker).join('\n').toStdString();
    s.session().setScope(BatchScope::Kind::selection);

    preview();
    expectWhole("preview");
    s.primaryButton()->click();
    settle();
    expectWhole("result");
    s.historyButton()->click();
    expectWhole("history");
}

// The preset bar's controls that share a line stand on its middle: the menu, the name field
// and the Save and Delete buttons are of different heights, and at the line's top the Save
// button (its glow's room around it) stood lower than the field beside it.
TEST_P(SheetGeometryTest, ThePresetBarsControlsOnALineShareItsMiddle) {
    const Case c = GetParam();
    app().ui().setZoom(c.zoom);
    BatchPreset preset;
    preset.name = QStringLiteral("My 2025 songs");
    ASSERT_TRUE(BatchPresets::save({preset}));
    BatchEditSheet& s = open({}, c.window);
    s.session().setPreset(preset);
    QApplication::processEvents();
    PresetBar* bar = s.editPage()->fieldEditor()->presetBar();
    const QList<QWidget*> controls = {bar->menuButton(), bar->nameField(), bar->saveButton(), bar->deleteButton()};
    ASSERT_TRUE(bar->deleteButton()->isVisible());
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* one = controls[i];
            QWidget* other = controls[j];
            const QRect a = one->geometry(), b = other->geometry();
            if (a.top() > b.bottom() || b.top() > a.bottom()) continue;  // on different lines
            EXPECT_LE(std::abs(a.center().y() - b.center().y()), 1)
                << describe(one).toStdString() << " and " << describe(other).toStdString() << " at zoom " << c.zoom
                << " in " << c.window.width() << "×" << c.window.height() << ": middles at " << a.center().y()
                << " and " << b.center().y();
        }
}

INSTANTIATE_TEST_SUITE_P(ZoomAndWindow, SheetGeometryTest,
                         ::testing::Values(Case{1, QSize(1520, 900)}, Case{1, QSize(1280, 800)},
                                           Case{2, QSize(1520, 900)}, Case{2, QSize(1280, 800)}));

}  // namespace
}  // namespace batchui
