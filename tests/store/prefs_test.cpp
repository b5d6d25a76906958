/*
 * Checks the Prefs accessors against QSettings: the defaults when nothing is stored, how stored
 * values of odd types read back, that written values survive a sync of the settings file, and that
 * every setter emits a changed signal carrying its key. Each test starts from cleared settings, so
 * no test sees values another one wrote.
 */
#include "store/prefs.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <functional>

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
};

}  // namespace

TEST_F(PrefsTest, DefaultsOnAFreshSystem) {
    EXPECT_EQ(Prefs::defaultArtist(), "");
    EXPECT_EQ(Prefs::defaultLabel(), "");
    EXPECT_EQ(Prefs::currency(), "USD");
    EXPECT_TRUE(Prefs::autoBackup());
    EXPECT_EQ(Prefs::backupIntervalHours(), 24);
    EXPECT_EQ(Prefs::backupsToKeep(), 14);
}

// Each case stores one raw value and reads it back through the accessor. A zero count or interval
// and a non-numeric text fall back to the default, numeric text parses, a negative count is kept,
// any non-bool autoBackup value reads true, and an empty currency stays empty.
TEST_F(PrefsTest, StoredValuesReadBackTolerantly) {
    struct Case {
        const char* key;
        QVariant stored;
        std::function<QVariant()> read;
        QVariant expected;
    };
    const auto keep = [] { return QVariant(Prefs::backupsToKeep()); };
    const auto hours = [] { return QVariant(Prefs::backupIntervalHours()); };
    const auto backup = [] { return QVariant(Prefs::autoBackup()); };
    const auto currency = [] { return QVariant(Prefs::currency()); };
    const std::vector<Case> cases = {
        {"backupsToKeep", 0, keep, qint64(14)},       {"backupsToKeep", 2, keep, qint64(2)},
        {"backupsToKeep", "7", keep, qint64(7)},      {"backupsToKeep", "many", keep, qint64(14)},
        {"backupsToKeep", -4, keep, qint64(-4)},      {"backupIntervalHours", 0, hours, qint64(24)},
        {"backupIntervalHours", 6, hours, qint64(6)}, {"autoBackup", false, backup, false},
        {"autoBackup", "a text", backup, true},       {"autoBackup", QStringList{"x"}, backup, true},
        {"currency", "", currency, QString("")},      {"currency", "EUR", currency, QString("EUR")},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        // Settings are cleared first, so only this case's key is stored when it is read.
        QSettings().setValue(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.stored.toString().toStdString();
    }
}

TEST_F(PrefsTest, ValuesSurviveTheIniFile) {
    Prefs::setAutoBackup(false);
    // The starting value is the default, so this stores 15.
    Prefs::setBackupsToKeep(Prefs::backupsToKeep() + 1);
    Prefs::setDefaultArtist("Ada Lux");
    QSettings().sync();
    QSettings fresh;  // reads the file again: types are gone, texts remain
    EXPECT_FALSE(Prefs::autoBackup());
    EXPECT_EQ(Prefs::backupsToKeep(), 15);
    EXPECT_EQ(Prefs::defaultArtist(), "Ada Lux");
}

TEST_F(PrefsTest, EveryWriteIsAnnouncedWithItsKey) {
    // The spy records the arguments of each emission in order; the first argument is the key, and
    // one signal per setter is expected.
    QSignalSpy changed(&Prefs::shared(), &Prefs::changed);
    Prefs::setCurrency("EUR");
    Prefs::setBackupsToKeep(5);
    Prefs::setAutoBackup(false);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[0][0].toString(), "currency");
    EXPECT_EQ(changed[1][0].toString(), "backupsToKeep");
    EXPECT_EQ(changed[2][0].toString(), "autoBackup");
}
