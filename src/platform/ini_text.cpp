// Qt's INI settings text, both ways. The rules here are those Qt's own reader and writer
// follow (they are what the settings files on users' disks hold), written out so that the
// program can check every byte of its settings file as it saves it.
#include "platform/ini_text.h"

#include <QDataStream>
#include <QDateTime>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <optional>

namespace IniText {

namespace {

// Upper-case digits indexed by a nibble, for the %XX and %UXXXX key escapes.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a hex digit: anything that is not 0-9 or a-f is treated as upper case.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// ---- Writing ----

void appendKey(const QString& key, QByteArray& out) {
    for (const QChar character : key) {
        const char16_t c = character.unicode();
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        // A slash inside a key becomes a backslash, and readKey turns every backslash back into a
        // slash. A real backslash is not plain, so the branch below writes it as "%5C".
        if (c == '/') {
            out += '\\';
        } else if (plain) {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0xF];
        }
    }
}

// Streams the variant at the given QDataStream version and maps each byte to the Latin-1 character
// with the same code, one character per byte. appendEscaped later escapes the high characters so
// the file stays ASCII.
QString streamed(const QVariant& value, QDataStream::Version version, const char* type) {
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(version);
        stream << value;
    }
    return QLatin1String(type) + QString::fromLatin1(bytes) + QLatin1Char(')');
}

// One value as text, before escaping.
QString valueText(const QVariant& value) {
    // A one-item QVariantList reaches this switch from appendValue and falls to the default, so it
    // is streamed as @Variant.
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return QStringLiteral("@Invalid()");
        case QMetaType::QByteArray:
            return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + QLatin1Char(')');
        case QMetaType::QString:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
        case QMetaType::Float:
        case QMetaType::Double: {
            // Numbers and booleans are written as their toString text, so they read back as
            // strings: typed() keeps anything without a leading '@' as plain text.
            const QString text = value.toString();
            // A NUL would read back as the end of the text.
            if (text.contains(QChar::Null)) return QStringLiteral("@String(") + text + QLatin1Char(')');
            // A leading '@' is doubled so the reader does not take the text for a typed value;
            // typed() strips one '@' again.
            if (text.startsWith(QLatin1Char('@'))) return QLatin1Char('@') + text;
            return text;
        }
        case QMetaType::QRect: {
            const QRect r = value.toRect();
            // Example: QRect(10, 20, 300, 200) becomes "@Rect(10 20 300 200)", which holds width
            // and height rather than corners.
            return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        case QMetaType::QSize: {
            const QSize s = value.toSize();
            return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
        }
        case QMetaType::QPoint: {
            const QPoint p = value.toPoint();
            return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
        }
        case QMetaType::QDateTime:
            // typed() reads each back at the same stream version, which it chooses from the
            // prefix.
            return streamed(value, QDataStream::Qt_5_6, "@DateTime(");
        default:
            return streamed(value, QDataStream::Qt_4_0, "@Variant(");
    }
}

void appendHexEscape(char16_t c, QByteArray& out) {
    out += "\\x";
    // The code is written in lower-case hex without padding, so U+0001 becomes "\x1". The reader
    // takes every hex digit that follows, which is why appendEscaped tracks afterNumberEscape.
    out += QByteArray::number(uint(c), 16);
}

