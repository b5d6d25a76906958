// The size-and-kind read: every picture the whole read finds, with the same size and kind and
// no bytes, and everything else the same, damaged picture frames and blocks included.
#include <gtest/gtest.h>

#include "audio/reader/core/qt_printers.h"
#include "audio/reader/flac/flac_builder.h"
#include "audio/reader/id3/id3_builders.h"
#include "audio/reader/riff/iff_builder.h"
#include "audio/reader/tag_reader.h"
#include "dispatch_files.h"

// A named namespace: the target's other tests have helpers of the same names in theirs.
namespace picturesizes {

using dispatchtest::mpegFrames;
using id3test::frame22;
using id3test::frame23;
using id3test::frame24;
using id3test::makeTag;
using id3test::text;

// The write block the size-and-kind read adds when it skipped picture bytes and the whole read had
// no block of its own.
const QString kSizeOnlyBlock =
    QStringLiteral("The file was read for its pictures' size and kind only; read it whole to save tags to it.");

// Image bytes that hold no zero, so that no terminator is found inside them by accident.
QByteArray image(int size, char fill = 'J') { return QByteArray(size, fill); }

// APIC content: encoding, MIME type, picture type, description, image.
QByteArray apic(const QByteArray& mime, uint8_t type, const QByteArray& description, const QByteArray& data) {
    // The encoding byte is zero, and the MIME type and the description each end in a zero byte, so
    // the image starts right after the description's terminator.
    return QByteArray(1, '\0') + mime + '\0' + char(type) + description + '\0' + data;
}

// v2.2 PIC content: encoding, three-letter format, picture type, description, image.
QByteArray pic(const QByteArray& format, uint8_t type, const QByteArray& data) {
    // The format takes three bytes with no terminator, and the description is always "cover".
    return QByteArray(1, '\0') + format + char(type) + "cover" + '\0' + data;
}

// Twenty MPEG frames after the tag give the reader audio to find where the tag ends.
QByteArray mp3(const QByteArray& tag) { return tag + mpegFrames(20); }

// Lays out a STREAMINFO block (type 0), one PICTURE block (type 6) per body, then a 16-byte block
// of type 1 at the end.
QByteArray flacFile(const QList<QByteArray>& pictureBodies) {
    using namespace FLACBuilder;
    QList<QByteArray> blocks{block(0, streamInfo(44100, 2, 16, 441000))};
    for (const QByteArray& body : pictureBodies) blocks.append(block(6, body));
    blocks.append(block(1, QByteArray(16, '\0'), true));
    return file(blocks);
}

// replace works on the copy passed by value, so the caller's bytes stay unchanged.
QByteArray unsynchronised(QByteArray bytes) {
    // Every 0xFF gets a zero after it (the images here hold none, the headers hold no 0xFF).
    return bytes.replace(QByteArray("\xFF", 1), QByteArray("\xFF\x00", 2));
}

struct Case {
    const char* name;
    const char* fileName;
    QByteArray bytes;
    int pictures;     // how many the whole read finds
    bool leftUnread;  // whether the size-and-kind read leaves bytes unread (and so blocks writing)
};

QList<Case> cases() {
    // A 300 KiB image. Every case that expects bytes left unread carries it or another payload of
    // at least 100 KiB.
    const QByteArray big = image(300 * 1024);
    const QByteArray title = frame23("TIT2", text("Night Drive"));
    // Cases marked "read whole" expect no skipped bytes: a frame unsynchronised on its own, a
    // small picture, or a description that reaches past the picture's head. In the damaged cases
    // the whole read finds no picture. The exception is the FLAC block whose stated image length
    // runs past the block, which still yields one.
    QList<Case> out{
        {"v2.3 front and back covers, a frame behind them", "a.mp3",
         mp3(makeTag(3, frame23("APIC", apic("image/jpeg", 3, "Front", big)) + title +
                            frame23("APIC", apic("image/png", 4, "Back", image(40 * 1024, 'P'))) +
                            QByteArray(64, '\0'))),
         2, true},
        {"v2.4 synchsafe sizes", "b.mp3",
         mp3(makeTag(4, frame24("APIC", apic("image/jpeg", 3, "", big)) + frame24("TIT2", text("After")))), 1, true},
        {"v2.4 with a plain size on the picture", "c.mp3",
         mp3(makeTag(4, frame24("APIC", apic("image/png", 3, "p", big), 0, true) + frame24("TALB", text("Album")))), 1,
         true},
        {"v2.2 PIC", "d.mp3", mp3(makeTag(2, frame22("PIC", pic("PNG", 3, big)) + frame22("TT2", text("Old")))), 1,
         true},
        {"v2.3 unsynchronised as a whole", "e.mp3",
         mp3(makeTag(3, unsynchronised(frame23("APIC", apic("image/jpeg", 3, "u", big + "\xFF\xE0"))) + title, 0x80)),
         1, true},
        {"v2.4 picture frame unsynchronised on its own (read whole)", "f.mp3",
         mp3(makeTag(4, frame24("APIC", unsynchronised(apic("image/jpeg", 3, "u", big + "\xFF\xE0")), 0x02))), 1,
         false},
        {"small tag with a small picture", "g.mp3", mp3(makeTag(3, frame23("APIC", apic("image/gif", 5, "s", "GIF")))),
         1, false},
        {"description longer than the picture's head (read whole)", "h.mp3",
         mp3(makeTag(3, frame23("APIC", apic("image/jpeg", 3, QByteArray(3000, 'd'), big)) + title)), 1, false},
        {"damaged: MIME type without an end", "i.mp3",
         mp3(makeTag(3, frame23("APIC", QByteArray(1, '\0') + image(50 * 1024)) + title)), 0, false},
        {"damaged: picture frame runs past the tag", "j.mp3",
         mp3(makeTag(3, title + frame23("APIC", apic("image/jpeg", 3, "", big)).chopped(1000))), 0, false},
        {"damaged: the file ends inside the picture", "k.mp3",
         makeTag(3, frame23("APIC", apic("image/jpeg", 3, "", big)) + title).left(200 * 1024), 0, false},
        {"damaged: compressed picture frame (kept opaque)", "l.mp3",
         mp3(makeTag(3, frame23("APIC", apic("image/jpeg", 3, "", big), 0x80) + title)), 0, false},
        {"FLAC front cover", "m.flac", flacFile({FLACBuilder::picture(3, "image/jpeg", "Front", big)}), 1, true},
        {"FLAC two pictures, one small", "n.flac",
         flacFile({FLACBuilder::picture(3, "image/png", "", big), FLACBuilder::picture(1, "image/png", "icon", "PNG")}),
         2, true},
        {"FLAC damaged: image length beyond the block", "o.flac",
         flacFile({FLACBuilder::picture(3, "image/jpeg", "", big, 400 * 1024)}), 1, true},
        {"FLAC description longer than the picture's head (read whole)", "p.flac",
         flacFile({FLACBuilder::picture(3, "image/jpeg", QByteArray(3000, 'd'), big)}), 1, false},
        {"FLAC damaged: the file ends inside the picture", "q.flac",
         flacFile({FLACBuilder::picture(3, "image/jpeg", "", big)}).left(100 * 1024), 0, false},
        {"WAV with a picture in its ID3 chunk", "r.wav",
         IFFBuilder::wav(
             {IFFBuilder::fmtChunk(), IFFBuilder::dataChunk(),
              IFFBuilder::chunk("id3 ", makeTag(3, frame23("APIC", apic("image/jpeg", 3, "w", big)) + title))}),
         1, true},
        {"AIFF with a picture in its ID3 chunk", "s.aiff",
         IFFBuilder::aiff(
             {IFFBuilder::chunk("COMM", IFFBuilder::commBody(2, 100, 16, 44100), true), IFFBuilder::ssndChunk(),
              IFFBuilder::chunk("ID3 ", makeTag(4, frame24("APIC", apic("image/png", 3, "a", big))), true)}),
         1, true},
        {"WAV with a small ID3 chunk (loaded with the rest)", "t.wav",
         IFFBuilder::wav(
             {IFFBuilder::fmtChunk(),
              IFFBuilder::chunk("id3 ", makeTag(3, frame23("APIC", apic("image/gif", 5, "s", "GIF")) + title)),
              IFFBuilder::dataChunk()}),
         1, false},
        {"WAV with a large ID3 chunk and no picture", "u.wav",
         IFFBuilder::wav({IFFBuilder::fmtChunk(), IFFBuilder::dataChunk(),
                          IFFBuilder::chunk("id3 ", makeTag(3, frame23("USLT", QByteArray(1, '\0') + "eng" + '\0' +
                                                                                   image(100 * 1024, 'l')) +
                                                                   title))}),
         0, true},
        {"WAV damaged: its ID3 chunk ends inside the picture", "v.wav",
         IFFBuilder::wav(
             {IFFBuilder::fmtChunk(), IFFBuilder::dataChunk(),
              IFFBuilder::chunk("id3 ",
                                makeTag(3, frame23("APIC", apic("image/jpeg", 3, "", big)) + title).left(150 * 1024))}),
         0, true},
    };
    return out;
}

// Every file of this test goes into a fresh temporary folder named after picturesizes.
QString writeFile(const QString& name, const QByteArray& content) {
    return dispatchtest::writeFile(QStringLiteral("picturesizes"), name, content);
}

// Each file is read twice, whole and for size and kind only. The two records may differ only in
// the picture bytes and, where bytes were skipped, in the write block.
TEST(PictureSizeRead, GivesTheWholeReadsPicturesWithoutTheirBytes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromLatin1(c.fileName), c.bytes);
        const FileMetadata whole = TagReader::read(path);
        const FileMetadata sized = TagReader::read(path, PictureRead::sizeAndKind);

