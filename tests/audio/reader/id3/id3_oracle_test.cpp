// Tags written by independent tools (mutagen, mid3v2, id3lib's id3v2) and hand-made damaged
// tags, read by our parser and compared with what the tool wrote and with what mutagen reads.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/core/qt_printers.h"
#include "audio/reader/id3/id3_builders.h"
#include "audio/reader/id3/id3_parser.h"
#include "audio/reader/id3/tool_run.h"
#include "support/temp_env.h"

namespace {

using namespace id3test;

// Interpreter used both to probe for mutagen and to run the helper scripts; every
// mutagen-dependent test skips when it cannot import mutagen.
const QString python = QStringLiteral("/usr/bin/python3");

// Joins the ID3_TEST_SCRIPT_DIR string macro with a script name, so "mutagen_dump.py" becomes that
// directory plus "/mutagen_dump.py".
QString script(const char* name) { return QStringLiteral(ID3_TEST_SCRIPT_DIR "/") + QString::fromLatin1(name); }

// Judged only by the success flag runTool sets; the tool's output is ignored.
bool mutagenAvailable() {
    bool ok = false;
    runTool(python, {QStringLiteral("-c"), QStringLiteral("import mutagen")}, &ok);
    return ok;
}

// A file with some non-tag bytes for the tools to put a tag on.
QString plainFile(const QString& dir, const QByteArray& tag = {}) {
    // The name is fixed, so a second call in the same directory overwrites the earlier file.
    const QString path = dir + QStringLiteral("/song.mp3");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The optional tag bytes come first, then 4096 bytes of 0x55, so a tag is always followed by
    // non-tag data and a file without a tag is still not empty.
    file.write(tag + QByteArray(4096, char(0x55)));
    return path;
}

// What one parse of a file yields: the raw tag, the fields derived from it for display, and any
// warnings the parser added.
struct Read {
    ID3Tag tag;
    ID3Parser::Fields shown;
    QStringList warnings;
};

// Reads in two steps: the first 10 bytes give the whole tag's size, then exactly that many bytes
// are parsed. On either failure a test failure is recorded and a default Read is returned, so
// callers keep running on empty data.
Read readTag(const QString& path) {
    Read out;
    const std::optional<int64_t> total = ID3Parser::totalSize(FileBytes::read(path, 0, 10));
    EXPECT_TRUE(total.has_value());
    if (!total) return out;
    const std::optional<ID3Tag> tag = ID3Parser::parse(FileBytes::read(path, 0, *total), out.warnings);
    EXPECT_TRUE(tag.has_value());
    if (!tag) return out;
    out.tag = *tag;
    out.shown = ID3Parser::fields(*tag);
    return out;
}

// Joins mutagen's multi-valued entries with "; ", so ["First","Second"] gives "First; Second", the
// form our fields use for several values.
QString join(const QJsonArray& texts) {
    QStringList out;
    for (const QJsonValue& v : texts) out.append(v.toString());
    return out.join(QStringLiteral("; "));
}

// Finds the field for the index-th occurrence (from 0) of a frame id, or null when there is none.
const TagField* fieldAt(const Read& read, const QString& id, int index) {
    for (const TagField& f : read.shown.fields)
        if (f.key == id && f.index == index) return &f;
    return nullptr;
}

// Every frame mutagen sees, we see in the same order with the same contents.
void compareWithMutagen(const QString& path, const Read& read) {
    bool ok = false;
    // The script prints one JSON object with major, size and a frames array; a failed run stops
    // this comparison.
    const QByteArray json = runTool(python, {script("mutagen_dump.py"), path}, &ok);
    ASSERT_TRUE(ok);
    const QJsonObject dump = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(dump[QStringLiteral("major")].toInt(), read.tag.major);
    // sizeOnDisk must equal mutagen's size for the whole tag.
    EXPECT_EQ(dump[QStringLiteral("size")].toInteger(), read.tag.sizeOnDisk);
    const QJsonArray frames = dump[QStringLiteral("frames")].toArray();
    // mutagen keeps one frame per id and description; compare by id and occurrence.
    QHash<QString, int> seen;
    int pictures = 0;
    for (const QJsonValue& value : frames) {
        const QJsonObject frame = value.toObject();
        const QString id = frame[QStringLiteral("id")].toString();
        // seen[id] starts at 0 and counts up, so the first TXXX gets index 0 and the second index
        // 1; this pairs mutagen's frames with our fields by occurrence.
        const int index = seen[id]++;
        SCOPED_TRACE(id.toStdString() + " #" + std::to_string(index));
        const TagField* field = fieldAt(read, id, index);
        // Pictures are matched by their position in our picture list, not through fields, taking
        // APIC frames in mutagen's order.
        if (id == u"APIC") {
            ASSERT_LT(pictures, read.shown.pictures.size());
            const Picture& picture = read.shown.pictures[pictures++];
            QString mime = frame[QStringLiteral("mime")].toString();
            if (read.tag.major == 2)  // v2.2 names a format; we show it as the MIME type it stands for
                mime = mime.toUpper() == u"PNG" ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
            EXPECT_EQ(picture.mime, mime);
            EXPECT_EQ(picture.type, frame[QStringLiteral("type")].toInt());
            EXPECT_EQ(picture.description, frame[QStringLiteral("desc")].toString());
            // Only the picture's length is compared, not its bytes.
            EXPECT_EQ(picture.data.size(), frame[QStringLiteral("size")].toInt());
            continue;
        }
        // Every non-picture frame mutagen reports must have a field of the same id and occurrence.
        ASSERT_NE(field, nullptr);
        if (id == u"TCON") {
            EXPECT_EQ(field->value, join(frame[QStringLiteral("genres")].toArray()));
        } else if (id == u"COMM" || id == u"USLT") {
            EXPECT_EQ(field->value, join(frame[QStringLiteral("texts")].toArray()));
            // Our descriptor for comments and lyrics is the description, a bar, then the language,
            // e.g. "|eng" for an empty description.
            EXPECT_EQ(field->descriptor, frame[QStringLiteral("desc")].toString() + QLatin1Char('|') +
                                             frame[QStringLiteral("lang")].toString());
        } else if (frame.contains(QStringLiteral("texts"))) {
            EXPECT_EQ(field->value, join(frame[QStringLiteral("texts")].toArray()));
            // Text frames compare the joined values; only TXXX also compares the description.
            if (id == u"TXXX") {
                EXPECT_EQ(field->descriptor, frame[QStringLiteral("desc")].toString());
            }
        } else if (id == u"WXXX") {
            // The URL is shown as stored: mutagen ends it with a terminator, which mutagen drops.
            QString url = field->value;
            while (url.endsWith(QChar(0))) url.chop(1);
            EXPECT_EQ(url, frame[QStringLiteral("url")].toString());
        } else if (id == u"POPM") {
            // The value must begin with the rating over 255, e.g. rating 196 gives "196/255"; the
            // email is the descriptor.
            EXPECT_TRUE(field->value.startsWith(QString::number(frame[QStringLiteral("rating")].toInt()) +
                                                QStringLiteral("/255")));
            EXPECT_EQ(field->descriptor, frame[QStringLiteral("email")].toString());
        } else if (id == u"PRIV") {
            EXPECT_EQ(field->descriptor, frame[QStringLiteral("owner")].toString());
            // The owner is the descriptor and the value ends with the payload length, e.g. "12
            // bytes".
            EXPECT_TRUE(field->value.endsWith(QString::number(frame[QStringLiteral("size")].toInt()) +
                                              QStringLiteral(" bytes")));
        }
    }
    EXPECT_EQ(pictures, read.shown.pictures.size());
    // Frames of ids with no branch above are only checked for presence; this count also requires
    // that we keep exactly as many frames as mutagen lists.
    EXPECT_EQ(frames.size(), read.tag.frames.size());
}

// A field the tool was asked to write; frames of one id are told apart by their descriptor
// prefix, as tools order frames their own way.
struct Expect {
    // Frame id of the expected field.
    const char* key;
    // Descriptor prefix to match; an empty string matches any descriptor, including none.
    const char* descriptor;
    QString value;
    // Key the field must map to; empty when the field must map to no key.
    std::optional<TagKey> tagKey;
};

// Returns the first field with the key whose descriptor starts with the prefix. A missing
// descriptor counts as an empty string, which a non-empty prefix never matches; so "|" picks a
// comment with an empty description whatever its language.
const TagField* fieldFor(const Read& read, const Expect& e) {
    for (const TagField& f : read.shown.fields)
        if (f.key == QLatin1String(e.key) &&
            (!*e.descriptor || f.descriptor.value_or(QString()).startsWith(QLatin1String(e.descriptor))))
            return &f;
    return nullptr;
}

struct ToolCase {
    // Used as the instance name, so it may hold only letters, digits and underscores.
    const char* name;
    // Major version the parsed tag must report.
    int major;
    // Writes the tag onto the file in `dir`; returns the file, or empty when a tool is missing.
    std::function<QString(const QString& dir)> make;
    QList<Expect> expected;
};

// The script gets the ID3 major version and an encoding number; the case names pair 0, 1, 2 and 3
// with Latin-1, UTF-16, UTF-16BE and UTF-8. It never returns empty, as the test checks for mutagen
// before make runs.
QString mutagenWrite(const QString& dir, int version, int encoding) {
    const QString path = plainFile(dir);
    bool ok = false;
    runTool(python, {script("mutagen_write.py"), path, QString::number(version), QString::number(encoding)}, &ok);
    EXPECT_TRUE(ok);
    return path;
}

QString writeFileWithTag(const QString& dir, const QByteArray& tag) { return plainFile(dir, tag); }

// Puts a zero after each FF that is followed by a byte of E0 or more, by a zero, or by nothing: FF
// E0 becomes FF 00 E0, FF D8 stays, a final FF gains a 00. The end check comes first, so data[i +
// 1] is never read past the end.
QByteArray unsynchronise(const QByteArray& data) {
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        const bool ff = uint8_t(data[i]) == 0xFF;
        const bool needs = i + 1 == data.size() || uint8_t(data[i + 1]) >= 0xE0 || data[i + 1] == 0;
        if (ff && needs) out.append('\0');
    }
    return out;
}