// The text with C escapes: control characters always, and for the binary kinds (whose
// characters stand for bytes) everything from 0x7F up, so that those stay ASCII; other
// text is UTF-8. Quoted where a comma would make it a list, a semicolon a comment or an
// equals sign a key, or where spaces at its ends would be lost.
void appendEscaped(const QString& text, QByteArray& out) {
    const bool binary = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
                        text.startsWith(QLatin1String("@DateTime("));
    const qsizetype start = out.size();
    bool quoted = false;
    bool afterNumberEscape = false;  // a hex digit here would lengthen the escape before it
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == ';' || c == ',' || c == '=') quoted = true;
        // This branch skips the reset, so a run of hex digits after an escape is escaped one by
        // one. Example: "\x1" followed by "f2" is written as "\x1\x66\x32", not "\x1f2".
        if (afterNumberEscape && isHexDigit(c)) {
            appendHexEscape(c, out);
            continue;
        }
        afterNumberEscape = false;
        switch (c) {
            case 0:
                out += "\\0";
                afterNumberEscape = true;
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '"':
            case '\\':
                out += '\\';
                out += char(c);
                break;
            default:
                // Control characters without a named escape, and in binary text every character
                // from 0x7F up, become \x escapes.
                if (c < 0x20 || (binary && c >= 0x7F)) {
                    appendHexEscape(c, out);
                    afterNumberEscape = true;
                } else if (c < 0x80) {
                    out += char(c);
                } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    out += text.mid(i, 2).toUtf8();
                    ++i;
                } else {
                    out += QString(QChar(c)).toUtf8();
                }
        }
    }
    // Quoting is decided over the whole text and applied at the end, by inserting the opening
    // quote at start. Edge spaces need it because readTexts trims unquoted blanks.
    if (quoted || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendValue(const QVariant& value, QByteArray& out) {
    const int type = value.typeId();
    // A QStringList is always written as a list, and a QVariantList only when it does not hold
    // exactly one item. One item has no comma, so it would read back as a single value.
    const bool list = type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendEscaped(valueText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty()) {
        out += "@Invalid()";  // as an empty list reads back
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        // readTexts drops the blank after each comma; each item is escaped, and quoted when
        // needed, on its own.
        if (i > 0) out += ", ";
        appendEscaped(valueText(items[i]), out);
    }
}

// ---- Reading ----

// The next logical line from `at`: its bytes and where its first unquoted "=" stands
// (-1 for none). A line ends at a line break outside quotes and not escaped, or at a ";"
// outside quotes, which begins a comment; a ";" at the start makes the line a comment,
// passed over. Blank space before a line is passed over.
struct Line {
    // Offsets into the whole text. start comes after the leading blanks and any skipped comments;
    // end is exclusive and stops before the break or ';' that ended the line.
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
};

// Returns false only when nothing but blanks, breaks and comments remains; `at` moves to where the
// scan stopped.
bool nextLine(const QByteArray& text, qsizetype& at, Line& line) {
    const qsizetype size = text.size();
    qsizetype start = at;
    while (start < size && (isBlank(text[start]) || text[start] == '\n' || text[start] == '\r')) ++start;
    line.equals = -1;
    bool inQuotes = false;
    qsizetype i = start;
    while (i < size) {
        const char c = text[i++];
        if (c == '=') {
            if (!inQuotes && line.equals < 0) line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            // A break straight after start can only follow a skipped comment, because leading
            // breaks were already passed over. It is swallowed, and the scan goes on into the next
            // line.
            if (i == start + 1) {
                ++start;  // the break after a comment
            } else if (!inQuotes) {
                // The break is left unread; the next call passes over it along with the leading
                // blanks.
                --i;
                break;
            }
        } else if (c == '\\') {
            // An escaped character is skipped whole, so an escaped quote, '=' or ';' does not
            // count. An escaped break, together with its CR/LF partner, continues the line.
            if (i < size) {
                const char escaped = text[i++];
                if (i < size && ((escaped == '\n' && text[i] == '\r') || (escaped == '\r' && text[i] == '\n'))) ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            // A ';' first on the line makes the whole line a comment, and start moves past it.
            if (i == start + 1) {
                while (i < size && text[i] != '\n' && text[i] != '\r') ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    at = i;
    line.start = start;
    line.end = i;
    return i > start;
}

// A key as written by appendKey(); other bytes stand for themselves (as Latin-1).
QString readKey(QByteArrayView bytes) {
    // Example: the bytes "Window%20Size" give "Window Size", and "%U4E2D" gives U+4E2D. A '%'
    // without enough hex digits after it stays a literal '%'.
    QString key;
    key.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < bytes.size()) {
            const bool wide = bytes[i + 1] == 'U';
            const qsizetype first = i + 1 + (wide ? 1 : 0);
            const qsizetype digits = wide ? 4 : 2;
            bool whole = first + digits <= bytes.size();
            uint code = 0;
            for (qsizetype d = first; whole && d < first + digits; ++d) {
                whole = isHexDigit(char16_t(uchar(bytes[d])));
                if (whole) code = code * 16 + uint(hexValue(bytes[d]));
            }
            if (whole) {
                // At most four hex digits are read, so the code always fits in the char16_t.
                key += QChar(char16_t(code));
                i = first + digits;
                continue;
            }
        }
        // Bytes outside escapes are taken as Latin-1, one character each, not as UTF-8.
        key += QLatin1Char(c);
        ++i;
    }
    return key;
}

// Trims trailing spaces and tabs, but never below keepBefore, so blanks that came from escapes or
// quotes survive.
void chopBlanks(QString& text, qsizetype keepBefore) {
    qsizetype end = text.size();
    while (end > keepBefore && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t'))) --end;
    text.truncate(end);
}

// The texts of a value: one, or several when it holds commas outside quotes (`isList`).
// Blank space around an item is dropped unless the item holds quotes; escapes give their
// characters, a "\x" or "\0" escape as many digits as follow it.
QStringList readTexts(QByteArrayView bytes, bool& isList) {
    QStringList items;
    QString current;
    isList = false;
    bool inQuotes = false;
    bool quotedItem = false;
    qsizetype keepBefore = 0;  // blanks before here came from escapes or quotes: kept
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(bytes[i])) ++i;
        keepBefore = current.size();
    };
    skipBlanks();
    while (i < size) {
        const char c = bytes[i];
        if (c == '\\') {
            // A backslash as the last byte is dropped.
            if (++i >= size) break;
            const char escaped = bytes[i++];
            static constexpr char kSimple[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                                  {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                                  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            const auto* simple = std::find_if(std::begin(kSimple), std::end(kSimple),
                                              [&](const auto& pair) { return pair[0] == escaped; });
            if (simple != std::end(kSimple)) {
                current += QLatin1Char((*simple)[1]);
            } else if (escaped == 'x') {
                // "\x" takes hex digits for as long as they last, and only the low 16 bits survive
                // the char16_t; "\x" with no digit adds nothing.
                if (i < size && isHexDigit(char16_t(uchar(bytes[i])))) {
                    uint code = 0;
                    while (i < size && isHexDigit(char16_t(uchar(bytes[i]))))
                        code = (code << 4) + uint(hexValue(bytes[i++]));
                    current += QChar(char16_t(code));
                }
            } else if (escaped >= '0' && escaped <= '7') {
                uint code = uint(escaped - '0');
                while (i < size && bytes[i] >= '0' && bytes[i] <= '7') code = (code << 3) + uint(bytes[i++] - '0');
                current += QChar(char16_t(code));
            } else if (escaped == '\n' || escaped == '\r') {
                // A line continued: the break and its partner go.
                if (i < size && (bytes[i] == '\n' || bytes[i] == '\r') && bytes[i] != escaped) ++i;
            }  // any other escaped character is dropped
            keepBefore = current.size();
        } else if (c == '"') {
            ++i;
            quotedItem = true;
            inQuotes = !inQuotes;
            // After a closing quote, blanks up to the next content are skipped.
            if (!inQuotes) skipBlanks();
        } else if (c == ',' && !inQuotes) {
            // An item that held quotes is kept as it is; otherwise the blanks before the comma are
            // dropped.
            if (!quotedItem) chopBlanks(current, keepBefore);
            isList = true;
            items.append(current);
            current.clear();
            quotedItem = false;
            ++i;
            skipBlanks();
        } else {
            // Plain bytes run up to the next backslash, quote or comma and are decoded as UTF-8 in
            // one piece, so a multibyte character is not split.
            qsizetype end = i + 1;
            while (end < size && bytes[end] != '\\' && bytes[end] != '"' && bytes[end] != ',') ++end;
            current += QString::fromUtf8(bytes.sliced(i, end - i));
            i = end;
        }
    }
    // The last item is appended even when it is empty, so an empty value gives one empty string
    // and "a," gives two items.
    if (!quotedItem) chopBlanks(current, keepBefore);
    items.append(current);
    return items;
}

// The numbers of "@Rect(1 2 3 4)" and the like, when there are `count`.
std::optional<QList<int>> numbers(const QString& text, qsizetype open, qsizetype count) {
    // Takes the text between the parenthesis at `open` and the final ')', split on single spaces.
    // Example: "@Rect(1 2 3 4)" with open 5 gives mid(6, 7) = "1 2 3 4". A part that fails to
    // parse becomes 0.
    const QStringList parts = text.mid(open + 1, text.size() - open - 2).split(QLatin1Char(' '));
    if (parts.size() != count) return std::nullopt;
    QList<int> values;
    for (const QString& part : parts) values.append(part.toInt());
    return values;
}

QVariant typed(const QString& text) {
    if (!text.startsWith(QLatin1Char('@'))) return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).mid(11, text.size() - 12).toLatin1();
        if (text.startsWith(QLatin1String("@String("))) return text.mid(8, text.size() - 9);
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            // The slice keeps the closing ')'; the stream reads one variant and leaves that byte
            // unread.
            QByteArray bytes = QStringView(text).mid(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant value;
            stream >> value;
            return value;
        }
        if (text.startsWith(QLatin1String("@Rect(")))
            if (const auto n = numbers(text, 5, 4)) return QRect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
        if (text.startsWith(QLatin1String("@Size(")))
            if (const auto n = numbers(text, 5, 2)) return QSize((*n)[0], (*n)[1]);
        if (text.startsWith(QLatin1String("@Point(")))
            if (const auto n = numbers(text, 6, 2)) return QPoint((*n)[0], (*n)[1]);
        if (text == QLatin1String("@Invalid()")) return QVariant();
    }
    // "@@..." loses one '@', undoing the doubling in valueText; any other unknown '@' form stays
    // as it is.
    if (text.startsWith(QLatin1String("@@"))) return text.mid(1);
    return text;
}

// A list stays a QStringList, with one '@' removed from each "@@" item, unless some item carries a
// typed '@' form. In that case every original item is read through typed() into a QVariantList.
QVariant typedList(const QStringList& texts) {
    QStringList plain = texts;
    for (QString& text : plain) {
        if (!text.startsWith(QLatin1Char('@'))) continue;
        // A lone "@" also counts as typed; typed() then returns it unchanged.
        if (text.size() < 2 || text[1] != QLatin1Char('@')) {
            QVariantList values;
            for (const QString& each : texts) values.append(typed(each));
            return values;
        }
        text.remove(0, 1);
    }
    return plain;
}

}  // namespace

// Sections are sorted by name through QMap, with the unnamed one first as [General]. Inside each
// section, keys keep the map's order.
QByteArray write(const QSettings::SettingsMap& map) {
    // Grouped by the first part of the key; the keys without one first.
    QMap<QString, QList<QSettings::SettingsMap::const_iterator>> groups;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        // Only the first slash splits: "view/window/size" goes to group "view" with the key
        // "window/size", which appendKey writes as "window\size".
        groups[slash < 0 ? QString() : it.key().left(slash)].append(it);
    }
    QByteArray out;
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        if (!out.isEmpty()) out += '\n';
        QByteArray name;
        appendKey(group.key(), name);
        // A real group named "general", in any case, is written as [%general] so the reader keeps
        // it apart from the unnamed group.
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%" + name + "]";
        else
            out += "[" + name + "]";
        out += '\n';
        for (const auto& entry : group.value()) {
            const QString key = group.key().isEmpty() ? entry.key() : entry.key().mid(group.key().size() + 1);
            appendKey(key, out);
            out += '=';
            appendValue(entry.value(), out);
            out += '\n';
        }
    }
    return out;
}

