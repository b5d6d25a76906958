#include "ui/kit/form_fields.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "model/fmt.h"
#include "support/field_view.h"
#include "support/kit_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_parts.h"

namespace {

using FormFieldsTest = KitTest;

TEST_F(FormFieldsTest, CaptionIsUpperCase) {
    EXPECT_EQ(FieldLabel(QStringLiteral("Release date")).shownText(), QStringLiteral("RELEASE DATE"));
}

TEST_F(FormFieldsTest, StatusMarkAndSentence) {
    const QString sentence = QStringLiteral("ISRC must be 12 characters (CC-XXX-YY-NNNNN)");
    LabeledField field(QStringLiteral("ISRC"), new CadenzoTextField);
    field.show();
    const QSize plain = field.sizeHint();
    field.setStatus(CodeCheck::Result::empty());
    EXPECT_EQ(field.markHelp(), QString());
    EXPECT_FALSE(field.messageShown());
    EXPECT_EQ(field.sizeHint(), plain);  // none and empty look the same

    field.setStatus(CodeCheck::Result::invalid(sentence));
    EXPECT_EQ(field.markHelp(), sentence);
    EXPECT_TRUE(field.messageShown());
    EXPECT_EQ(field.messageText(), sentence);
    EXPECT_GT(field.sizeHint().height(), plain.height());

    field.setStatus(CodeCheck::Result::valid());
    EXPECT_EQ(field.markHelp(), QStringLiteral("Valid format"));
    EXPECT_FALSE(field.messageShown());
    EXPECT_EQ(field.sizeHint(), plain);
}

TEST_F(FormFieldsTest, TextFieldScalesItsFontButNotItsBorder) {
    ui().setZoom(1.2);
    CadenzoTextField field(QStringLiteral("Title"));
    EXPECT_NEAR(field.font().pointSizeF() * 96.0 / 72.0, 15.6, 1e-9);
    QSignalSpy edited(&field, &QLineEdit::textEdited);
    field.setValue(QStringLiteral("From the store"));
    EXPECT_EQ(edited.count(), 0);
    field.show();
    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(edited.count(), 2);
}

TEST_F(FormFieldsTest, PickerListsTheCurrentValueFirst) {
    const QStringList ab = {QStringLiteral("A"), QStringLiteral("B")};
    const struct {
        const char* current;
        QStringList entries;
    } cases[] = {
        {"C", {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}},
        {"a", {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("B")}},
        {"A", {QStringLiteral("A"), QStringLiteral("B")}},
        {"", {QString(), QStringLiteral("A"), QStringLiteral("B")}},
    };
    for (const auto& c : cases) {
        CadenzoPicker picker(QStringLiteral("Status"), ab, QString::fromLatin1(c.current));
        EXPECT_EQ(picker.entries(), c.entries) << c.current;
        EXPECT_EQ(picker.combo()->count(), c.entries.size());
        EXPECT_EQ(picker.combo()->currentText(), QString::fromLatin1(c.current));
    }
    CadenzoPicker picker(QStringLiteral("Status"), ab, QStringLiteral("C"));
    QSignalSpy edited(&picker, &CadenzoPicker::selectionEdited);
    emit picker.combo()->activated(2);
    EXPECT_EQ(picker.selection(), QStringLiteral("B"));
    EXPECT_EQ(edited.at(0).at(0).toString(), QStringLiteral("B"));
    EXPECT_EQ(picker.entries(), ab);
}

TEST_F(FormFieldsTest, OptionalDateSetAndClear) {
    OptionalDateField field(QStringLiteral("Released"));
    field.show();
    QSignalSpy edited(&field, &OptionalDateField::dateEdited);
    EXPECT_TRUE(field.setDateButton()->isVisible());
    EXPECT_FALSE(field.picker()->isVisible());
    const Date before = Date::now();
    field.setDateButton()->click();
    ASSERT_TRUE(field.date());
    EXPECT_GE(field.date()->secondsSince1970, before.secondsSince1970);
    EXPECT_TRUE(field.picker()->isVisible());
    EXPECT_TRUE(field.clearButton()->isVisible());
    EXPECT_FALSE(field.setDateButton()->isVisible());
    // A day picked keeps the stored time of day.
    const QDateTime stored = field.date()->toQDateTime();
    field.picker()->setDate(QDate(2024, 2, 29));
    ASSERT_TRUE(field.date());
    EXPECT_EQ(field.date()->toQDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(field.date()->toQDateTime().time().hour(), stored.time().hour());
    field.clearButton()->click();
    EXPECT_FALSE(field.date());
    EXPECT_TRUE(field.setDateButton()->isVisible());
    EXPECT_EQ(edited.count(), 3);
    EXPECT_EQ(field.clearButton()->toolTip(), QStringLiteral("Clear date"));
}

// The picker shows a date as every list and sheet does, with the whole year.
TEST_F(FormFieldsTest, ADatePickerShowsTheDateAsEveryOtherDateIsShown) {
    const Date day = Date::fromQDateTime(QDate(2026, 12, 13).startOfDay());
    OptionalDateField field(QStringLiteral("Released"), day);
    field.show();
    EXPECT_EQ(field.picker()->text(), Fmt::date(day));
    EXPECT_TRUE(field.picker()->text().contains(QStringLiteral("2026")));
    // Room in the text box for the widest month.
    const QLineEdit* text = field.picker()->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    for (int month = 1; month <= 12; ++month) {
        field.picker()->setDate(QDate(2028, month, 28));
        EXPECT_GE(text->contentsRect().width(), text->fontMetrics().horizontalAdvance(text->text())) << month;
    }
}

}  // namespace

namespace {

// Dated fields share a row while their pickers fit their shares and wrap onto more lines,
// never cutting a picker or its clear button, when the row is narrow or the zoom large.
TEST_F(FormFieldsTest, DateFieldsInARowWrapRatherThanCutThePicker) {
    const Date day = Date::fromQDateTime(QDate(2026, 12, 13).startOfDay());
    struct Case {
        double zoom;
        int width;
        int lines;
    };
    for (const Case c : {Case{1, 900, 1}, Case{1, 340, 2}, Case{2, 1200, 1}, Case{2, 700, 2}, Case{2, 320, 3}}) {
        ui().setZoom(c.zoom);
        QList<OptionalDateField*> fields;
        for (const char* label : {"Created", "Recorded", "Mixed"})
            fields << new OptionalDateField(QString::fromLatin1(label), day);
        FormRow row({fields.begin(), fields.end()});
        row.resize(c.width, row.heightForWidth(c.width));
        row.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const std::string where = std::to_string(c.zoom) + " " + std::to_string(c.width);
        QList<int> tops;
        for (OptionalDateField* field : fields) {
            if (!tops.contains(field->y())) tops << field->y();
            EXPECT_TRUE(row.rect().contains(field->geometry())) << where;
            for (QWidget* part : {static_cast<QWidget*>(field->picker()), static_cast<QWidget*>(field->clearButton())})
                EXPECT_TRUE(field->rect().contains(QRect(part->mapTo(field, QPoint()), part->size()))) << where;
            EXPECT_LT(field->picker()->geometry().right(), field->clearButton()->geometry().left()) << where;
        }
        EXPECT_EQ(tops.size(), c.lines) << where;
    }
}

}  // namespace

namespace {

// A value the program puts in a field too narrow for it (at zoom 2: "yn Marr" for "Evelyn
// Marr") shows its beginning, not its end; a field the user is in keeps the user's cursor
// when the program writes another value into it; the same value changes nothing.
TEST_F(FormFieldsTest, AFieldShowsTheBeginningOfWhatTheProgramPutsThereAndKeepsTheUsersCursor) {
    ui().setZoom(2.0);
    const QString name = QStringLiteral("Evelyn Marr Distribution and Publishing");
    QWidget window;
    auto* other = new CadenzoTextField(QString(), &window);
    auto* field = new CadenzoTextField(QStringLiteral("Label"), &window);
    field->setGeometry(0, 0, 160, field->sizeHint().height());
    other->setGeometry(0, 100, 160, other->sizeHint().height());
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    field->setValue(name);
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(testsupport::firstShownCharacter(*field), 0);
    // The user clicks into the field and moves three characters in.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Home);
    for (int i = 0; i < 3; ++i) QTest::keyClick(field, Qt::Key_Right);
    field->setValue(name + QStringLiteral(" Ltd"));
    EXPECT_EQ(field->text(), name + QStringLiteral(" Ltd"));
    EXPECT_EQ(field->cursorPosition(), 3);
    field->setValue(QStringLiteral("Ev"));
    EXPECT_EQ(field->cursorPosition(), 2);  // where the shorter text ends
    QTest::keyClick(field, Qt::Key_Left);
    field->setValue(QStringLiteral("Ev"));
    EXPECT_EQ(field->cursorPosition(), 1);
    // Once the user has left it, the next value shows from its beginning again.
    other->setFocus();
    field->setValue(name);
    EXPECT_EQ(testsupport::firstShownCharacter(*field), 0);
}

}  // namespace
