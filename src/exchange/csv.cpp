/*
 * Reads and writes comma-separated text. Writing quotes only the fields that need it and ends
 * every row, the last one included, with CRLF. Reading goes through a streaming Parser that can be
 * fed pieces split anywhere: it carries quote state across pieces, drops carriage returns outside
 * quotes, skips blank rows and records the line each row starts on. CSVSheet pulls pieces from a
 * string or a TextFile and settles the separator before the parser starts. It makes the first row
 * a shared header of normalized keys and column indexes, which CSVRow uses to find cells by alias.
 */
#include "exchange/csv.h"

#include "model/text.h"
#include "platform/error.h"

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kLF = u'\n';
constexpr QChar kCR = u'\r';
constexpr QChar kBOM = QChar(0xFEFF);

// A semicolon never forces quoting, because write always separates with commas.
bool needsQuotes(const QString& field) {
    for (const QChar c : field)
        if (c == u',' || c == kQuote || c == kLF || c == kCR) return true;
    return false;
}

// A cell of nothing but spaces and tabs, tested without copying it.
bool isBlank(const QString& cell) {
    for (const QChar c : cell)
        if (c != u' ' && c != u'\t') return false;
    return true;
}

// A row of one cell that is empty once spaces and tabs are trimmed.
bool isBlankRow(const QStringList& row) { return row.size() == 1 && isBlank(row.front()); }

// The pieces in which text in memory is fed to the reader, so that the rows of one piece at
// most are held at once.
constexpr qsizetype kPieceUnits = 1 << 20;

// The whole text is fed as one piece, and finish must run before the rows are drained, or a last
// row with no trailing LF would stay pending.
CSV::Parsed parseWhole(QStringView text, QChar separator) {
    CSV::Parser parser(separator);
    parser.feed(text);
    parser.finish();
    CSV::Parsed parsed;
    while (auto row = parser.takeRow()) parsed.rows.append(std::move(row->cells));
    parsed.unclosedQuoteLine = parser.unclosedQuoteLine();
    return parsed;
}

}  // namespace

namespace CSV {

// Inner quotes are doubled and the field is wrapped, as a"b,c becomes "a""b,c".
QString escape(const QString& field) {
    if (!needsQuotes(field)) return field;
    QString quoted = field;
    quoted.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + quoted + kQuote;
}

// Nothing checks that a row is as wide as the header; for header {a,b} and row {1, x,y} the output
// is a,b CRLF 1,"x,y" CRLF.
QString write(const QStringList& header, const QList<QStringList>& rows) {
    QString out;
    const auto line = [&out](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) out.append(u',');
            out.append(escape(cells[i]));
        }
        out.append(QLatin1String("\r\n"));
    };
    line(header);
    for (const QStringList& row : rows) line(row);
    return out;
}

QList<QStringList> parse(const QString& text, QChar separator) { return parseWhole(text, separator).rows; }

Parsed parseChecked(const QString& text, QChar separator) { return parseWhole(text, separator); }

// The first comma outside quotes decides for a comma; an LF outside quotes decides for a semicolon
// if one came before it, else for a comma. So a;b LF gives ';' and a;b,c gives ','. A doubled
// quote toggles twice and leaves the state unchanged; once decided, later calls change nothing.
bool SeparatorScan::scan(QStringView piece) {
    for (const QChar c : piece) {
        if (found_) break;
        if (c == kQuote) {
            inQuotes_ = !inQuotes_;
        } else if (!inQuotes_) {
            if (c == kLF) found_ = semicolon_ ? QChar(u';') : QChar(u',');
            if (c == u',') found_ = QChar(u',');
            if (c == u';') semicolon_ = true;
        }
    }
    return found_.has_value();
}

// With no line end seen, the text is judged as one line: a semicolon if any was seen, otherwise a
// comma.
QChar SeparatorScan::separator() const { return found_.value_or(semicolon_ ? QChar(u';') : QChar(u',')); }

QChar detectSeparator(const QString& text) {
    SeparatorScan scan;
    scan.scan(text);
    return scan.separator();
}

