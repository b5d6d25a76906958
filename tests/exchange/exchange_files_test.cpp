#include "exchange/exchange_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/error.h"
#include "support/temp_env.h"

namespace {

TEST(ExchangeFiles, SafeFileNamesFromTitles) {
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {"Night Drive", "Night Drive.pdf"},
        {"AC/DC\\Live", "AC-DC-Live.pdf"},
        {QStringLiteral("Tab\there\nnew") + QChar(0) + QChar(0x7F) + QChar(0x85), "Tabherenew.pdf"},
        {"  ", "Untitled.pdf"},
        {"..", "Untitled.pdf"},
        {"../../etc/passwd", "..-..-etc-passwd.pdf"},
        {QString(QChar(0xD800)) + "x", "x.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExchangeFiles::safeFileName(c.title, "pdf"), c.expected) << c.title.toStdString();
    EXPECT_EQ(ExchangeFiles::safeFileName("..", ""), "Untitled");

    // Long titles are cut to 255 bytes with the extension, between characters.
    const QString emoji = QStringLiteral("👩‍🎤");  // one character of 11 bytes
    const QString cut = ExchangeFiles::safeFileName(QString(300, u'a') + emoji, "csv");
    EXPECT_EQ(cut.toUtf8().size(), 255);
    const QString longEmoji = ExchangeFiles::safeFileName("a" + emoji.repeated(30), "csv");
    EXPECT_LE(longEmoji.toUtf8().size(), 255);
    EXPECT_TRUE(longEmoji.endsWith(emoji + ".csv"));
    EXPECT_EQ((longEmoji.toUtf8().size() - 1 - 4) % emoji.toUtf8().size(), 0);
}

TEST(ExchangeFiles, ReadsUTF8AndRefusesOtherText) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("files"));
    const QString good = folder + "/good.csv";
    ExchangeFiles::write(good, QStringLiteral("Title\nÉté\n").toUtf8());
    EXPECT_EQ(ExchangeFiles::readText(good), QStringLiteral("Title\nÉté\n"));

    const QString latin1 = folder + "/latin1.csv";
    ExchangeFiles::write(latin1, QByteArray("Title\n\xC9t\xE9\n"));
    try {
        ExchangeFiles::readText(latin1);
        ADD_FAILURE() << "read";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("“latin1.csv” is not UTF-8"))) << error.text().toStdString();
    }
    EXPECT_THROW(ExchangeFiles::read(folder + "/missing.csv"), AppError);
    EXPECT_THROW(ExchangeFiles::write(folder + "/no/such/folder/x.csv", "x"), AppError);
}

}  // namespace
