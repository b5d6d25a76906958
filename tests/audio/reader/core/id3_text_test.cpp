/*
 * Checks ID3Text, which converts ID3 frame text to and from bytes under encoding numbers 0 to 3.
 * decode turns bytes into a string, and split cuts one terminated string off the front. values
 * reads a whole frame whose first byte names the encoding, and encode and terminator build bytes
 * back. The round-trip loop checks encode and decode against each other.
 */
#include "audio/reader/core/id3_text.h"

#include <gtest/gtest.h>

#include "audio/reader/core/qt_printers.h"

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

TEST(ID3Text, Decode) {
    struct Case {
        QByteArray data;
        uint8_t encoding;
        QString expected;
    };
    const QString e = QStringLiteral("\u00E9");
    // Encoding 0 reads Latin-1, as does an unknown number such as 7. Encoding 1 follows a
    // byte-order mark and is little-endian without one, 2 is big-endian UTF-16, and 3 is UTF-8. An
    // unpaired surrogate becomes U+FFFD.
    const Case cases[] = {
        {bytes({0xFF, 0xFE, 0x41, 0x00}), 1, QStringLiteral("A")},
        {bytes({0xFE, 0xFF, 0x00, 0x41}), 1, QStringLiteral("A")},
        {bytes({0x41, 0x00}), 1, QStringLiteral("A")},
        {bytes({0x00, 0x41}), 2, QStringLiteral("A")},
        {bytes({0xE9}), 0, e},
        {bytes({0xE9}), 3, QString(QChar::ReplacementCharacter)},
        {bytes({0xE9}), 7, e},
        {bytes({0x41, 0x00, 0x42}), 0, QStringLiteral("A") + QChar(0) + QStringLiteral("B")},  // zero kept
        {bytes({0x41, 0x00, 0x42}), 1, QStringLiteral("A")},                                   // odd byte dropped
        {bytes({0x3D, 0xD8, 0x00, 0xDE}), 1, QStringLiteral("\U0001F600")},                    // surrogate pair
        {bytes({0x3D, 0xD8, 0x41, 0x00}), 1, QString(QChar::ReplacementCharacter) + QLatin1Char('A')},
        {bytes({0xFF}), 1, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(ID3Text::decode(c.data, c.encoding), c.expected) << c.data.toHex().data();
}

TEST(ID3Text, Split) {
    struct Case {
        QByteArray data;
        uint8_t encoding;
        QString text;
        QByteArray rest;
    };
    // A terminator must fill a whole code unit, so zeros that straddle two UTF-16 units end
    // nothing. Text with no terminator takes all the bytes and leaves the rest empty.
    const Case cases[] = {
        {bytes({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}), 1, QStringLiteral("A"), bytes({0x42, 0x00})},
        {bytes({0x00, 0x41, 0x00, 0x42}), 2, QStringLiteral("\u0041\u0042"), {}},  // straddling zeros are no end
        {bytes({0x00, 0x41, 0x00, 0x42}), 1, QStringLiteral("\u4100\u4200"), {}},
        {QByteArray("Rock\0Pop", 8), 0, QStringLiteral("Rock"), QByteArray("Pop")},
        {QByteArray("\0", 1), 3, QString(), {}},
        {QByteArray(), 1, QString(), {}},
        {bytes({0x41, 0x00, 0x00}), 1, QStringLiteral("A"), {}},  // zeros straddling two units: no end
    };
    for (const Case& c : cases) {
        const auto [text, rest] = ID3Text::split(c.data, c.encoding);
        EXPECT_EQ(text, c.text) << c.data.toHex().data();
        EXPECT_EQ(rest, c.rest) << c.data.toHex().data();
    }
}

TEST(ID3Text, Values) {
    struct Case {
        QByteArray content;
        QStringList expected;
    };
    // Empty values between terminators are kept, as in A, empty, B, but trailing terminators add
    // nothing. A bare terminator alone still gives one empty value.
    const Case cases[] = {
        {QByteArray("\0Rock\0Pop\0\0", 11), {QStringLiteral("Rock"), QStringLiteral("Pop")}},
        {QByteArray("\0Rock\0", 6), {QStringLiteral("Rock")}},
        {QByteArray("\3", 1), {}},
        {QByteArray("\3\0", 2), {QString()}},
        {QByteArray(), {}},
        {QByteArray("\0A\0\0B", 5), {QStringLiteral("A"), QString(), QStringLiteral("B")}},
        {bytes({1, 0xFF, 0xFE, 'a', 0, 0, 0, 0xFF, 0xFE, 'b', 0}), {QStringLiteral("a"), QStringLiteral("b")}},
        // An odd zero byte inside UTF-16 is no terminator; the stray U+0000 at the end is trimmed.
        {bytes({2, 0, 'x', 0, 0}), {QStringLiteral("x")}},
    };
    for (const Case& c : cases) EXPECT_EQ(ID3Text::values(c.content), c.expected) << c.content.toHex().data();
}

// A frame of millions of terminators is read in linear time.
TEST(ID3Text, ValuesOfManyTerminators) {
    // Eight MiB of zeros, read as Latin-1 and then as UTF-16, still gives a single empty value.
    // Four zeros between A and B give three empty values.
    const QByteArray zeros(8 * 1024 * 1024, '\0');
    EXPECT_EQ(ID3Text::values(QByteArray(1, '\0') + zeros), QStringList{QString()});
    EXPECT_EQ(ID3Text::values(QByteArray(1, '\1') + zeros + "x"), QStringList{QString()});  // lone byte dropped
    const QStringList texts = ID3Text::values(QByteArray("\0A", 2) + zeros.left(4) + "B");
    EXPECT_EQ(texts, QStringList({QStringLiteral("A"), QString(), QString(), QString(), QStringLiteral("B")}));
}

TEST(ID3Text, EncodeAndRoundTrip) {
    const QString e = QStringLiteral("\u00E9");
    // Encoding 1 writes a little-endian byte-order mark first, 2 writes big-endian with no mark,
    // and under 0 a character outside Latin-1 becomes a question mark.
    EXPECT_EQ(ID3Text::encode(e, 1), bytes({0xFF, 0xFE, 0xE9, 0x00}));
    EXPECT_EQ(ID3Text::encode(e, 2), bytes({0x00, 0xE9}));
    EXPECT_EQ(ID3Text::encode(e, 3), bytes({0xC3, 0xA9}));
    EXPECT_EQ(ID3Text::encode(e, 0), bytes({0xE9}));
    EXPECT_EQ(ID3Text::encode(QStringLiteral("\u4E2D"), 0), QByteArray("?"));
    // Encodings 1 and 2 end with two zero bytes; 3 and an unknown number such as 9 end with one.
    EXPECT_EQ(ID3Text::terminator(1), QByteArray(2, '\0'));
    EXPECT_EQ(ID3Text::terminator(9), QByteArray(1, '\0'));
    EXPECT_EQ(ID3Text::terminatorLength(2), 2);
    EXPECT_EQ(ID3Text::terminatorLength(3), 1);
    const QString texts[] = {QString(), QStringLiteral("Plain"), QStringLiteral("Beyonc\u00E9 \u00BD"),
                             QStringLiteral("\u6771\u4EAC \U0001F3B5")};
    for (const QString& text : texts) {
        for (uint8_t encoding : {0, 1, 2, 3}) {
            // Encoding 0 is only round-tripped for texts that isLatin1 accepts.
            if (encoding == 0 && !ID3Text::isLatin1(text)) continue;
            EXPECT_EQ(ID3Text::decode(ID3Text::encode(text, encoding), encoding), text) << int(encoding);
        }
    }
    EXPECT_TRUE(ID3Text::isLatin1(QString()));
    // isLatin1 accepts code points up to U+00FF and nothing above them, surrogate pairs included.
    EXPECT_TRUE(ID3Text::isLatin1(QStringLiteral("\u00FF")));
    EXPECT_FALSE(ID3Text::isLatin1(QStringLiteral("\u0100")));
    EXPECT_FALSE(ID3Text::isLatin1(QStringLiteral("\U0001F3B5")));
}

}  // namespace