// The reader: characters are UTF-16 units, which is the same as reading scalar values here
// since every character with a meaning (quote, separator, CR, LF, BOM) is in the Basic
// Multilingual Plane and no surrogate can equal one of them; so a piece may end anywhere.
void Parser::feed(QStringView piece) {
    const QChar* data = piece.data();
    const qsizetype size = piece.size();
    qsizetype i = 0;
    // A byte order mark is skipped only as the very first unit of the first non-empty piece.
    if (!started_ && size > 0) {
        started_ = true;
        if (data[0] == kBOM) i = 1;
    }
    // The previous piece ended on a quote: a quote here makes it an escaped pair, anything else
    // means it closed the cell, and this character is then read outside quotes.
    if (quoteEndsPiece_ && i < size) {
        quoteEndsPiece_ = false;
        if (data[i] == kQuote) {
            cell_.append(kQuote);
            ++i;
        } else {
            inQuotes_ = false;
        }
    }
    while (i < size) {
        if (inQuotes_) {
            // Copy everything up to the next quote in one piece.
            qsizetype j = i;
            while (j < size && data[j] != kQuote) {
                if (data[j] == kLF) ++line_;
                ++j;
            }
            cell_.append(QStringView(data + i, j - i));
            if (j >= size) break;
            // A quote as the last unit cannot yet be told apart from the first of a pair.
            if (j + 1 >= size) {
                quoteEndsPiece_ = true;  // closing, or the first of two: the next piece tells
                break;
            }
            if (data[j + 1] == kQuote) {
                cell_.append(kQuote);
                i = j + 2;
            } else {
                inQuotes_ = false;
                i = j + 1;
            }
            continue;
        }
        // Outside quotes: copy the run of ordinary characters in one piece.
        qsizetype j = i;
        while (j < size) {
            const QChar c = data[j];
            if (c == kLF || c == kCR || c == kQuote || c == separator_) break;
            ++j;
        }
        if (j > i) cell_.append(QStringView(data + i, j - i));
        if (j >= size) break;
        const QChar c = data[j];
        i = j + 1;
        // line_ also counts LFs inside quoted cells, so rowLine_ is the physical line the next row
        // starts on.
        if (c == kLF) {
            endRow();
            ++line_;
            rowLine_ = line_;
        } else if (c == kQuote) {
            inQuotes_ = true;
            quoteLine_ = line_;
        } else if (c == separator_) {
            endCell();
        }
        // A carriage return is dropped.
    }
}

// A quote left pending at the end can only have been a closing one. The last row is emitted even
// when its quote never closed; in that case the line where that quote opened is recorded.
void Parser::finish() {
    if (quoteEndsPiece_) {
        quoteEndsPiece_ = false;
        inQuotes_ = false;
    }
    if (!cell_.isEmpty() || !row_.isEmpty()) endRow();
    if (inQuotes_) unclosedQuoteLine_ = quoteLine_;
}

// Rows are handed out by index rather than removed from the front; once all are taken, the buffer
// is cleared so the next feed starts empty.
std::optional<Row> Parser::takeRow() {
    if (taken_ >= rows_.size()) {
        rows_.clear();
        taken_ = 0;
        return std::nullopt;
    }
    return std::move(rows_[taken_++]);
}

// The cell is reset so the next one starts empty whatever the move left behind.
void Parser::endCell() {
    row_.append(std::move(cell_));
    cell_ = QString();
}

void Parser::endRow() {
    endCell();
    // A line of only spaces and tabs is dropped, but a line holding just "," has two cells and is
    // kept.
    if (!isBlankRow(row_)) rows_.append(Row{std::move(row_), rowLine_});
    row_ = QStringList();
}

// Lowercases the name, then keeps only letters and digits: "Release Date" becomes releasedate and
// "BPM (avg)" becomes bpmavg. A surrogate pair is judged as one code point, and a lone surrogate
// is dropped.
QString key(const QString& name) {
    const QString lower = name.toLower();
    QString out;
    out.reserve(lower.size());
    // Letter and number classes are decided per code point.
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower[i];
        if (c.isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, lower[i + 1]);
            if (QChar::isLetterOrNumber(code)) out.append(QStringView(lower).mid(i, 2));
            ++i;
        } else if (c.isLetterOrNumber()) {
            out.append(c);
        }
    }
    return out;
}

}  // namespace CSV

CSVAliases::CSVAliases(std::initializer_list<const char*> names) {
    keys.reserve(qsizetype(names.size()));
    for (const char* name : names) keys.append(CSV::key(QString::fromUtf8(name)));
}

CSVAliases::CSVAliases(const QStringList& names) {
    keys.reserve(names.size());
    for (const QString& name : names) keys.append(CSV::key(name));
}

// The cell is returned untrimmed; nullopt means no header, an unknown key, or a row shorter than
// the header.
std::optional<QString> CSVRow::value(const QString& key) const {
    if (!header_) return std::nullopt;
    const auto it = header_->constFind(key);
    if (it == header_->constEnd() || *it >= cells_.size()) return std::nullopt;
    return cells_[*it];
}

