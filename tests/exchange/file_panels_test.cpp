#include "exchange/file_panels.h"

#include <gtest/gtest.h>

namespace {

const QList<FileType> kCSV = {{QStringLiteral("CSV"), {QStringLiteral("csv")}}};

TEST(FileTypes, FiltersAndAcceptance) {
    const QList<FileType> types = {kCSV.front(), {QStringLiteral("Audio"), {"wav", "mp3"}}};
    EXPECT_EQ(FileTypes::nameFilters(types), QStringList({"CSV (*.csv)", "Audio (*.wav *.mp3)"}));
    EXPECT_TRUE(FileTypes::accepts(types, "/a/b/Songs.CSV"));
    EXPECT_TRUE(FileTypes::accepts(types, "take.mp3"));
    EXPECT_FALSE(FileTypes::accepts(types, "notes.txt"));
    // A name that is only the extension counts as having no extension.
    EXPECT_FALSE(FileTypes::accepts(types, ".csv"));
    // An empty type list accepts any path.
    EXPECT_TRUE(FileTypes::accepts({}, "anything"));
}

TEST(ScriptedFilePanels, AnswersInTurnAndCancelsWhenOutOfAnswers) {
    ScriptedFilePanels panels;
    panels.answer({"/out/Songs.csv"});
    panels.cancelNext();
    panels.answer({"/music", "/music/a.wav"});
    panels.answer({"/in/x.json", "/ignored"});

    EXPECT_EQ(panels.save("Songs.csv", kCSV), "/out/Songs.csv");
    EXPECT_FALSE(panels.open(kCSV, false, "Choose a sheet"));
    EXPECT_EQ(panels.openFiles("Link files"), QStringList({"/music", "/music/a.wav"}));
    // A single-file open keeps only the first path of its answer. An openFiles call returns every
    // path.
    EXPECT_EQ(panels.open({}, true, "Choose a folder"), "/in/x.json");
    EXPECT_TRUE(panels.openFiles("Nothing left").isEmpty());
    EXPECT_FALSE(panels.save("More.csv", kCSV));

    // Cancelled and unanswered calls are recorded too, so all six calls appear.
    ASSERT_EQ(panels.requests().size(), 6);
    EXPECT_EQ(panels.requests()[0].panel, ScriptedFilePanels::Panel::save);
    EXPECT_EQ(panels.requests()[0].name, "Songs.csv");
    EXPECT_EQ(panels.requests()[1].message, "Choose a sheet");
    EXPECT_FALSE(panels.requests()[1].folders);
    EXPECT_TRUE(panels.requests()[3].folders);
    EXPECT_EQ(panels.requests()[2].panel, ScriptedFilePanels::Panel::openFiles);
}

}  // namespace