// Mixes Latin-1 characters, characters beyond Latin-1 and one outside the Basic Multilingual
// Plane, which UTF-16 stores as a surrogate pair; the Latin-1 case uses a title that encoding can
// hold.
const QString music = QStringLiteral("T\u00EFtle \u97F3\u697D \U0001F3B5");

// What the write script is expected to store: v2.3 joins the artists with "/" and keeps the year
// in TYER, v2.4 shows them joined with "; " and a full date in TDRC.
QList<Expect> mutagenExpectations(int version, const QString& title) {
    return {
        {"TIT2", "", title, TagKey::title},
        {"TPE1", "", version == 3 ? QStringLiteral("First/Second") : QStringLiteral("First; Second"), TagKey::artist},
        {"TCON", "", QStringLiteral("Synthpop"), TagKey::genre},
        {"TXXX", "BARCODE", QStringLiteral("0123456789012"), TagKey::barcode},
        {"COMM", "|", QStringLiteral("A comment\nwith two lines"), TagKey::comment},
        {"USLT", "", QStringLiteral("La la la"), TagKey::lyrics},
        {version == 3 ? "TYER" : "TDRC", "", version == 3 ? QStringLiteral("2021") : QStringLiteral("2021-05-04"),
         TagKey::year},
    };
}

// gtest prints a parameter in failure messages through this, showing only the case name.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

