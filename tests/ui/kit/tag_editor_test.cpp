/*
 * Tests TagEditor first through its static rules, submitting and removing, which return a new list
 * with no widget. Then come the widget paths: the add button's menu of suggestions, typing and
 * Return, clicking a chip to remove its tag, and the reset key that clears half-typed input.
 * tagsEdited is counted to prove that edits which change nothing emit nothing. The widget tests
 * use KitTest for a fresh interface state.
 */
#include "ui/kit/tag_editor.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "support/kit_fixture.h"

namespace {

using TagEditorTest = KitTest;

// A plain TEST: the static rules need no widget or interface state.
TEST(TagEditorRules, SubmittingAndRemoving) {
    const struct {
        QStringList tags;
        QString typed;
        QStringList result;
    } submits[] = {
        {{}, QStringLiteral("  Pop  "), {QStringLiteral("Pop")}},
        {{QStringLiteral("Pop")}, QStringLiteral("Pop"), {QStringLiteral("Pop")}},
        {{QStringLiteral("Pop")}, QStringLiteral("pop"), {QStringLiteral("Pop"), QStringLiteral("pop")}},
        {{}, QStringLiteral("   "), {}},
        {{}, QString(), {}},
        {{}, QStringLiteral("\t\u00A0Lo-fi\u3000"), {QStringLiteral("Lo-fi")}},  // Unicode spaces and tabs
        {{QStringLiteral("b")},
         QStringLiteral("a"),
         {QStringLiteral("b"), QStringLiteral("a")}},  // appended, not sorted
    };
    // An exact duplicate is not added, but a case variant ("pop" beside "Pop") is.
    for (const auto& c : submits) EXPECT_EQ(TagEditor::submitting(c.tags, c.typed), c.result) << c.typed.toStdString();

    const QStringList sad = {QStringLiteral("Sad"), QStringLiteral("Happy"), QStringLiteral("Sad")};
    // Every exact match goes, both "Sad" entries; matching is case-sensitive, so "sad" removes
    // nothing.
    EXPECT_EQ(TagEditor::removing(sad, QStringLiteral("Sad")), QStringList{QStringLiteral("Happy")});
    EXPECT_EQ(TagEditor::removing(sad, QStringLiteral("sad")), sad);
}

TEST_F(TagEditorTest, MenuOffersSuggestionsNotYetTags) {
    // Suggestions already among the tags are left out, and the rest keep their given order.
    TagEditor editor({QStringLiteral("Sad")}, {QStringLiteral("Happy"), QStringLiteral("Sad"), QStringLiteral("Calm")});
    EXPECT_EQ(editor.menuEntries(), (QStringList{QStringLiteral("Happy"), QStringLiteral("Calm")}));
    QSignalSpy edited(&editor, &TagEditor::tagsEdited);
    QMenu* menu = editor.addButton()->menu();
    // The menu's actions are built when it is about to show, so the signal is emitted by hand
    // before they are counted.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    // Index 1 is "Calm", which is appended after the existing tag and announced once.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(editor.tags(), (QStringList{QStringLiteral("Sad"), QStringLiteral("Calm")}));
    ASSERT_EQ(edited.count(), 1);
    // Every suggestion taken: the menu button stays, empty.
    TagEditor full({QStringLiteral("A")}, {QStringLiteral("A")});
    EXPECT_TRUE(full.menuEntries().isEmpty());
    // With nothing left to suggest, the button is still shown.
    EXPECT_FALSE(full.addButton()->isHidden());
}

TEST_F(TagEditorTest, TypingReturnAndChipClicks) {
    TagEditor editor;
    editor.show();
    QSignalSpy edited(&editor, &TagEditor::tagsEdited);
    EXPECT_TRUE(editor.chips().isEmpty());
    QTest::keyClicks(editor.input(), QStringLiteral("  Pop  "));
    QTest::keyClick(editor.input(), Qt::Key_Return);
    EXPECT_EQ(editor.tags(), QStringList{QStringLiteral("Pop")});
    EXPECT_TRUE(editor.input()->text().isEmpty());
    QTest::keyClicks(editor.input(), QStringLiteral("Pop"));
    QTest::keyClick(editor.input(), Qt::Key_Return);
    // The duplicate "Pop" still empties the input, but the count below stays 1.
    EXPECT_TRUE(editor.input()->text().isEmpty());
    EXPECT_EQ(edited.count(), 1);  // the duplicate changed nothing

    ASSERT_EQ(editor.chips().size(), 1);
    EXPECT_EQ(editor.chips().at(0)->toolTip(), QStringLiteral("Remove Pop"));
    QTest::mouseClick(editor.chips().at(0), Qt::LeftButton);
    EXPECT_TRUE(editor.tags().isEmpty());
    EXPECT_EQ(edited.count(), 2);
    // The signal carries the new tag list, here empty after the chip's removal.
    EXPECT_TRUE(edited.last().at(0).toStringList().isEmpty());
}

TEST_F(TagEditorTest, ResetKeyDropsOnlyTheTypedText) {
    TagEditor editor({QStringLiteral("Keep")});
    editor.setResetKey(QStringLiteral("song-1"));
    editor.input()->setText(QStringLiteral("half typed"));
    // The same key again keeps the typed text; only a different key clears it, and the tags stay.
    editor.setResetKey(QStringLiteral("song-1"));
    EXPECT_EQ(editor.input()->text(), QStringLiteral("half typed"));
    editor.setResetKey(QStringLiteral("song-2"));
    EXPECT_TRUE(editor.input()->text().isEmpty());
    EXPECT_EQ(editor.tags(), QStringList{QStringLiteral("Keep")});
}

}  // namespace
