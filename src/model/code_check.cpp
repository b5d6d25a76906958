#include "model/code_check.h"

#include <QRegularExpression>
#include <algorithm>

#include "model/text.h"

namespace CodeCheck {

namespace {

// Decides whether clean() can take its one-pass path; a surrogate unit is at least 0xD800, so any
// character outside the BMP sends the text down the grapheme path.
bool isAsciiOnly(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// A character is a letter or number by its first code point, as the user sees it.
char32_t firstCodePoint(const QString& character) {
    if (character.isEmpty()) return 0;
    // A lone high surrogate at the end yields its own unit value, not a combined code point.
    if (character[0].isHighSurrogate() && character.size() > 1)
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isLetterOrNumber(const QString& character) {
    const char32_t cp = firstCodePoint(character);
    return QChar::isLetter(cp) || QChar::isNumber(cp);
}

bool isNumber(const QString& character) { return QChar::isNumber(firstCodePoint(character)); }

bool isWhitespace(const QString& character) { return QChar::isSpace(firstCodePoint(character)); }

// A character that reads as one decimal digit 0–9 on its own.
std::optional<int> decimalDigit(const QString& character) {
    // Only a single ASCII unit counts here, so a Unicode number such as an Arabic-Indic digit
    // passes isNumber yet yields no digit.
    if (character.size() != 1) return std::nullopt;
    const char16_t c = character[0].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    return c - u'0';
}

// Weights run 1 to 9 over the body, and the sum starts at 1 for the leading T. For nine zeros the
// sum is 1, giving 9; the outer % 10 turns a remainder of 0 into 0 rather than 10.
int iswcCheck(const int (&digits)[9]) {
    int sum = 1;  // the leading T
    for (int i = 0; i < 9; ++i) sum += (i + 1) * digits[i];
    return (10 - sum % 10) % 10;
}

}  // namespace

QString Result::message() const {
    switch (kind_) {
        case Kind::invalid:
            return message_;
        case Kind::empty:
            return QStringLiteral("Not entered");
        case Kind::valid:
            return QStringLiteral("Valid");
    }
    // Reached only if kind_ holds a value outside the three enumerators.
    return {};
}

QString clean(const QString& text) {
    const auto isCleanUnit = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); };
    // Empty text also passes all_of and comes back as is.
    if (std::all_of(text.begin(), text.end(), isCleanUnit)) return text;  // already clean: share it
    if (isAsciiOnly(text)) {
        // One pass: upper-case and keep A–Z and 0–9.
        QString out(text.size(), Qt::Uninitialized);
        char16_t* w = reinterpret_cast<char16_t*>(out.data());
        qsizetype n = 0;
        for (QChar c : text) {
            char16_t u = c.unicode();
            if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - (u'a' - u'A'));
            // Example: "us-rc1" keeps U, S, R, C, 1, so n is 5 and the result is "USRC1".
            if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) w[n++] = u;
        }
        out.truncate(n);
        return out;
    }
    QString out;
    // Upper-cases first and then keeps whole graphemes whose first code point is a letter or
    // number, so combining marks stay with their base.
    for (const QString& character : Text::graphemes(text.toUpper()))
        if (isLetterOrNumber(character)) out.append(character);
    return out;
}

Result isrc(const QString& text) {
    const QString c = clean(text);
    if (c.isEmpty()) return Result::empty();
    // Length counts graphemes, so a 12-character code containing non-ASCII letters passes here and
    // then fails the ASCII-only shape below.
    if (Text::graphemeCount(c) != 12)
        return Result::invalid(QStringLiteral("ISRC must be 12 characters (CC-XXX-YY-NNNNN)"));
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{2}[A-Z0-9]{3}[0-9]{7}$"));
    if (!shape.match(c).hasMatch())
        return Result::invalid(QStringLiteral("ISRC format is 2 letters, 3 letters/digits, then 7 digits"));
    return Result::valid();
}

QString formatISRC(const QString& text) {
    const QStringList c = Text::graphemes(clean(text));
    // Does no validation: any 12 graphemes get dashes. For example, "usrc17607839" becomes
    // "US-RC1-76-07839".
    if (c.size() != 12) return text.toUpper();
    const auto part = [&](qsizetype from, qsizetype count) { return c.mid(from, count).join(QString()); };
    return part(0, 2) + u'-' + part(2, 3) + u'-' + part(5, 2) + u'-' + part(7, 5);
}