class ID3Oracle : public ::testing::TestWithParam<ToolCase> {};

// Checks that the file reads without warnings, with the expected version and expected fields, then
// compares it frame by frame with mutagen's reading.
TEST_P(ID3Oracle, AgreesWithTheToolAndWithMutagen) {
    if (!mutagenAvailable()) GTEST_SKIP() << "mutagen is not installed";
    const ToolCase& c = GetParam();
    const QString path = c.make(testsupport::makeTempDir(QStringLiteral("id3oracle")));
    // make gives an empty path when its tool is absent.
    if (path.isEmpty()) GTEST_SKIP() << "tool missing";
    const Read read = readTag(path);
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join(u'\n').toStdString();
    EXPECT_EQ(read.tag.major, c.major);
    for (const Expect& e : c.expected) {
        const TagField* field = fieldFor(read, e);
        ASSERT_NE(field, nullptr) << e.key;
        EXPECT_EQ(field->value, e.value) << e.key;
        EXPECT_EQ(field->tagKey, e.tagKey) << e.key;
    }
    compareWithMutagen(path, read);
}

// Encoding 0, "image/jpeg", picture type 3, description "cover", then image bytes dense in FF.
// Unsynchronising inserts a zero after nearly every FF (each FF followed by another FF gains a
// 00), so sizes before and after undoing it differ widely.
QByteArray pictureFrameContent() {
    return QByteArray("\0image/jpeg\0\3cover\0", 19) + QByteArray("\xFF\xD8\xFF\xE0\xFF\x00\xFF", 7) +
           QByteArray(300, char(0xFF));
}

