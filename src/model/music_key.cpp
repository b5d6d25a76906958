/*
 * Turns keys written as Camelot codes or note names into one canonical text, "F# major" or "Bb
 * minor", and derives the Camelot code, display form and sort text from it. normalize() tries the
 * Camelot pattern first, then a note letter with an optional accidental and mode word; camelot(),
 * pretty(), sortKey() and allKeys() all pass through it. Pitch classes 0–11 index the header's
 * name and Camelot tables. compatible() reads the code text alone.
 */
#include "model/music_key.h"

#include <QRegularExpression>
#include <charconv>
#include <limits>

#include "model/text.h"

namespace MusicKey {

namespace {

// Only the seven uppercase letters match, so callers uppercase first.
std::optional<int> pitchOfLetter(const QString& letter) {
    static const struct {
        const char16_t* name;
        int pitch;
    } letters[] = {{u"C", 0}, {u"D", 2}, {u"E", 4}, {u"F", 5}, {u"G", 7}, {u"A", 9}, {u"B", 11}};
    for (const auto& l : letters)
        if (letter == QStringView(l.name)) return l.pitch;
    return std::nullopt;
}

// pitch must lie in 0–11; minors spell C# and G# where majors spell Db and Ab.
QString keyText(int pitch, bool minor) {
    return minor ? QString::fromLatin1(minorNames[pitch]) + QStringLiteral(" minor")
                 : QString::fromLatin1(majorNames[pitch]) + QStringLiteral(" major");
}

// B names the major key whose Camelot number matches, and A names its relative minor nine
// semitones up: 8B is C major, 8A is A minor.
std::optional<QString> fromCamelot(const QString& upper) {
    static const QRegularExpression pattern(QStringLiteral("^(1[0-2]|[1-9])\\s*([AB])$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const auto match = pattern.match(upper);
    if (!match.hasMatch()) return std::nullopt;
    const int number = match.captured(1).toInt();
    // The search always stops, as majorCamelot holds each of 1–12 once.
    int pitch = 0;
    while (majorCamelot[pitch] != number) ++pitch;
    if (match.captured(2) == u"B") return keyText(pitch, false);
    return keyText((pitch + 9) % 12, true);
}

std::optional<QString> fromNote(const QString& text) {
    const QStringList chars = Text::graphemes(text);
    if (chars.isEmpty()) return std::nullopt;
    const auto letterPitch = pitchOfLetter(chars[0].toUpper());
    if (!letterPitch) return std::nullopt;
    int pitch = *letterPitch;
    qsizetype restStart = 1;
    if (chars.size() > 1) {
        const QString& accidental = chars[1];
        if (accidental == u"#" || accidental == u"♯") {
            pitch += 1;
            restStart = 2;
        } else if (accidental == u"b" || accidental == u"♭") {
            pitch -= 1;
            restStart = 2;
        }
    }
    // Wraps flats and sharps past C: Cb reads as B major, B# as C major.
    pitch = (pitch + 12) % 12;
    const QString rest = Text::trimSpacesTabs(chars.mid(restStart).join(QString()));
    const QString lower = rest.toLower();
    // Only an uppercase M alone means major, so "Cm" is minor; any other remainder, empty
    // included, reads as major.
    const bool major = rest == u"M" || lower.startsWith(u"maj");
    const bool minor = !major && lower.startsWith(u"m");
    return keyText(pitch, minor);
}

// A whole-text decimal integer with an optional sign, as the codes are written.
std::optional<long long> parseInteger(const QString& text) {
    std::string s = text.toStdString();
    // from_chars takes no plus, so one is dropped; a second ("++5") is refused.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+') return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

const QStringList& allKeys() {
    static const QStringList keys = [] {
        QStringList out;
        for (int number = 1; number <= 12; ++number) {
            for (const char* letter : {"A", "B"})
                out.append(*normalize(QString::number(number) + QLatin1String(letter)));
        }
        return out;
    }();
    return keys;
}

std::optional<QString> normalize(const QString& text) {
    const QString t = Text::trimWhitespace(text);
    if (t.isEmpty()) return std::nullopt;
    // The pattern admits only the numbers 1–12, so a match always names a key.
    if (auto key = fromCamelot(t.toUpper())) return key;
    return fromNote(t);
}

std::optional<QString> camelot(const QString& key) {
    const auto k = normalize(key);
    if (!k) return std::nullopt;
    const QStringList parts = k->split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2) return std::nullopt;
    const bool minor = parts[1] == u"minor";
    const auto& names = minor ? minorNames : majorNames;
    for (int i = 0; i < 12; ++i) {
        if (parts[0] != QLatin1String(names[i])) continue;
        // A minor key's relative major lies three semitones up: A minor (9) takes majorCamelot[0]
        // and gives 8A.
        return minor ? QString::number(majorCamelot[(i + 3) % 12]) + QStringLiteral("A")
                     : QString::number(majorCamelot[i]) + QStringLiteral("B");
    }
    return std::nullopt;
}

QString pretty(const QString& text) {
    auto k = normalize(text);
    if (!k) return text;
    // Canonical names hold a lowercase b only as a flat before the space: "Bb minor" becomes "B♭
    // minor".
    return k->replace(u'#', u'♯').replace(QStringLiteral("b "), QStringLiteral("♭ "));
}

QString sortKey(const QString& text) {
    const auto code = camelot(text);
    if (!code) return QStringLiteral("zz");
    // Zero-padding makes text order follow the wheel, "08A" before "12B"; "zz" sorts after every
    // code.
    const int number = code->left(code->size() - 1).toInt();
    return QStringLiteral("%1%2").arg(number, 2, 10, QLatin1Char('0')).arg(code->right(1));
}

QStringList compatible(const QString& code) {
    if (code.isEmpty()) return {};
    // The code is not normalized: its last grapheme is the letter and what precedes must be an
    // integer; 12A gives 12A, 1A, 11A, 12B.
    const QStringList chars = Text::graphemes(code);
    const QString letter = chars.last();
    const auto parsed = parseInteger(chars.mid(0, chars.size() - 1).join(QString()));
    if (!parsed) return {};
    const long long n = *parsed;
    const QString other = letter == u"A" ? QStringLiteral("B") : QStringLiteral("A");
    // (n + 10) mod 12 without overflowing at the top of the range.
    const long long back = n <= std::numeric_limits<long long>::max() - 10 ? (n + 10) % 12 : ((n % 12) + 10) % 12;
    return {code, QString::number(n % 12 + 1) + letter, QString::number(back + 1) + letter, QString::number(n) + other};
}

}  // namespace MusicKey
