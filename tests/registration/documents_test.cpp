// The title list and the checklist, byte for byte against the expected files.
#include <gtest/gtest.h>

#include <QFile>
#include <ctime>

#include "registration/plan_fixture.h"
#include "registration/registration_export.h"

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

TEST_F(DocumentsTest, TitleList) {
    const PlanFixture fixture(emptyMaster);
    expectSameBytes(RegistrationPlanner::titleListCSV(fixture.plan.batches).toUtf8(), "title_list.csv");
    EXPECT_EQ(RegistrationPlanner::titleListCSV({}),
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

}  // namespace
