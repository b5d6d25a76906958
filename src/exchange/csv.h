#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>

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

    // The line (from 1) of the file on which the row begins.
    int line() const { return line_; }

private:
    std::shared_ptr<const Header> header_;
    QStringList cells_;
    int line_ = 0;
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