QString CSVRow::get(std::initializer_list<QString> names) const { return get(CSVAliases(QStringList(names))); }

// Aliases are tried in order, and the first whose cell exists and is not blank wins; with aliases
// title and name, a blank title falls through to name.
std::optional<qsizetype> CSVRow::firstFilled(const CSVAliases& aliases) const {
    if (!header_) return std::nullopt;
    for (const QString& key : aliases.keys) {
        const auto it = header_->constFind(key);
        if (it == header_->constEnd() || *it >= cells_.size() || isBlank(cells_[*it])) continue;
        return *it;
    }
    return std::nullopt;
}

QString CSVRow::get(const CSVAliases& aliases) const {
    const auto column = firstFilled(aliases);
    return column ? Text::trimWhitespace(cells_[*column]) : QString();
}

// The cell is moved out and left empty, so a second take with the same aliases moves on to the
// next filled alias or returns empty.
QString CSVRow::take(const CSVAliases& aliases) {
    const auto column = firstFilled(aliases);
    if (!column) return {};
    QString cell = std::move(cells_[*column]);
    cells_[*column] = QString();
    return std::move(cell).trimmed();  // in place: the cell is no one else's
}

CSVSheet::CSVSheet(QString text) : text_(std::move(text)) {}

CSVSheet::CSVSheet(ExchangeFiles::TextFile file) : file_(std::make_unique<ExchangeFiles::TextFile>(std::move(file))) {}

CSVSheet::CSVSheet(CSVSheet&&) noexcept = default;
CSVSheet::~CSVSheet() = default;

// An empty piece means the input is used up; text is cut into pieces of at most kPieceUnits units.
QString CSVSheet::readPiece() {
    if (file_) return file_->readBlock();
    const QString piece = text_.mid(textAt_, kPieceUnits);
    textAt_ += piece.size();
    return piece;
}

// The call that finishes the parser still returns true so that next drains the final rows; only a
// later call returns false. Empty input creates the parser and finishes at once.
bool CSVSheet::fill() {
    if (ended_) return false;
    if (!parser_) {
        // The separator is known from the first line; the pieces read until then are fed next.
        CSV::SeparatorScan scan;
        QStringList read;
        for (QString piece = readPiece(); !piece.isEmpty(); piece = readPiece()) {
            read.append(std::move(piece));
            if (scan.scan(read.back())) break;
        }
        parser_.emplace(scan.separator());
        for (const QString& piece : read) parser_->feed(piece);
        if (!read.isEmpty()) return true;
    } else if (const QString piece = readPiece(); !piece.isEmpty()) {
        parser_->feed(piece);
        return true;
    }
    parser_->finish();
    ended_ = true;
    return true;
}

// The first row left after blank rows are skipped becomes the header, shared by every later row;
// it is never returned itself.
std::optional<CSVRow> CSVSheet::next() {
    for (;;) {
        if (parser_) {
            if (std::optional<CSV::Row> row = parser_->takeRow()) {
                if (header_) return CSVRow(header_, std::move(row->cells), row->line);
                auto header = std::make_shared<CSVRow::Header>();
                for (qsizetype i = 0; i < row->cells.size(); ++i) header->insert(CSV::key(row->cells[i]), i);
                header_ = std::move(header);
                continue;
            }
        }
        if (!fill()) return std::nullopt;
    }
}

// unclosedQuoteLine is only set by finish, so this check means something only after next has
// returned nullopt.
void CSVSheet::checkQuotesClosed() const {
    if (const auto line = unclosedQuoteLine())
        throw AppError(
            AppError::Domain::data,
            QStringLiteral("Line %1 opens a quoted cell that is never closed, so nothing was imported.").arg(*line));
}

// Progress is the share of file bytes or text units consumed, and 1.0 once the parser has
// finished.
double CSVSheet::progress() const {
    if (ended_) return 1.0;
    if (file_) return file_->size() > 0 ? double(file_->position()) / double(file_->size()) : 0.0;
    return text_.isEmpty() ? 0.0 : double(textAt_) / double(text_.size());
}

// Reads the whole text through a sheet, so every data row, without the header, is held in memory
// at once.
CSVRows csvRowsChecked(const QString& text) {
    CSVRows out;
    CSVSheet sheet(text);
    while (std::optional<CSVRow> row = sheet.next()) out.rows.append(std::move(*row));
    out.unclosedQuoteLine = sheet.unclosedQuoteLine();
    return out;
}

QList<CSVRow> csvRows(const QString& text) { return csvRowsChecked(text).rows; }
