/*
 * Checks the CSV reader and writer. Writing quotes only fields that hold a quote, comma, CR or LF,
 * and ends every line with CR LF. Parsing drops a leading byte-order mark and blank lines, and
 * reports where an unclosed quote began. The streaming Parser and CSVSheet must give the same rows
 * and line numbers as a whole-text parse, however the input is cut. Header keys ignore case and
 * punctuation, rows are looked up by alias lists, and the separator is detected. Python's csv
 * module is used as an independent reader and writer in both directions.
 */
#include "exchange/csv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <nlohmann/json.hpp>

#include "exchange/exchange_files.h"
#include "exchange/tool_run.h"
#include "platform/error.h"
#include "support/temp_env.h"

namespace {

using Rows = QList<QStringList>;

// Turns Python's JSON list of lists of strings into rows for comparison. It expects every cell to
// be a JSON string.
Rows rowsFromJson(const QByteArray& json) {
    Rows rows;
    for (const auto& row : nlohmann::json::parse(json.toStdString())) {
        QStringList cells;
        for (const auto& cell : row) cells.append(QString::fromStdString(cell.get<std::string>()));
        rows.append(cells);
    }
    return rows;
}

// The reverse: it serialises rows as JSON for a Python script to read from stdin.
QByteArray rowsToJson(const Rows& rows) {
    nlohmann::json out = nlohmann::json::array();
    for (const QStringList& row : rows) {
        nlohmann::json cells = nlohmann::json::array();
        for (const QString& cell : row) cells.push_back(cell.toStdString());
        out.push_back(cells);
    }
    return QByteArray::fromStdString(out.dump());
}

// Only a quote, comma, LF or CR forces quoting. Semicolons, spaces and empty fields are written
// bare.
TEST(CSVWrite, QuotesOnlyWhatMustBeQuoted) {
    const struct {
        QString field;
        QString expected;
    } cases[] = {
        {"a\"b", "\"a\"\"b\""},
        {"a,b", "\"a,b\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\rhere", "\"cr\rhere\""},
        // No formula guard: the value stands as given.
        {"=SUM(A1:A2)", "=SUM(A1:A2)"},
        {"  padded ", "  padded "},
        {"", ""},
        {"semi;colon", "semi;colon"},
    };
    for (const auto& c : cases) EXPECT_EQ(CSV::escape(c.field), c.expected) << c.field.toStdString();
}

TEST(CSVWrite, EveryLineEndsWithCRLF) {
    EXPECT_EQ(CSV::write({"A", "B"}, {}), "A,B\r\n");
    // Rows of any length are written as given, and an empty row becomes an empty line.
    EXPECT_EQ(CSV::write({"A", "B"}, {{"1"}, {}, {"x", "y", "z"}}), "A,B\r\n1\r\n\r\nx,y,z\r\n");
}

// A bare CR outside quotes is dropped rather than ending a line. A quote in the middle of an
// unquoted cell switches quoting on, so "ab\"c,d\"e" becomes the single cell abc,de.
TEST(CSVParse, Cases) {
    const struct {
        const char* name;
        QString text;
        Rows expected;
    } cases[] = {
        {"crlf like lf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"cr alone joins lines", "a\rb\rc", {{"abc"}}},
        {"quoted separators and breaks", "\"x,y\n\r\nz\",2\n", {{"x,y\n\r\nz", "2"}}},
        {"quote inside unquoted cell", "ab\"c,d\"e", {{"abc,de"}}},
        {"doubled quote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"blank lines dropped, commas kept", "a\n\n \t\n,,\nb", {{"a"}, {"", "", ""}, {"b"}}},
        {"bom only", QString(QChar(0xFEFF)), {}},
        {"line breaks only", "\n\r\n\n", {}},
        {"bom dropped", QString(QChar(0xFEFF)) + "h\n1", {{"h"}, {"1"}}},
        {"unclosed quote runs to the end", "a,\"b\nc", {{"a", "b\nc"}}},
        {"cells not trimmed", " a , b ", {{" a ", " b "}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CSV::parse(c.text), c.expected) << c.name;
}

TEST(CSVParse, ReportsTheLineOfAQuoteNeverClosed) {
    // The line number is 1-based and names the line where the quote opened. A quote that closes on
    // a later line is not reported.
    EXPECT_EQ(CSV::parseChecked("h1,h2\n1,2\n3,\"four\n5,6\n").unclosedQuoteLine, 3);
    EXPECT_FALSE(CSV::parseChecked("h\n\"multi\nline\"\n").unclosedQuoteLine);
    EXPECT_EQ(csvRowsChecked("Title\nA\n\"B\n").unclosedQuoteLine, 3);
}

// A sheet read a piece at a time, however the pieces fall, gives what the whole text gives.
TEST(CSVSheet, PiecesGiveWhatTheWholeTextGives) {
    // These texts mix a byte-order mark, CR LF, blank and whitespace-only lines, doubled quotes, a
    // cell that opens with an unquoted quote, and a quote left open at the end. Such places break
    // easily when a piece ends inside them.
    const QString texts[] = {
        QString(QChar(0xFEFF)) +
            "Title;Notes\r\n\"say \"\"hi\"\"\";\"x;y\n\r\nz\"\r\n\n \t\nab\"c;d\"e;\"\"\"\"\r\nlast;\"open\nend",
        "Title,Notes\n\"a\"\"\",b\r\n\"\"\"\"\n\"q\"x,\"\",\n",
        "a\rb,\"\n\"\n\"\"",
    };
    for (const QString& text : texts) {
        const QChar separator = CSV::detectSeparator(text);
        const CSV::Parsed whole = CSV::parseChecked(text, separator);
        // Every piece size from one character up to the whole text is tried, so every cut point is
        // exercised.
        for (qsizetype piece = 1; piece <= text.size(); ++piece) {
            CSV::Parser parser(separator);
            for (qsizetype at = 0; at < text.size(); at += piece) parser.feed(QStringView(text).mid(at, piece));
            parser.finish();
            QList<QStringList> rows;
            while (auto row = parser.takeRow()) rows.append(row->cells);
            EXPECT_EQ(rows, whole.rows) << piece;
            EXPECT_EQ(parser.unclosedQuoteLine(), whole.unclosedQuoteLine) << piece;
        }
    }
}

TEST(CSVSheet, ReadsAFileABlockAtATime) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("sheet"));
    const QString text = QStringLiteral("Title;Notes\nÉté;\"夜 — 👩‍🎤\n\"\"x\"\"\"\nB;\"unclosed\n");
    QFile file(folder + "/s.csv");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    // Each row is reduced to title|notes and the line it starts on. A final entry records the
    // unclosed-quote line, or 0 if there is none.
    const auto rowsOf = [](CSVSheet sheet) {
        QList<QPair<QString, int>> rows;
        while (auto row = sheet.next()) rows.append({row->get({"title"}) + "|" + row->get({"notes"}), row->line()});
        rows.append({QString(), sheet.unclosedQuoteLine().value_or(0)});
        return rows;
    };
    const auto whole = rowsOf(CSVSheet(text));
    ASSERT_EQ(whole.size(), 3);
    EXPECT_EQ(whole[0], qMakePair(QStringLiteral("Été|夜 — 👩‍🎤\n\"x\""), 2));
    EXPECT_EQ(whole[2], qMakePair(QString(), 4));
    // Blocks of every size cut characters of two, three and four bytes.
    for (qsizetype block = 4; block < 24; ++block)
        EXPECT_EQ(rowsOf(CSVSheet(ExchangeFiles::TextFile(folder + "/s.csv", block))), whole) << block;

    // NUL far into a file is refused, in whatever block it stands.
    QFile nul(folder + "/nul.csv");
    ASSERT_TRUE(nul.open(QIODevice::WriteOnly));
    nul.write("Title\n" + QByteArray(100, 'a') + QByteArray(1, '\0') + "\n");
    nul.close();
    // With 16-byte blocks, the NUL lies several blocks past the start. The error is raised while
    // rows are read, not when the sheet is opened.
    CSVSheet sheet(ExchangeFiles::TextFile(folder + "/nul.csv", 16));
    EXPECT_THROW(while (sheet.next()){}, AppError);
}

TEST(CSVKey, KeepsLettersAndNumbersOfAnyScript) {
    // Keys are lower-cased, and only letters and digits are kept, so spaces, underscores, hyphens,
    // % and # all vanish.
    EXPECT_EQ(CSV::key("Release Date"), "releasedate");
    EXPECT_EQ(CSV::key("release_date"), "releasedate");
    EXPECT_EQ(CSV::key("RELEASE-DATE"), "releasedate");
    EXPECT_EQ(CSV::key("Share %"), "share");
    EXPECT_EQ(CSV::key("Catalog #"), "catalog");
    EXPECT_EQ(CSV::key("Année (Été)"), "annéeété");
    EXPECT_EQ(CSV::key("曲名 1"), "曲名1");
    // A character outside the basic plane, written as four UTF-8 bytes, is kept and lowercased as
    // Qt lowercases the whole string.
    EXPECT_EQ(CSV::key(QString::fromUtf8("\xF0\x9D\x90\x80x")), QString::fromUtf8("\xF0\x9D\x90\x80x").toLower());
}

TEST(CSVRows, LookUpByAliases) {
    const QList<CSVRow> rows = csvRows(
        "Title,Name,Genre,Genre,Notes\n"
        "   ,Word,first,second,\"\n\"\n"
        "short\n");
    ASSERT_EQ(rows.size(), 2);
    // The aliases are tried in order. Title holds only spaces, which count as blank, so Name's
    // value is returned.
    EXPECT_EQ(rows[0].get({"title", "name"}), "Word");
    EXPECT_EQ(rows[0].get({"missing", "other"}), "");
    // The later of two equal header names wins.
    EXPECT_EQ(rows[0].get({"GENRE"}), "second");
    // A quoted line break is not blank when tested, stops the search and is returned trimmed.
    EXPECT_EQ(rows[0].get({"notes", "title"}), "");
    EXPECT_EQ(rows[0].line(), 2);
    // Positions beyond a short row are absent.
    EXPECT_EQ(rows[1].get({"title"}), "short");
    EXPECT_FALSE(rows[1].value("name"));
    EXPECT_EQ(rows[1].line(), 4);
    // A sheet with only a header, or no text at all, gives no rows.
    EXPECT_TRUE(csvRows("Title,Artist\n").isEmpty());
    EXPECT_TRUE(csvRows("").isEmpty());
}

TEST(CSVRows, ReadsSemicolonSheets) {
    const QList<CSVRow> rows = csvRows("Title;Writers\nA;\"X; Y\"\n");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].get({"writers"}), "X; Y");
    // A comma header keeps commas even when cells hold semicolons.
    EXPECT_EQ(CSV::detectSeparator("Title,Moods\nA,\"x;y\"\n"), u',');
    // A comma inside a quoted cell does not count toward detection, so the bare semicolon decides.
    EXPECT_EQ(CSV::detectSeparator("\"a,b\";c\n"), u';');
}

// Holds a header and six rows whose cells carry commas, quotes, LF and CR LF, formula-like text,
// padding, non-ASCII letters and empty cells, including empty trailing cells.
const Rows kTrickyTable = {
    {"ID", "Title", "Notes"},
    {"1", "Comma, inside", "He said \"hi\""},
    {"2", "Line\nbreak", "CR\r\nLF inside"},
    {"3", "=1+2", "  spaces  "},
    {"4", "", "Ünïcödé — ©℗ 曲"},
    {"5", "trailing empty", ""},
    {"6", "", ""},
};

// The writer's output must read back the same both in Python's csv.reader and in our own parser.
TEST(CSVOracle, PythonReadsWhatWeWrite) {
    const QString text = CSV::write(kTrickyTable.front(), kTrickyTable.mid(1));
    const auto result = exchangetest::runTool(exchangetest::python(),
                                              {"-c",
                                               "import csv,io,json,sys\n"
                                               "data=sys.stdin.buffer.read().decode('utf-8')\n"
                                               "print(json.dumps(list(csv.reader(io.StringIO(data, newline='')))))"},
                                              text.toUtf8());
    ASSERT_TRUE(result.ok) << result.err.toStdString();
    EXPECT_EQ(rowsFromJson(result.out), kTrickyTable);
    // Our own reader gives the same cells back.
    EXPECT_EQ(CSV::parse(text), kTrickyTable);
}

TEST(CSVOracle, WeReadWhatSpreadsheetsWrite) {
    // Python's excel dialect quotes as spreadsheets do, ends lines with CR LF, and
    // utf-8-sig adds the byte-order mark; one file per separator.
    for (const char* delimiter : {",", ";"}) {
        const auto result = exchangetest::runTool(
            exchangetest::python(),
            {"-c",
             QStringLiteral("import csv,io,json,sys\n"
                            "rows=json.loads(sys.stdin.read())\n"
                            "out=io.StringIO(newline='')\n"
                            "csv.writer(out,dialect='excel',delimiter='%1',quoting=csv.QUOTE_MINIMAL).writerows(rows)\n"
                            "sys.stdout.buffer.write(out.getvalue().encode('utf-8-sig'))")
                 .arg(QLatin1String(delimiter))},
            rowsToJson(kTrickyTable));
        ASSERT_TRUE(result.ok) << result.err.toStdString();
        // The three bytes checked are the UTF-8 encoding of the byte-order mark, which csvRows
        // must drop before reading the header.
        ASSERT_TRUE(result.out.startsWith("\xEF\xBB\xBF"));
        const QList<CSVRow> rows = csvRows(QString::fromUtf8(result.out));
        // The header is not a data row, so six rows are expected for either separator.
        ASSERT_EQ(rows.size(), kTrickyTable.size() - 1) << delimiter;
        for (qsizetype r = 1; r < kTrickyTable.size(); ++r) {
            for (qsizetype c = 0; c < 3; ++c)
                EXPECT_EQ(rows[r - 1].value(CSV::key(kTrickyTable[0][c])), kTrickyTable[r][c]) << delimiter;
        }
    }
}

}  // namespace
