#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <memory>
#include <optional>

#include "exchange/exchange_files.h"

// The program's one comma-separated text format, for every CSV sheet it writes or reads.
// It works on text only: callers read a file into a QString (UTF-8) before parsing and
// save the text the writer returns (UTF-8, no byte-order mark). Nothing here fails.
//
// Writing: a cell is quoted only when it holds a comma, a double quote, a line feed or a
// carriage return (quotes inside doubled); nothing else is changed or prefixed, so sheets
// for distributors and societies carry the exact values. Every line, the last one too,
// ends with CR LF; rows are neither padded nor cut to the header's width.
//
// Reading: LF ends a row and CR is dropped wherever it stands outside quotes; a quote
// opens a quoted stretch anywhere in a cell and a doubled quote inside one is a quote;
// a leading byte-order mark is dropped; rows of one blank cell are dropped; cells are
// kept as read (no trimming, no conversion). A quoted stretch that is never closed runs
// to the end of the text; parseChecked() reports it with the line where it opened.
//
// Large sheets are read a piece at a time (CSVSheet over an ExchangeFiles::TextFile): the
// reader holds the rows of one piece, never the whole text.
namespace CSV {

// The field as it stands in a line.
QString escape(const QString& field);

// The whole file text: the header line, then one line per row.
QString write(const QStringList& header, const QList<QStringList>& rows);

// Every non-blank row, header included, with `separator` between cells.
QList<QStringList> parse(const QString& text, QChar separator = u',');

struct Parsed {
    QList<QStringList> rows;
    // The line (from 1) of a quoted stretch that is never closed; none when all closed.
    std::optional<int> unclosedQuoteLine;
};
// parse() with the line of a quote that runs to the end of the text.
Parsed parseChecked(const QString& text, QChar separator = u',');

// The separator of an imported sheet: a semicolon when the first line holds semicolons
// and no comma outside quotes (as spreadsheets in many locales save CSV), else a comma.
QChar detectSeparator(const QString& text);

// detectSeparator() over a text given a piece at a time.
class SeparatorScan {
public:
    // Reads the next piece; true once the separator is known.
    bool scan(QStringView piece);
    // The separator, when the text ended before it was known.
    QChar separator() const;

private:
    bool inQuotes_ = false;
    bool semicolon_ = false;
    std::optional<QChar> found_;
};

// One row as read, with the line of the file (from 1) on which it begins.
struct Row {
    QStringList cells;
    int line = 0;
};

// The reader, fed the text a piece at a time: pieces may end anywhere, and the rows are
// those of the whole text. Rows are taken as soon as they are complete.
class Parser {
public:
    explicit Parser(QChar separator) : separator_(separator) {}

    void feed(QStringView piece);
    // The end of the text: completes the last row.
    void finish();
    // The oldest complete row not taken yet (not blank); none when there is none yet.
    std::optional<Row> takeRow();
    // After finish(): as Parsed.
    std::optional<int> unclosedQuoteLine() const { return unclosedQuoteLine_; }

private:
    void endCell();
    void endRow();

    QChar separator_;
    QString cell_;
    QStringList row_;
    QList<Row> rows_;  // complete, not taken
    qsizetype taken_ = 0;
    bool started_ = false;
    bool inQuotes_ = false;
    bool quoteEndsPiece_ = false;  // a quote inside quotes ended the last piece: closing or doubled
    int line_ = 1;                 // of the next character
    int rowLine_ = 1;
    int quoteLine_ = 0;
    std::optional<int> unclosedQuoteLine_;
};

// The normalised header name: lower-cased, letters and numbers only (any script).
// "Release Date", "release_date" and "RELEASE-DATE" all give "releasedate".
QString key(const QString& name);

}  // namespace CSV

// Header names normalised once (CSV::key), for lookups repeated row after row.
struct CSVAliases {
    QStringList keys;
    CSVAliases(std::initializer_list<const char*> names);
    explicit CSVAliases(const QStringList& names);
};

// One data row of an imported sheet, its cells reached by normalised header name.
class CSVRow {
public:
    // Normalised header key → column; a later column with the same key wins.
    using Header = QHash<QString, qsizetype>;

    CSVRow(std::shared_ptr<const Header> header, QStringList cells, int line)
        : header_(std::move(header)), cells_(std::move(cells)), line_(line) {}

    // The cell under a normalised key exactly as parsed; none when the header has no
    // such column or the row is shorter than it.
    std::optional<QString> value(const QString& key) const;

    // The first of the names (any case and punctuation) whose cell is not blank (spaces
    // and tabs), trimmed of all white space and line breaks; empty when none has one.
    QString get(std::initializer_list<QString> names) const;
    QString get(const CSVAliases& aliases) const;
    // get(), taking the cell out of the row (it reads as empty afterwards) and trimming it in
    // place: a large cell is never held twice.
    QString take(const CSVAliases& aliases);

    // The line (from 1) of the file on which the row begins.
    int line() const { return line_; }

private:
    // The column of the first alias whose cell is not blank.
    std::optional<qsizetype> firstFilled(const CSVAliases& aliases) const;

    std::shared_ptr<const Header> header_;
    QStringList cells_;
    int line_ = 0;
};

// The data rows of a sheet, a row at a time, keyed by its normalised header (the first row),
// with the separator CSV::detectSeparator finds: from text in memory, or from a file read
// a block at a time, so that only the rows of one block are held at once.
class CSVSheet {
public:
    explicit CSVSheet(QString text);
    // Throws as TextFile::readBlock() does, from next().
    explicit CSVSheet(ExchangeFiles::TextFile file);
    CSVSheet(CSVSheet&&) noexcept;
    ~CSVSheet();

    // The next data row; none after the last.
    std::optional<CSVRow> next();
    // Once next() gave none: the line of a quoted stretch that is never closed.
    std::optional<int> unclosedQuoteLine() const { return parser_ ? parser_->unclosedQuoteLine() : std::nullopt; }
    // Once next() gave none: throws AppError (data) naming the line of a quoted stretch that
    // is never closed (the rest of the file ran into one cell), so an import takes nothing.
    void checkQuotesClosed() const;
    // The share of the text read, 0 to 1.
    double progress() const;

private:
    // The next piece of the text; empty at its end.
    QString readPiece();
    // Feeds pieces until a row is complete or the text ended; false when it ended before.
    bool fill();

    std::unique_ptr<ExchangeFiles::TextFile> file_;
    QString text_;
    qsizetype textAt_ = 0;
    std::optional<CSV::Parser> parser_;
    std::shared_ptr<const CSVRow::Header> header_;
    bool ended_ = false;
};

struct CSVRows {
    QList<CSVRow> rows;
    // As CSV::Parsed.
    std::optional<int> unclosedQuoteLine;
};

// The data rows of a sheet keyed by its normalised header, with the separator found by
// CSV::detectSeparator. No rows, or only a header, gives an empty list.
CSVRows csvRowsChecked(const QString& text);
QList<CSVRow> csvRows(const QString& text);