        // The counts must agree before pictures are compared by index, so a mismatch stops this
        // case.
        ASSERT_EQ(whole.pictures.size(), c.pictures);
        ASSERT_EQ(sized.pictures.size(), whole.pictures.size());
        for (qsizetype i = 0; i < whole.pictures.size(); ++i) {
            const Picture& full = whole.pictures[i];
            const Picture& bare = sized.pictures[i];
            // The whole read must load each picture fully, so its byte count is the reference for
            // the sized read.
            EXPECT_FALSE(full.unreadSize);
            EXPECT_GT(full.data.size(), 0);
            // The bare picture reports through size() the byte count the whole read loaded, yet
            // carries no bytes itself.
            EXPECT_EQ(bare.size(), full.data.size());
            EXPECT_TRUE(bare.data.isEmpty());
            EXPECT_EQ(bare.mime, full.mime);
            EXPECT_EQ(bare.type, full.type);
            EXPECT_EQ(bare.description, full.description);
            EXPECT_EQ(bare.dimensions, full.dimensions);
        }
        // Everything else as the whole read has it: the picture fields (with their sizes), the
        // warnings of damaged frames and blocks, the listing and the technical details.
        EXPECT_EQ(sized.fields, whole.fields);
        EXPECT_EQ(sized.warnings, whole.warnings);
        EXPECT_EQ(sized.chunks, whole.chunks);
        EXPECT_EQ(sized.tech, whole.tech);
        EXPECT_EQ(sized.id3.has_value(), whole.id3.has_value());
        // A reason the whole read already gives is kept unchanged. Otherwise the sized read adds
        // kSizeOnlyBlock exactly when the case says bytes were left unread, and no block when none
        // were.
        if (whole.writeBlock)
            EXPECT_EQ(sized.writeBlock, whole.writeBlock);
        else
            EXPECT_EQ(sized.writeBlock, c.leftUnread ? std::optional(kSizeOnlyBlock) : std::nullopt);
    }
}