// Cases that make an empty path skip; the others all run the same checks in the TEST_P above.
const ToolCase toolCases[] = {
    {"mutagen_v24_utf8", 4, [](const QString& d) { return mutagenWrite(d, 4, 3); }, mutagenExpectations(4, music)},
    {"mutagen_v24_utf16be", 4, [](const QString& d) { return mutagenWrite(d, 4, 2); }, mutagenExpectations(4, music)},
    {"mutagen_v23_utf16", 3, [](const QString& d) { return mutagenWrite(d, 3, 1); }, mutagenExpectations(3, music)},
    {"mutagen_v23_latin1", 3, [](const QString& d) { return mutagenWrite(d, 3, 0); },
     mutagenExpectations(3, QStringLiteral("Caf\u00E9 \u00BD"))},
    {"mid3v2",
     4,
     [](const QString& d) -> QString {
         // An empty path makes the test skip instead of fail.
         if (!hasTool(QStringLiteral("mid3v2"))) return {};
         const QString path = plainFile(d);
         const QString cover = d + QStringLiteral("/cover.png");
         QFile png(cover);
         EXPECT_TRUE(png.open(QIODevice::WriteOnly));
         // A PNG signature followed by 700 filler bytes, not a whole image.
         png.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(700, 'z'));
         png.close();
         bool ok = false;
         // -p packs file, description, picture type and MIME type with colons; --TXXX "UPC:0123"
         // gives description UPC and value 0123, which is expected to map to the barcode key.
         runTool(QStringLiteral("mid3v2"),
                 {QStringLiteral("-t"),
                  QStringLiteral("Snow \u2603"),
                  QStringLiteral("-a"),
                  QStringLiteral("Artist"),
                  QStringLiteral("-A"),
                  QStringLiteral("Album"),
                  QStringLiteral("-y"),
                  QStringLiteral("2020"),
                  QStringLiteral("-g"),
                  QStringLiteral("Jpop"),
                  QStringLiteral("-T"),
                  QStringLiteral("1/2"),
                  QStringLiteral("-c"),
                  QStringLiteral("Nice"),
                  QStringLiteral("--TXXX"),
                  QStringLiteral("UPC:0123"),
                  QStringLiteral("--TKEY"),
                  QStringLiteral("F#m"),
                  QStringLiteral("-p"),
                  cover + QStringLiteral(":Cover:3:image/png"),
                  path},
                 &ok);
         EXPECT_TRUE(ok);
         return path;
     },
     {{"TIT2", "", QStringLiteral("Snow \u2603"), TagKey::title},
      {"TDRC", "", QStringLiteral("2020"), TagKey::year},
      {"TCON", "", QStringLiteral("Jpop"), TagKey::genre},
      {"TRCK", "", QStringLiteral("1/2"), TagKey::track},
      {"TXXX", "", QStringLiteral("0123"), TagKey::barcode},
      {"TKEY", "", QStringLiteral("F#m"), TagKey::key},
      {"COMM", "", QStringLiteral("Nice"), TagKey::comment}}},
    {"id3lib",
     3,
     [](const QString& d) -> QString {
         // id3lib's command-line tool is called id3v2.
         if (!hasTool(QStringLiteral("id3v2"))) return {};
         const QString path = plainFile(d);
         bool ok = false;
         // -2 asks for a v2 tag only; the genre is given as the number 17 and is expected to read
         // back as "Rock".
         runTool(QStringLiteral("id3v2"),
                 {QStringLiteral("-2"), QStringLiteral("-t"), QStringLiteral("Song"), QStringLiteral("-a"),
                  QStringLiteral("Artist"), QStringLiteral("-A"), QStringLiteral("Album"), QStringLiteral("-y"),
                  QStringLiteral("1999"), QStringLiteral("-g"), QStringLiteral("17"), QStringLiteral("-T"),
                  QStringLiteral("5/9"), QStringLiteral("-c"), QStringLiteral("Comment"), QStringLiteral("--TCOM"),
                  QStringLiteral("Composer"), path},
                 &ok);
         EXPECT_TRUE(ok);
         return path;
     },
     {{"TIT2", "", QStringLiteral("Song"), TagKey::title},
      {"TYER", "", QStringLiteral("1999"), TagKey::year},
      {"TCON", "", QStringLiteral("Rock"), TagKey::genre},
      {"TRCK", "", QStringLiteral("5/9"), TagKey::track},
      {"TCOM", "", QStringLiteral("Composer"), TagKey::composer},
      {"COMM", "", QStringLiteral("Comment"), TagKey::comment}}},
    // Hand-made kinds no tool here writes, checked against mutagen's reading.
    {"handmade_v22",
     2,
     [](const QString& d) {
         // A v2.2 PIC: encoding 0, three-letter format PNG, type 3, description "c", then four
         // image bytes.
         const QByteArray pic = QByteArray("\0PNG\3", 5) + QByteArray("c\0", 2) + QByteArray("\x89PNG", 4);
         // "(13)" is a genre number in parentheses, expected to read as "Pop". The COM content is
         // encoding 0, language "eng", description "d" and text "Old note"; with that description
         // the comment is expected to map to no key. 64 zero bytes of padding end the tag.
         return writeFileWithTag(
             d, makeTag(2, frame22("TT2", text("Old title")) + frame22("TP1", text("Old artist")) +
                               frame22("TCO", text("(13)")) + frame22("COM", QByteArray("\0engd\0Old note", 14)) +
                               frame22("PIC", pic) + QByteArray(64, '\0')));
     },
     {{"TIT2", "", QStringLiteral("Old title"), TagKey::title},
      {"TCON", "", QStringLiteral("Pop"), TagKey::genre},
      {"COMM", "", QStringLiteral("Old note"), std::nullopt}}},
    {"handmade_v23_unsynchronised",
     3,
     [](const QString& d) {
         // The title's own bytes hold FF FE FF, so unsynchronisation changes the title frame too;
         // they must come back as three Latin-1 characters.
         const QByteArray body = frame23("TIT2", text(QByteArray("\xFF\xFE", 2) + "\xFFtitle")) +
                                 frame23("APIC", pictureFrameContent()) + frame23("TPE1", text("Tail"));
         // Header flag 0x80 marks the whole v2.3 body as unsynchronised; frame23 sizes count the
         // bytes before unsynchronising, as a v2.3 reader counts them.
         return writeFileWithTag(d, makeTag(3, unsynchronise(body), 0x80));
     },
     {{"TIT2", "", QStringLiteral("\u00FF\u00FE\u00FFtitle"), TagKey::title},
      {"TPE1", "", QStringLiteral("Tail"), TagKey::artist}}},
    {"handmade_v24_plain_sizes",
     4,
     [](const QString& d) {
         // The true argument stores each frame size as a plain number; for the 300-byte title and
         // the picture that differs from a synchsafe reading, so the parser must pick the right
         // reading to reach the later frames.
         return writeFileWithTag(d, makeTag(4, frame24("TIT2", text(QByteArray(300, 'a')), 0, true) +
                                                   frame24("APIC", pictureFrameContent(), 0, true) +
                                                   frame24("TPE1", text("After"), 0, true) + QByteArray(10, '\0')));
     },
     {{"TIT2", "", QString(300, u'a'), TagKey::title}, {"TPE1", "", QStringLiteral("After"), TagKey::artist}}},
    {"handmade_v24_frame_unsync_and_length",
     4,
     [](const QString& d) {
         // Frame flags 0x03 combine a data length indicator and frame unsynchronisation: the
         // content starts with the synchsafe length of the picture before unsynchronising,
         // followed by the unsynchronised bytes.
         const QByteArray picture = pictureFrameContent();
         QByteArray content;
         ByteBuffer::appendSynchsafe(content, picture.size());
         content += unsynchronise(picture);
         return writeFileWithTag(d, makeTag(4, frame24("TIT2", text("Flags")) + frame24("APIC", content, 0x03)));
     },
     {{"TIT2", "", QStringLiteral("Flags"), TagKey::title}}},
};

