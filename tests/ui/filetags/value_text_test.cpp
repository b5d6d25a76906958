// The wrapping value text keeps its lines per width: they must follow its text and font.
#include <gtest/gtest.h>

#include "ui/filetags/file_tags_widgets.h"
#include "ui/kit/ui_state.h"

TEST(ValueTextLayout, KeptLinesFollowTheTextAndTheZoom) {
    ValueText text(QStringLiteral("Night Drive"), ValueText::Style{});
    constexpr int width = 120;
    const int oneLine = text.heightForWidth(width);
    EXPECT_EQ(text.heightForWidth(width), oneLine);  // asked again: the kept lines

    text.setText(QStringLiteral("Recorded at the old mill with the windows open, then mixed twice over the winter"));
    const int longer = text.heightForWidth(width);
    EXPECT_GT(longer, 2 * oneLine);

    const double zoom = UIState::shared().zoom();
    UIState::shared().setZoom(2.0);
    EXPECT_GT(text.heightForWidth(width), longer);  // larger letters, more lines of them
    UIState::shared().setZoom(zoom);
    EXPECT_EQ(text.heightForWidth(width), longer);
}