// The dimensions a FLAC picture block states are reported; ID3 pictures state none.
TEST(PictureSizeRead, DimensionsStatedByFLACBlocksOnly) {
    const QString flac =
        writeFile(QStringLiteral("dims.flac"), flacFile({FLACBuilder::picture(3, "image/png", "", image(2000))}));
    // Both files carry the same 2000-byte picture labelled image/png, so only the container
    // differs.
    const QString mp3File =
        writeFile(QStringLiteral("dims.mp3"), mp3(makeTag(3, frame23("APIC", apic("image/png", 3, "", image(2000))))));
    // Dimensions must not depend on the read mode, so both modes are checked against the same
    // expectation.
    for (const PictureRead how : {PictureRead::withBytes, PictureRead::sizeAndKind}) {
        const FileMetadata f = TagReader::read(flac, how);
        ASSERT_EQ(f.pictures.size(), 1);
        EXPECT_EQ(f.pictures[0].dimensions, QSize(16, 16));  // as the builder writes them
        const FileMetadata m = TagReader::read(mp3File, how);
        ASSERT_EQ(m.pictures.size(), 1);
        // ID3 APIC frames state no dimensions, so the optional stays empty.
        EXPECT_FALSE(m.pictures[0].dimensions);
    }
}

}  // namespace picturesizes
