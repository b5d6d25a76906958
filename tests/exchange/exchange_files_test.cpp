#include "exchange/exchange_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "platform/error.h"
#include "support/killed_save.h"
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
        {"../../etc/passwd", "-..-etc-passwd.pdf"},
        {QString(QChar(0xD800)) + "x", "x.pdf"},
        // Never a hidden file, and no bidirectional controls that disguise the extension.
        {".hidden", "hidden.pdf"},
        {" . .x", "x.pdf"},
        {QStringLiteral("invoice\u202Efdp.exe"), "invoicefdp.exe.pdf"},
        {QStringLiteral("\u2066a\u2067b\u2068c\u2069\u202Ad\u202Be\u202Cf\u202Dg\u200Eh\u200Fi\u061Cj"),
         "abcdefghij.pdf"},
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
    // Text with NUL bytes passes the UTF-8 check, so it is refused apart, with the encoding it
    // likely is.
    const auto refusal = [&](const QString& name, const QByteArray& bytes) {
        ExchangeFiles::write(folder + "/" + name, bytes);
        try {
            ExchangeFiles::readText(folder + "/" + name);
        } catch (const AppError& error) {
            return error.text();
        }
        return QStringLiteral("read");
    };
    const QString text = QStringLiteral("Title,Artist\nNight Drive,Ardenholt\n");
    const QByteArray utf16le(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(refusal("utf16.csv", utf16le),
              "“utf16.csv” is not UTF-8 text: it looks like UTF-16. Save it as CSV UTF-8 and import it again.");
    EXPECT_EQ(refusal("bom16.csv", QByteArray("\xFF\xFE") + utf16le),
              "“bom16.csv” is not UTF-8 text: it looks like UTF-16. Save it as CSV UTF-8 and import it again.");
    EXPECT_EQ(refusal("nul.csv", QByteArray("Title\n\0Junk\n", 12)),
              "“nul.csv” is not UTF-8 text: it holds NUL bytes. Save it as CSV UTF-8 and import it again.");
    EXPECT_THROW(ExchangeFiles::read(folder + "/missing.csv"), AppError);
    EXPECT_THROW(ExchangeFiles::write(folder + "/no/such/folder/x.csv", "x"), AppError);
}

// A file read in blocks gives the text read whole, whatever the blocks' size: every
// zero-width no-break space (U+FEFF, the byte-order mark's character) stays where it stands,
// also when a block begins with it; the mark that opens the file is left for the sheet's reader
// to drop. A mark followed by a cut character is no text, in blocks as whole.
TEST(ExchangeFiles, BlocksMakeTheWholeText) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("blocks"));
    const QByteArray mark("\xEF\xBB\xBF");
    const QString sheet = folder + "/sheet.csv";
    ExchangeFiles::write(sheet, mark + "Title,Notes\n" + mark + "Night Drive," + mark + mark + "Été\n" + mark);
    const QString whole = ExchangeFiles::readText(sheet);
    EXPECT_EQ(whole.count(QChar(0xFEFF)), 5);
    const auto inBlocks = [](const QString& path, qsizetype block) {
        ExchangeFiles::TextFile file(path, block);
        QString text;
        for (QString piece = file.readBlock(); !piece.isEmpty(); piece = file.readBlock()) text += piece;
        return text;
    };
    for (qsizetype block = 8; block <= 32; ++block)
        EXPECT_EQ(inBlocks(sheet, block), whole) << "in blocks of " << block;

    const QString cut = folder + "/cut.csv";
    ExchangeFiles::write(cut, mark + "\xEF");
    EXPECT_THROW(ExchangeFiles::readText(cut), AppError);
    for (const qsizetype block : {8, 1 << 20}) EXPECT_THROW(inBlocks(cut, block), AppError) << "in blocks of " << block;
}