// Each instance is named after its case's name.
INSTANTIATE_TEST_SUITE_P(Tools, ID3Oracle, ::testing::ValuesIn(toolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

TEST(ID3OracleV1, Id3libV1AgreesWithMutagen) {
    // Needs both id3lib's tool and mutagen.
    if (!hasTool(QStringLiteral("id3v2")) || !mutagenAvailable()) GTEST_SKIP() << "id3v2 or mutagen missing";
    const QString path = plainFile(testsupport::makeTempDir(QStringLiteral("id3v1")));
    bool ok = false;
    // -1 writes a v1 tag only; the 30-character title fills the title field exactly, and the track
    // and genre are given as numbers.
    runTool(QStringLiteral("id3v2"),
            {QStringLiteral("-1"), QStringLiteral("-t"), QStringLiteral("Thirty characters exactly here"),
             QStringLiteral("-a"), QStringLiteral("Caf\u00E9"), QStringLiteral("-A"), QStringLiteral("Album"),
             QStringLiteral("-y"), QStringLiteral("1987"), QStringLiteral("-T"), QStringLiteral("7"),
             QStringLiteral("-g"), QStringLiteral("13"), QStringLiteral("-c"), QStringLiteral("Short"), path},
            &ok);
    ASSERT_TRUE(ok);
    // A v1 tag is the file's last 128 bytes.
    const std::optional<ID3v1Tag> tag = ID3Parser::parseV1(FileBytes::read(path, FileBytes::size(path) - 128, 128));
    ASSERT_TRUE(tag.has_value());
    // The artist is not compared here; it is only checked against mutagen below.
    EXPECT_EQ(tag->title, QStringLiteral("Thirty characters exactly here"));
    EXPECT_EQ(tag->album, QStringLiteral("Album"));
    EXPECT_EQ(tag->year, QStringLiteral("1987"));
    EXPECT_EQ(tag->track, 7);
    EXPECT_EQ(tag->genre, 13);
    EXPECT_EQ(tag->comment, QStringLiteral("Short"));

    // The "v1" argument makes the script dump the v1 tag as frame ids mapped to value arrays; ok
    // is reused from the earlier run.
    const QJsonObject dump =
        QJsonDocument::fromJson(runTool(python, {script("mutagen_dump.py"), path, QStringLiteral("v1")}, &ok)).object();
    ASSERT_TRUE(ok);
    const QList<TagField> fields = ID3Parser::fieldsV1(*tag);
    // Pairs frame ids in mutagen's v1 dump with our v1 field keys; the comment has no pair and is
    // not compared with mutagen.
    const std::pair<const char*, const char*> pairs[] = {{"TIT2", "Title"}, {"TPE1", "Artist"}, {"TALB", "Album"},
                                                         {"TDRC", "Year"},  {"TRCK", "Track"},  {"TCON", "Genre"}};
    for (const auto& [frame, key] : pairs) {
        const auto it =
            std::find_if(fields.begin(), fields.end(), [&](const TagField& f) { return f.key == QLatin1String(key); });
        ASSERT_NE(it, fields.end()) << key;
        EXPECT_EQ(it->value, join(dump[QLatin1String(frame)].toArray())) << key;
    }
}

}  // namespace
