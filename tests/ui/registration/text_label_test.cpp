// The screen's text labels keep the sizes they measured for every label at once (the
// screen is made afresh on each visit): whatever a label's text, font, margins or width
// limit, and however they change, it answers as a plain label in its place would.
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "ui/registration/prep_widgets.h"

namespace {

using prep::TextLabel;

// Both labels answer alike; `plain` went through the same changes as `label`.
void expectAlike(const TextLabel& label, const QLabel& plain, const char* when) {
    EXPECT_EQ(label.sizeHint(), plain.sizeHint()) << when;
    EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint()) << when;
    for (const int width : {60, 180, 420, 900})
        EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << when << " at " << width;
}

// A plain label set up as `label` is.
std::unique_ptr<QLabel> plainLike(const TextLabel& label) {
    auto plain = std::make_unique<QLabel>();
    plain->setTextFormat(Qt::PlainText);
    plain->setWordWrap(label.wordWrap());
    plain->setFont(label.font());
    plain->setText(label.text());
    return plain;
}

const QString kLong = QStringLiteral(
    "Copies of your masters, named the way the Copyright Office wants. Your masters are never changed, and every "
    "file that is not an accepted type is converted on the copy.");

struct Case {
    const char* name;
    QString text;
    TextLabel::Style style;
};

TEST(PrepTextLabelTest, AnswersAsAPlainLabelWhateverChanges) {
    const Case cases[] = {
        {"wrapping", kLong, {.size = 11}},
        {"one line", QStringLiteral("On or after Nov 11, 2026"), {.size = 11, .wrap = false}},
        {"bold and large", kLong, {.size = 15, .weight = kit::Weight::bold}},
        {"empty", QString(), {.size = 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLabel label(c.text, c.style);
        const std::unique_ptr<QLabel> plain = plainLike(label);
        expectAlike(label, *plain, "as made");
        // A second label with the same text answers from what the first measured.
        TextLabel twin(c.text, c.style);
        const std::unique_ptr<QLabel> plainTwin = plainLike(twin);
        expectAlike(twin, *plainTwin, "a twin");

        const QString longer = c.text + QStringLiteral(" And a few words more, to wrap once again.");
        label.showText(longer);
        plain->setText(longer);
        expectAlike(label, *plain, "new text");
        for (QLabel* each : {static_cast<QLabel*>(&label), plain.get()}) each->setContentsMargins(0, 7, 0, 3);
        expectAlike(label, *plain, "new margins");
        QFont larger = label.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        for (QLabel* each : {static_cast<QLabel*>(&label), plain.get()}) each->setFont(larger);  // another zoom
        expectAlike(label, *plain, "another font");
        label.showText(c.text);
        plain->setText(c.text);
        expectAlike(label, *plain, "the first text in the larger font");
        expectAlike(twin, *plainTwin, "the twin unchanged");
    }
}

}  // namespace