Result iswc(const QString& text) {
    const QStringList c = Text::graphemes(clean(text));
    if (c.isEmpty()) return Result::empty();
    // One result is shared by every shape failure; only a wrong check digit gets its own message.
    const Result format = Result::invalid(QStringLiteral("ISWC format is T-123.456.789-C"));
    // Eleven graphemes means T, nine body digits and the check digit. The T test runs after
    // clean(), so a lower-case t is accepted.
    if (c.size() != 11 || c[0] != u"T") return format;
    int digits[10];
    for (int i = 0; i < 10; ++i) {
        const auto d = decimalDigit(c[i + 1]);
        if (!d) return format;
        digits[i] = *d;
    }
    // The first nine digits are copied out because iswcCheck takes a reference to an array of
    // exactly nine.
    int body[9];
    std::copy(digits, digits + 9, body);
    const int expected = iswcCheck(body);
    if (digits[9] == expected) return Result::valid();
    return Result::invalid(QStringLiteral("ISWC check digit should be ") + QString::number(expected));
}

QString formatISWC(const QString& text) {
    const QStringList c = Text::graphemes(clean(text));
    if (c.size() != 11) return text.toUpper();
    const auto part = [&](qsizetype from, qsizetype count) { return c.mid(from, count).join(QString()); };
    // The first grapheme is written as T without being checked; "t1234567890" becomes
    // "T-123.456.789-0".
    return QStringLiteral("T-") + part(1, 3) + u'.' + part(4, 3) + u'.' + part(7, 3) + u'-' + part(10, 1);
}

std::optional<int> iswcCheckDigit(const QString& text) {
    int digits[9];
    int count = 0;
    // Non-digit graphemes, including the T and any separators, are skipped. "T-123.456.789" sums
    // to 1 + 285 = 286, so the check digit is 4. A tenth digit returns none at once.
    for (const QString& character : Text::graphemes(text)) {
        const auto d = decimalDigit(character);
        if (!d) continue;
        if (count == 9) return std::nullopt;
        digits[count++] = *d;
    }
    if (count != 9) return std::nullopt;
    return iswcCheck(digits);
}

// Weights alternate 3, 1, 3 starting from the rightmost digit. For "03600029145" the sum is 58,
// giving 2. Any non-digit grapheme gives none.
std::optional<int> gtinCheck(const QString& text) {
    const QStringList chars = Text::graphemes(text);
    if (chars.isEmpty()) return std::nullopt;
    int sum = 0;
    int weight = 3;
    for (qsizetype i = chars.size() - 1; i >= 0; --i) {
        const auto d = decimalDigit(chars[i]);
        if (!d) return std::nullopt;
        sum += *d * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

Result upc(const QString& text) {
    QStringList digits;
    // Collects every Unicode number. A non-ASCII one then makes gtinCheck fail, which is reported
    // as a check-digit mismatch rather than a length error.
    for (const QString& character : Text::graphemes(text))
        if (isNumber(character)) digits.append(character);
    // Emptiness is judged on the raw text, so letters alone give 0 digits and count as invalid,
    // not empty.
    if (Text::trimSpacesTabs(text).isEmpty()) return Result::empty();
    if (digits.size() != 12 && digits.size() != 13)
        return Result::invalid(QStringLiteral("UPC has 12 digits, EAN has 13"));
    const auto check = gtinCheck(digits.mid(0, digits.size() - 1).join(QString()));
    const auto last = decimalDigit(digits.last());
    if (!check || !last || *last != *check)
        return Result::invalid(QStringLiteral("Barcode check digit does not match"));
    return Result::valid();
}

Result ipi(const QString& text) {
    const QString t = Text::trimSpacesTabs(text);
    if (t.isEmpty()) return Result::empty();
    qsizetype digits = 0;
    qsizetype rest = 0;
    for (const QString& character : Text::graphemes(t)) {
        if (isNumber(character)) ++digits;
        // Digits are also counted in rest, so the two counts are equal only when everything
        // besides whitespace and '-' is a number; "123-456-789" gives 9 and 9.
        if (!isWhitespace(character) && character != u"-") ++rest;
    }
    if (digits == rest && digits >= 9 && digits <= 11) return Result::valid();
    return Result::invalid(QStringLiteral("IPI/CAE numbers have 9 to 11 digits"));
}

// Prefixes are matched against the cleaned text, so only upper-case letter-and-digit prefixes can
// match. With "PA", the input "pa 123" cleans to "PA123" and is valid.
Result copyrightReg(const QString& text, const QStringList& prefixes) {
    const QString c = clean(text);
    if (c.isEmpty()) return Result::empty();
    for (const QString& prefix : prefixes) {
        if (!c.startsWith(prefix)) continue;
        const QStringList rest = Text::graphemes(c.mid(prefix.size()));
        if (!rest.isEmpty() && std::all_of(rest.begin(), rest.end(), isNumber)) return Result::valid();
    }
    // With no prefixes every non-empty input is invalid, and the message shows an empty example.
    const QString example = prefixes.isEmpty() ? QString() : prefixes.first();
    return Result::invalid(QStringLiteral("Expected ") + prefixes.join(QStringLiteral(" or ")) +
                           QStringLiteral(" followed by digits (e.g. ") + example + QStringLiteral(" 0000123456)"));
}

}  // namespace CodeCheck
