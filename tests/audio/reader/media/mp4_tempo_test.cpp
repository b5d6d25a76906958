/*
 * Tests MP4Atoms::tempo on byte images built in memory. The image is ftyp, then a 100-byte mdat,
 * then moov holding mvhd and udta/meta/ilst, where a ©nam item comes before the optional tmpo
 * atom. Cases cover one- and two-byte values, the 64-bit size form, meta with and without its
 * four-byte prefix, a missing tempo, an over-long value, a size that runs past its parent, non-MP4
 * input, empty input and a long run of empty atoms.
 */
#include "audio/reader/media/mp4_tempo.h"

#include <gtest/gtest.h>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/file_source.h"

namespace {

// An atom: 32-bit size, type, body.
QByteArray atom(const char* type, const QByteArray& body) {
    QByteArray out;
    // The 32-bit size counts the 8-byte header as well as the body.
    ByteBuffer::appendBE32(out, static_cast<std::uint32_t>(body.size() + 8));
    return out + QByteArray(type, 4) + body;
}

// The same with the 64-bit size form.
QByteArray largeAtom(const char* type, const QByteArray& body) {
    QByteArray out;
    // A size of 1 means a 64-bit size follows the type; here its high word is 0 and its low word
    // is the body length plus the 16-byte header.
    ByteBuffer::appendBE32(out, 1);
    out += QByteArray(type, 4);
    ByteBuffer::appendBE32(out, 0);
    ByteBuffer::appendBE32(out, static_cast<std::uint32_t>(body.size() + 16));
    return out + body;
}

QByteArray tempoData(const QByteArray& value) {
    // A data atom with an 8-byte prefix before the value bytes.
    return atom("data", QByteArray("\x00\x00\x00\x15\x00\x00\x00\x00", 8) + value);
}

// ftyp, mdat, then moov/udta/meta/ilst/tmpo as a tagger writes it.
QByteArray file(const QByteArray& tmpo, bool fullMeta = true) {
    const QByteArray handler = atom("hdlr", QByteArray(25, '\0'));
    // ©nam comes before tmpo, so the search must step over a sibling item.
    const QByteArray ilst = atom("ilst", atom("\xA9nam", tempoData("x")) + tmpo);
    // With fullMeta the meta body starts with four zero bytes before its children; without them
    // the reader must still find hdlr and ilst.
    const QByteArray meta = atom("meta", (fullMeta ? QByteArray(4, '\0') : QByteArray()) + handler + ilst);
    return atom("ftyp", QByteArray("M4A \0\0\0\0", 8)) + atom("mdat", QByteArray(100, 'a')) +
           atom("moov", atom("mvhd", QByteArray(100, '\0')) + atom("udta", meta));
}

TEST(MP4Tempo, WalkedByCheckedSizes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<uint64_t> tempo;
    };
    // A tmpo atom is 8 bytes of header plus a data atom of 8 + 8 + 2 bytes, 26 bytes in all, and
    // it ends the file. size() - 26 is therefore the top byte of its size, and 0x7F there makes
    // the size about 2 GB.
    QByteArray lying = file(atom("tmpo", tempoData(QByteArray("\x00\x80", 2))));
    lying[lying.size() - 26] = '\x7F';  // the tempo atom's size now runs past its parent
    // Values are big-endian: 0x0080 is 128 and 0x005A is 90. A nine-byte value gives no tempo.
    const Case cases[] = {
        {"16-bit value", file(atom("tmpo", tempoData(QByteArray("\x00\x80", 2)))), 128},
        {"8-bit value", file(atom("tmpo", tempoData("\x5A"))), 90},
        {"64-bit atom size", file(largeAtom("tmpo", tempoData(QByteArray("\x00\x78", 2)))), 120},
        {"meta without version", file(atom("tmpo", tempoData(QByteArray("\x00\x80", 2))), false), 128},
        {"no tempo", file({}), std::nullopt},
        {"value too long", file(atom("tmpo", tempoData(QByteArray(9, '\1')))), std::nullopt},
        {"size past the parent", lying, std::nullopt},
        {"not an MP4 file", QByteArray("OggS") + QByteArray(200, '\0'), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    // Each image is read through a FileSource built directly from the bytes.
    for (const Case& c : cases) EXPECT_EQ(MP4Atoms::tempo(FileSource(c.bytes)), c.tempo) << c.name;
}

// A file of many empty atoms ends the search without reading them all.
TEST(MP4Tempo, EndlessEmptyAtomsEndTheSearch) {
    // 100000 eight-byte "free" atoms make 800000 bytes in which no moov is ever found.
    const QByteArray bytes = atom("free", {}).repeated(100000);
    EXPECT_EQ(MP4Atoms::tempo(FileSource(bytes)), std::nullopt);
}

}  // namespace