// A later duplicate of a key overwrites the earlier one. Returns false for a section header
// without ']' or a line without '=' that is not a comment, but still reads the rest.
bool read(const QByteArray& bytes, QSettings::SettingsMap& map) {
    bool wellFormed = true;
    QString group;  // with its "/", or empty
    // A UTF-8 byte order mark at the start is passed over.
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    Line line;
    while (nextLine(bytes, at, line)) {
        const QByteArrayView text = QByteArrayView(bytes).sliced(line.start, line.end - line.start);
        if (text.front() == '[') {
            // Without ']', the rest of the line is taken as the name, and the file is marked
            // malformed.
            const qsizetype close = text.indexOf(']');
            if (close < 0) wellFormed = false;
            const QByteArray name = text.sliced(1, close < 0 ? text.size() - 1 : close - 1).toByteArray().trimmed();
            // The "%general" name is taken as Latin-1 rather than through readKey.
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                group.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                group = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                group = readKey(name) + QLatin1Char('/');
            continue;
        }
        if (line.equals < 0) {
            if (text.front() != ';') wellFormed = false;
            continue;
        }
        // Blanks before '=' are dropped from the key; blanks after it are left to readTexts.
        qsizetype keyEnd = line.equals - line.start;
        while (keyEnd > 0 && isBlank(text[keyEnd - 1])) --keyEnd;
        const QString key = group + readKey(text.first(keyEnd));
        bool isList = false;
        const QStringList texts = readTexts(text.sliced(line.equals - line.start + 1), isList);
        // The key carries the group's trailing slash, for example "view/" + "size".
        map.insert(key, isList ? typedList(texts) : typed(texts.front()));
    }
    return wellFormed;
}

}  // namespace IniText