// Text in another encoding is named as what it likely is, with or without a byte-order mark,
// in either byte order, in any script, read whole or a few bytes at a time.
TEST(ExchangeFiles, NamesTheEncodingOfTextThatIsNotUTF8) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("encodings"));
    const QString latin = QStringLiteral("Title,Artist\nNight Drive,Ardenholt\n");
    const QString other = QStringLiteral("Название,Исполнитель\n夜のドライブ,Ж\n🎵,x\n");
    using E = QStringConverter::Encoding;
    const struct {
        const char* name;
        E encoding;
        bool bom;
        QString text;
        const char* says;
    } cases[] = {
        {"UTF-16 LE", E::Utf16LE, false, latin, "it looks like UTF-16"},
        {"UTF-16 BE", E::Utf16BE, false, latin, "it looks like UTF-16"},
        {"UTF-16 LE with BOM", E::Utf16LE, true, latin, "it looks like UTF-16"},
        {"UTF-16 BE with BOM", E::Utf16BE, true, latin, "it looks like UTF-16"},
        {"UTF-32 LE", E::Utf32LE, false, latin, "it looks like UTF-32"},
        {"UTF-32 BE", E::Utf32BE, false, latin, "it looks like UTF-32"},
        {"UTF-32 LE with BOM", E::Utf32LE, true, latin, "it looks like UTF-32"},
        {"UTF-32 BE with BOM", E::Utf32BE, true, latin, "it looks like UTF-32"},
        {"UTF-32 LE, other scripts", E::Utf32LE, false, other, "it looks like UTF-32"},
        {"UTF-32 BE, other scripts", E::Utf32BE, false, other, "it looks like UTF-32"},
        {"UTF-32 LE with BOM, other scripts", E::Utf32LE, true, other, "it looks like UTF-32"},
        {"UTF-32 BE with BOM, other scripts", E::Utf32BE, true, other, "it looks like UTF-32"},
    };
    for (const auto& c : cases) {
        QStringEncoder encoder(c.encoding, c.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        const QByteArray bytes = encoder.encode(c.text);
        const QString path = folder + QStringLiteral("/sheet.csv");
        ExchangeFiles::write(path, bytes);
        const QString expected =
            QStringLiteral("“sheet.csv” is not UTF-8 text: %1. Save it as CSV UTF-8 and import it again.")
                .arg(QString::fromUtf8(c.says));
        try {
            ExchangeFiles::readText(path);
            ADD_FAILURE() << c.name << ": read";
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), expected) << c.name;
        }
        for (const qsizetype block : {8, 9, 1 << 20}) {
            try {
                ExchangeFiles::TextFile file(path, block);
                while (!file.readBlock().isEmpty()) {
                }
                ADD_FAILURE() << c.name << " in blocks of " << block << ": read";
            } catch (const AppError& error) {
                EXPECT_EQ(error.text(), expected) << c.name << " in blocks of " << block;
            }
        }
    }
}

// A killed export leaves its hidden partial file, as large as the export, beside the file it
// was making, and no later save of that name takes it up: the next export saved in that
// folder removes it. A save under way there (held, however long ago it began), a user's
// look-alike and what lies in other folders stay.
TEST(ExchangeFiles, AnExportRemovesWhatAKilledOneLeftInItsFolder) {
    const QString folder = testsupport::makeTempDir("exports");
    const QString other = testsupport::makeTempDir("elsewhere");
    const QString killed = testsupport::killedSaveLeftover(folder + "/Cadenzo Songs 2026-03-01.csv");
    const QString elsewhere = testsupport::killedSaveLeftover(other + "/Cadenzo Songs 2026-03-01.csv");
    const QString lookAlike = folder + "/.Cadenzo Songs.csv.cadenzo-save-0123";
    ExchangeFiles::write(lookAlike, "the user's");
    testsupport::makeOld(lookAlike);
    SafeSaveFile underWay(folder + "/Cadenzo Catalog.json");
    underWay.write("{}");
    testsupport::makeOld(underWay.temporaryPath());

    ExchangeFiles::write(folder + "/Cadenzo Songs 2026-03-02.csv", "title\n");
    EXPECT_FALSE(QFileInfo::exists(killed));
    for (const QString& kept : {elsewhere, lookAlike, underWay.temporaryPath()})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_NO_THROW(underWay.commit());
}

}  // namespace
