// The title list and the checklist, byte for byte against the expected files.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <ctime>

#include "model/fmt.h"
#include "registration/plan_fixture.h"
#include "registration/registration_export.h"
#include "registration/registration_planner.h"
#include "support/main_drain_check.h"

namespace {

QByteArray expected(const QString& name) {
    QFile f(testsupport::sourceDir() + "/tests/registration/expected/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Compares and, on a difference, shows the whole text made.
void expectSameBytes(const QByteArray& made, const QString& name) {
    if (made != expected(name)) ADD_FAILURE() << name.toStdString() << " differs; made:\n" << made.toStdString();
}

class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TZ", "America/New_York");
        tzset();
    }
};

// The last second before the new fees and the first one of them (00:00 in New York).
const Date kJustBefore{1'794'373'199};
const Date kNewFees{1'794'373'200};

TEST_F(DocumentsTest, TitleList) {
    const PlanFixture fixture(emptyMaster);
    expectSameBytes(RegistrationPlanner::titleListCSV(fixture.plan.batches, kJustBefore).toUtf8(), "title_list.csv");
    EXPECT_EQ(RegistrationPlanner::titleListCSV({}, kJustBefore),
              "\"Application #\",\"Application type\",\"Group / album\",\"Track\",\"Title\",\"Alternate titles\","
              "\"Authors\",\"Author contribution\",\"Year completed\",\"First publication date\",\"Deposit file name\","
              "\"Fee today (USD)\",\"Fee from 2026-11-11 (USD)\"\n");
}

TEST_F(DocumentsTest, Checklist) {
    const PlanFixture fixture(emptyMaster);
    const Date made = Date::fromQDateTime(QDateTime(QDate(2026, 10, 23), QTime(14, 5)));
    expectSameBytes(RegistrationExport::checklist(fixture.plan.batches, {}, fixture.plan.skipped, made).toUtf8(),
                    "checklist.txt");
    // Nothing planned: the opening runs straight into the rules, and no line feed ends the text.
    const QString empty = RegistrationExport::checklist({}, {}, {}, made);
    EXPECT_TRUE(empty.contains("there too.\n\nRULES USED (www.copyright.gov, checked 2026-10-23)\n"));
    EXPECT_FALSE(empty.contains("NOT INCLUDED"));
    EXPECT_TRUE(empty.endsWith("Quorvane — https://quorvane.com"));
}

// The fee today is the one in force on the day of the export; the new fee and its day are
// named only while that day is ahead.
TEST_F(DocumentsTest, FeesOfTheExportDay) {
    const PlanFixture fixture(emptyMaster);
    const std::vector<RegBatch>& batches = fixture.plan.batches;
    ASSERT_EQ(batches[1].kind, RegKind::gramSR);
    const struct {
        Date day;
        const char* titleHeaderEnd;
        const char* gramRecordingFees;  // the fee fields of a title list line of the GRAM SR batch
        QStringList checklistHas;
        QStringList checklistHasNot;
    } cases[] = {
        {kJustBefore,
         "\"Fee today (USD)\",\"Fee from 2026-11-11 (USD)\"\n",
         ",\"65\",\"130\"\n",
         {"  Single Application $45 · Standard Application $65 · Group of unpublished works (GRUW) $85 · Album "
          "(GRAM) $65\n",
          "(reported start: November 11, 2026)",
          "  Night Drive · 3 works · fee $65 if paid before Nov 11, 2026 · $130 from Nov 11, 2026 (expected, after "
          "the 120-day review)\n"},
         {}},
        {kNewFees,
         "\"Deposit file name\",\"Fee today (USD)\"\n",
         ".wav\",\"130\"\n",
         {"  Single Application $55 · Standard Application $85 · Group of unpublished works (GRUW) $130\n"
          "  Album (GRAM): musical works $85 · sound recordings $130\n"
          "  These fees took effect on November 11, 2026. Check https://www.copyright.gov/about/fees.html on the day "
          "you file.\n",
          "  Night Drive · 3 works · fee $130\n"},
         {"from Nov", "before Nov", "reported start", "plans to start", "$65"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Fmt::day(c.day).toStdString());
        const QString titles = RegistrationPlanner::titleListCSV(batches, c.day);
        EXPECT_TRUE(titles.section(u'\n', 0, 0).append(u'\n').endsWith(QString::fromUtf8(c.titleHeaderEnd)));
        const QStringList lines = titles.split(u'\n');
        const auto recording = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith("\"2\",\"GRAM — Sound recordings from an album\"");
        });
        ASSERT_NE(recording, lines.end());
        EXPECT_TRUE((*recording + u'\n').endsWith(QString::fromUtf8(c.gramRecordingFees))) << recording->toStdString();

        const QString checklist = RegistrationExport::checklist(batches, {}, fixture.plan.skipped, c.day);
        for (const QString& piece : c.checklistHas) EXPECT_TRUE(checklist.contains(piece)) << piece.toStdString();
        for (const QString& piece : c.checklistHasNot) EXPECT_FALSE(checklist.contains(piece)) << piece.toStdString();
    }
}

}  // namespace

// The main of this program lets work left on the pool end before its application object goes.
CADENZO_CHECK_MAIN_DRAINS_THE_POOL(GuiTestMain)
