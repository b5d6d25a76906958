#include "exchange/csv.h"

#include "model/text.h"

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kLF = u'\n';
constexpr QChar kCR = u'\r';
constexpr QChar kBOM = QChar(0xFEFF);

bool needsQuotes(const QString& field) {
    for (const QChar c : field)
        if (c == u',' || c == kQuote || c == kLF || c == kCR) return true;
    return false;
}

// A row of one cell that is empty once spaces and tabs are trimmed.
bool isBlankRow(const QStringList& row) { return row.size() == 1 && Text::trimSpacesTabs(row.front()).isEmpty(); }

struct ParsedRow {
    QStringList cells;
    int line = 0;
};

struct RawParse {
    QList<ParsedRow> rows;
    std::optional<int> unclosedQuoteLine;
};

// The reader: characters are UTF-16 units, which is the same as reading scalar values
// here since every character with a meaning (quote, separator, CR, LF, BOM) is in the
// Basic Multilingual Plane and no surrogate can equal one of them.
RawParse parseRows(const QString& text, QChar separator) {
    RawParse out;
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype i = (size > 0 && data[0] == kBOM) ? 1 : 0;

    QString cell;
    QStringList row;
    bool inQuotes = false;
    int line = 1;  // line of the character at i
    int rowLine = 1;
    int quoteLine = 0;

    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
    };
    const auto endRow = [&] {
        endCell();
        if (!isBlankRow(row)) out.rows.append(ParsedRow{std::move(row), rowLine});
        row = QStringList();
    };

    while (i < size) {
        if (inQuotes) {
            // Copy everything up to the next quote in one piece.
            qsizetype j = i;
            while (j < size && data[j] != kQuote) {
                if (data[j] == kLF) ++line;
                ++j;
            }
            cell.append(QStringView(data + i, j - i));
            if (j >= size) {
                i = j;
                break;
            }
            if (j + 1 < size && data[j + 1] == kQuote) {
                cell.append(kQuote);
                i = j + 2;
            } else {
                inQuotes = false;
                i = j + 1;
            }
            continue;
        }
        // Outside quotes: copy the run of ordinary characters in one piece.
        qsizetype j = i;
        while (j < size) {
            const QChar c = data[j];
            if (c == kLF || c == kCR || c == kQuote || c == separator) break;
            ++j;
        }
        if (j > i) cell.append(QStringView(data + i, j - i));
        if (j >= size) {
            i = j;
            break;
        }
        const QChar c = data[j];
        i = j + 1;
        if (c == kLF) {
            endRow();
            ++line;
            rowLine = line;
        } else if (c == kQuote) {
            inQuotes = true;
            quoteLine = line;
        } else if (c == separator) {
            endCell();
        }
        // A carriage return is dropped.
    }
    if (!cell.isEmpty() || !row.isEmpty()) endRow();
    if (inQuotes) out.unclosedQuoteLine = quoteLine;
    return out;
}

CSV::Parsed toParsed(RawParse&& raw) {
    CSV::Parsed parsed;
    parsed.rows.reserve(raw.rows.size());
    for (ParsedRow& row : raw.rows) parsed.rows.append(std::move(row.cells));
    parsed.unclosedQuoteLine = raw.unclosedQuoteLine;
    return parsed;
}

}  // namespace

namespace CSV {

QString escape(const QString& field) {
    if (!needsQuotes(field)) return field;
    QString quoted = field;
    quoted.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + quoted + kQuote;
}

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

QList<QStringList> parse(const QString& text, QChar separator) { return toParsed(parseRows(text, separator)).rows; }

Parsed parseChecked(const QString& text, QChar separator) { return toParsed(parseRows(text, separator)); }

QChar detectSeparator(const QString& text) {
    bool inQuotes = false;
    bool semicolon = false;
    for (const QChar c : text) {
        if (c == kQuote) {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            if (c == kLF) break;
            if (c == u',') return u',';
            if (c == u';') semicolon = true;
        }
    }
    return semicolon ? QChar(u';') : QChar(u',');
}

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

std::optional<QString> CSVRow::value(const QString& key) const {
    if (!header_) return std::nullopt;
    const auto it = header_->constFind(key);
    if (it == header_->constEnd() || *it >= cells_.size()) return std::nullopt;
    return cells_[*it];
}

QString CSVRow::get(std::initializer_list<QString> names) const { return get(CSVAliases(QStringList(names))); }

QString CSVRow::get(const CSVAliases& aliases) const {
    for (const QString& key : aliases.keys) {
        const std::optional<QString> cell = value(key);
        if (!cell || Text::trimSpacesTabs(*cell).isEmpty()) continue;
        return Text::trimWhitespace(*cell);
    }
    return {};
}

CSVRows csvRowsChecked(const QString& text) {
    CSVRows out;
    RawParse raw = parseRows(text, CSV::detectSeparator(text));
    out.unclosedQuoteLine = raw.unclosedQuoteLine;
    if (raw.rows.size() < 2) return out;
    auto header = std::make_shared<CSVRow::Header>();
    const QStringList& names = raw.rows.front().cells;
    for (qsizetype i = 0; i < names.size(); ++i) header->insert(CSV::key(names[i]), i);
    out.rows.reserve(raw.rows.size() - 1);
    for (qsizetype r = 1; r < raw.rows.size(); ++r)
        out.rows.append(CSVRow(header, std::move(raw.rows[r].cells), raw.rows[r].line));
    return out;
}

QList<CSVRow> csvRows(const QString& text) { return csvRowsChecked(text).rows; }
