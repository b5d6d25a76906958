// The settings file's INI text agrees with Qt's own both ways: what Qt's writer saved reads
// here to the values Qt reads, and what is written here Qt reads to those values too.
#include "platform/ini_text.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimeZone>

#include "support/temp_env.h"

namespace {

// Keys and values that exercise the escapes, the quoting, lists, groups and the typed forms.
QSettings::SettingsMap awkwardSettings() {
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte.append(char(b));
    return {
        {"plain", QStringLiteral("USD")},
        {"empty", QString()},
        {"spaces", QStringLiteral("  around  ")},
        {"punctuation", QStringLiteral("a,b;c=d \"quoted\" back\\slash")},
        {"controls", QStringLiteral("line\nbreak\ttab\r\a") + QChar(0) + QStringLiteral("7f") + QChar(1) + "b"},
        {"unicode", QStringLiteral("Beyoncé – 漢字 \U0001F3B5 ") + QChar(0x7F) + QChar(0xA0)},
        {"at", QStringLiteral("@ByteArray(not bytes)")},
        {"bytes", everyByte},
        {"json", QByteArrayLiteral(R"([{"id":"x","name":"Artist, \"A\""}])")},
        {"flag", true},
        {"number", 42},
        {"big", qint64(9'007'199'254'740'993)},
        {"fraction", 1780000000.125},
        {"list", QStringList{QStringLiteral("one"), QStringLiteral("two, three"), QStringLiteral(" four "), QString()}},
        {"emptyList", QStringList{}},
        {"oneItem", QStringList{QStringLiteral("only")}},
        {"mixed", QVariantList{1, QStringLiteral("@x"), QByteArrayLiteral("\x01")}},
        {"rect", QRect(1, -2, 30, 40)},
        {"size", QSize(640, 480)},
        {"point", QPoint(-5, 6)},
        {"when", QDateTime(QDate(2026, 3, 7), QTime(10, 0, 1), QTimeZone::utc())},
        {"variant", QVariant::fromValue(QList<int>{1, 2})},
        {"Batch/presets", QByteArrayLiteral("[]")},
        {"General/key", QStringLiteral("in a group named General")},
        {"odd key %/with/slashes é", QStringLiteral("v")},
        {"with space", QStringLiteral("v")},
    };
}

QString tempFile(const QString& name) { return testsupport::makeTempDir(QStringLiteral("ini")) + u'/' + name; }

QByteArray iniFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeIniFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What Qt's reader makes of the file: read from a copy, since the settings of one path
// share what was written or read of it.
QSettings::SettingsMap readByQt(const QString& path) {
    const QString copy = tempFile(QStringLiteral("copy.conf"));
    EXPECT_TRUE(QFile::copy(path, copy));
    QSettings settings(copy, QSettings::IniFormat);
    QSettings::SettingsMap map;
    for (const QString& key : settings.allKeys()) map.insert(key, settings.value(key));
    return map;
}

void expectSameValues(const QSettings::SettingsMap& expected, const QSettings::SettingsMap& actual) {
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QVariant value = actual.value(it.key());
        EXPECT_EQ(value.typeId(), it.value().typeId()) << it.key().toStdString();
        EXPECT_EQ(value, it.value()) << it.key().toStdString() << ": " << value.toString().toStdString() << " vs "
                                     << it.value().toString().toStdString();
    }
}

}  // namespace

TEST(IniText, ReadsWhatQtWroteAsQtReadsIt) {
    const QString path = tempFile(QStringLiteral("qt.conf"));
    {
        QSettings qt(path, QSettings::IniFormat);
        const QSettings::SettingsMap values = awkwardSettings();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) qt.setValue(it.key(), it.value());
    }
    QSettings::SettingsMap ours;
    EXPECT_TRUE(IniText::read(iniFileBytes(path), ours));
    expectSameValues(readByQt(path), ours);
}

TEST(IniText, WritesWhatQtReadsToTheValuesQtItselfWouldGiveBack) {
    const QString viaQt = tempFile(QStringLiteral("qt.conf"));
    {
        QSettings qt(viaQt, QSettings::IniFormat);
        const QSettings::SettingsMap values = awkwardSettings();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) qt.setValue(it.key(), it.value());
    }
    const QString viaUs = tempFile(QStringLiteral("ours.conf"));
    writeIniFile(viaUs, IniText::write(awkwardSettings()));
    expectSameValues(readByQt(viaQt), readByQt(viaUs));

    QSettings::SettingsMap again;
    EXPECT_TRUE(IniText::read(iniFileBytes(viaUs), again));
    expectSameValues(readByQt(viaUs), again);
}

TEST(IniText, ReadsHandWrittenFilesAsQtDoes) {
    // Comments, blank lines, a byte-order mark, continued lines, quotes across a break,
    // trailing comments, sections in any case, and lines that are not settings.
    const QByteArray text =
        "\xEF\xBB\xBF; a comment\n\n[general]\n  a = one  ; trailing\nb=\"x\n y\"\n"
        "c=long\\\n value\n[Group]\nd = 1, 2 ,3\nnot a setting\n[%GENERAL]\ne=\\x41\\102\\q\n";
    const QString path = tempFile(QStringLiteral("hand.conf"));
    writeIniFile(path, text);
    QSettings::SettingsMap ours;
    EXPECT_FALSE(IniText::read(text, ours)) << "the line without = is malformed";
    expectSameValues(readByQt(path), ours);
}
