/*
 * Builds the audio files the writer tests run on: an external tool (ffmpeg, sox, flac, metaflac)
 * makes plain audio in a raw file in the test folder, its bytes are read and the raw file removed,
 * and the chosen tags are put together byte by byte around that audio and saved under the
 * requested name. Every maker returns a Fixture holding either the path or a reason to skip, so a
 * test can skip when a tool is missing or fails. The RIFF and FORM makers split the tool's file
 * into chunks and rebuild the container so its size field fits the new body. The mutagen and
 * ffprobe helpers read tags back with separate programs to cross-check the writer's output.
 */
#include "audio/writer/writer_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/byte_reader.h"
#include "audio/writer/id3/id3_builder.h"
#include "audio/writer/id3/id3_frames.h"
#include "audio/writer/riff/iff_tag_builder.h"
#include "audio/writer/writer_test_files.h"

namespace writertest {

namespace {

// Always two decimals, so 70.0 becomes "70.00" in the tool arguments.
QString secondsText(double seconds) { return QString::number(seconds, 'f', 2); }

// An empty path and a reason: the same shape every maker uses to tell the test to skip.
Fixture missing(const QString& tool) { return {{}, tool + QStringLiteral(" is not installed")}; }

// The same frames for both versions except the date: a full date in TDRC when major is 4 or more,
// only the year in TYER otherwise, so either version reads back as 2001.
QByteArray tagOf(std::uint8_t major) {
    ID3Tag tag;
    tag.major = major;
    tag.frames = {TagWriter::textFrame("TIT2", "Old title", major), TagWriter::textFrame("TPE1", "Old artist", major),
                  TagWriter::textFrame("TALB", "Old album", major),
                  TagWriter::describedFrame("TXXX", "MOOD", std::nullopt, "calm", major),
                  TagWriter::pictureFrame(pngImage(8, 8), "image/png")};
    tag.frames.append(major >= 4 ? TagWriter::textFrame("TDRC", "2001-02-03", major)
                                 : TagWriter::textFrame("TYER", "2001", major));
    return TagWriter::serialize(tag, 100);
}

// An ID3v2.2 tag: three-letter ids and 24-bit sizes.
QByteArray tagV22() {
    // Each frame is a three-letter id, a 24-bit big-endian size and the content, which is a zero
    // byte followed by the text; "Old title" gives 10 content bytes and a 16-byte frame, "Old
    // artist" 11 and 17.
    QByteArray frames;
    for (const auto& [id, text] : {std::pair{"TT2", "Old title"}, std::pair{"TP1", "Old artist"}}) {
        QByteArray content = QByteArray(1, '\0') + QByteArray(text);
        frames.append(id);
        ByteBuffer::appendBE24(frames, static_cast<std::uint32_t>(content.size()));
        frames.append(content);
    }
    QByteArray out("ID3\x02\x00\x00", 6);
    // The synchsafe size counts the frames plus the 20 zero bytes appended after them, so the two
    // frames above give 33 + 20 = 53.
    ByteBuffer::appendSynchsafe(out, frames.size() + 20);
    out.append(frames);
    out.append(QByteArray(20, '\0'));
    return out;
}

QByteArray apeTag() {
    // One item: its value length and a zero flags word, both little-endian, then the key "Comment"
    // ended by a zero byte, then the value with no terminator; here 4 + 4 + 8 + 9 = 25 bytes.
    QByteArray items;
    const QByteArray value = "ape value";
    ByteBuffer::appendLE32(items, static_cast<std::uint32_t>(value.size()));
    ByteBuffer::appendLE32(items, 0);
    items.append("Comment");
    items.append('\0');
    items.append(value);
    // The footer is 8 + 4 × 4 + 8 = 32 bytes, and its size field counts the items and the footer
    // together (25 + 32 = 57), with an item count of one; there is no header, so the tag sits only
    // at its end.
    QByteArray footer("APETAGEX");
    ByteBuffer::appendLE32(footer, 2000);
    ByteBuffer::appendLE32(footer, static_cast<std::uint32_t>(items.size() + 32));
    ByteBuffer::appendLE32(footer, 1);
    ByteBuffer::appendLE32(footer, 0);
    footer.append(QByteArray(8, '\0'));
    return items + footer;
}

QByteArray lyrics3Tag() {
    // The body's length, 22, goes after it as six digits, "000022", followed by the closing
    // marker.
    const QByteArray body = "LYRICSBEGININD00003110";
    QByteArray out = body;
    out.append(QString::number(body.size()).rightJustified(6, QLatin1Char('0')).toLatin1());
    out.append("LYRICS200");
    return out;
}

QByteArray id3v1Tag() {
    // Each text field is cut or padded with zero bytes to 30, so the whole tag comes to 3 + 30 × 3
    // + 4 + 28 + 3 = 128 bytes and is appended last in makeMp3.
    QByteArray v1("TAG");
    v1.append(QByteArray("Old title").leftJustified(30, '\0'));
    v1.append(QByteArray("Old artist").leftJustified(30, '\0'));
    v1.append(QByteArray("Old album").leftJustified(30, '\0'));
    v1.append("2001");
    v1.append(QByteArray(28, '\0'));
    v1.append('\0');
    v1.append('\x05');
    v1.append('\x11');
    return v1;
}

struct Chunk {
    QByteArray id;
    QByteArray payload;
};

// The chunks of a RIFF or FORM file made by a tool.
QList<Chunk> chunksOf(const QByteArray& file, bool bigEndian) {
    // The walk starts at 12, past the container's id, size and type, and stops once fewer than 8
    // bytes are left for a chunk header.
    QList<Chunk> out;
    const ByteReader r(file);
    std::int64_t at = 12;
    while (at + 8 <= r.size()) {
        const std::uint32_t size = bigEndian ? r.be32(at + 4) : r.le32(at + 4);
        out.append({file.mid(at, 4), file.mid(at + 8, size)});
        // A chunk with an odd size is followed by one pad byte that is not in the payload: a
        // 3-byte payload moves the next chunk 12 bytes on, not 11.
        at += 8 + size + (size % 2);
    }
    return out;
}

QByteArray container(const QByteArray& form, const QByteArray& type, const QByteArray& body, bool bigEndian) {
    QByteArray out = form;
    // The size counts the 4-byte type as well as the body, matching the 12-byte header chunksOf
    // skips.
    const auto size = static_cast<std::uint32_t>(body.size() + 4);
    if (bigEndian)
        ByteBuffer::appendBE32(out, size);
    else
        ByteBuffer::appendLE32(out, size);
    return out + type + body;
}

QByteArray bextPayload() {
    // A 602-byte block of zeros with text put at fixed offsets, followed by one line of text ended
    // by CR LF.
    QByteArray bext(602, '\0');
    bext.replace(0, 11, "Description");
    bext.replace(256, 10, "Originator");
    bext.replace(320, 10, "2020-01-02");
    bext[346] = 1;
    bext.append("A=PCM,F=44100\r\n");
    return bext;
}

QByteArray info(std::initializer_list<std::pair<const char*, const char*>> items) {
    // A LIST body: the "INFO" type and then one chunk per item, each text ended by a zero byte,
    // all little-endian as in a WAV.
    QByteArray body("INFO");
    for (const auto& [id, text] : items) body.append(TagWriter::chunk(id, QByteArray(text) + '\0', false));
    return body;
}

}  // namespace

// A solid blue image encoded as PNG in memory; the tests use it as cover art in ID3 and FLAC.
QByteArray pngImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Fixture makeMp3(const QString& folder, const QString& name, const Mp3Options& options) {
    if (!haveTool("ffmpeg")) return missing("ffmpeg");
    const QString raw = folder + "/raw-" + name;
    // The MP3 has no Xing frame, no ID3v2 and no ID3v1 tag, so the only tags in the fixture are
    // those added below; +bitexact keeps ffmpeg's output the same from run to run.
    if (run("ffmpeg", {"-v",
                       "error",
                       "-y",
                       "-f",
                       "lavfi",
                       "-i",
                       "sine=frequency=440:sample_rate=44100:duration=" + secondsText(options.seconds),
                       "-c:a",
                       "libmp3lame",
                       "-b:a",
                       "128k",
                       "-write_xing",
                       "0",
                       "-id3v2_version",
                       "0",
                       "-write_id3v1",
                       "0",
                       "-fflags",
                       "+bitexact",
                       raw}) != 0)
        return {{}, "ffmpeg could not make an MP3"};
    QByteArray audio = readAll(raw);
    QFile::remove(raw);
    QByteArray file;
    switch (options.tag) {
        case Mp3Tag::None:
            break;
        case Mp3Tag::V22:
            file = tagV22();
            break;
        case Mp3Tag::V23:
            file = tagOf(3);
            break;
        case Mp3Tag::V24:
            file = tagOf(4);
            break;
    }
    // The ID3v2 tag, if any, comes first, then the audio, then APE, Lyrics3 and ID3v1 in that
    // order, so ID3v1 is always the last 128 bytes when present.
    file.append(audio);
    if (options.ape) file.append(apeTag());
    if (options.lyrics3) file.append(lyrics3Tag());
    if (options.id3v1) file.append(id3v1Tag());
    const QString path = folder + "/" + name;
    writeAll(path, file);
    return {path, {}};
}

Fixture makeWav(const QString& folder, const QString& name, const WavOptions& options) {
    if (!haveTool("sox")) return missing("sox");
    const QString raw = folder + "/raw-" + name;
    if (run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", raw, "synth", secondsText(options.seconds), "sine",
                    "440"}) != 0)
        return {{}, "sox could not make a WAV"};
    // The chunks sox wrote are kept, but its own LIST chunks are dropped so the only INFO list is
    // the one added here.
    const QList<Chunk> chunks = chunksOf(readAll(raw), false);
    QFile::remove(raw);
    QByteArray body;
    for (const Chunk& c : chunks) {
        if (c.id == "LIST") continue;
        // bext, the INFO list and the odd chunk go just before data, iXML and the ID3 chunk just
        // after it, so the writer meets metadata on both sides of the audio.
        if (c.id == "data") {
            if (options.bext) body.append(TagWriter::chunk("bext", bextPayload(), false));
            if (options.info)
                body.append(TagWriter::chunk(
                    "LIST", info({{"INAM", "Old title"}, {"IART", "Old artist"}, {"IWRI", "Writer"}, {"ISFT", "sox"}}),
                    false));
            // A three-byte payload makes a chunk with a pad byte, for testing odd sizes.
            if (options.oddChunk) body.append(TagWriter::chunk("abcd", "odd", false));
        }
        body.append(TagWriter::chunk(QString::fromLatin1(c.id), c.payload, false));
        if (c.id == "data") {
            if (options.ixml) body.append(TagWriter::chunk("iXML", "<BWFXML><SCENE>12A</SCENE></BWFXML>", false));
            if (options.id3Chunk) body.append(TagWriter::chunk("ID3 ", tagOf(3), false));
        }
    }
    const QString path = folder + "/" + name;
    writeAll(path, container("RIFF", "WAVE", body, false));
    return {path, {}};
}

Fixture makeAiff(const QString& folder, const QString& name, bool aifc, bool textChunks, bool id3Chunk) {
    if (!haveTool("sox")) return missing("sox");
    // sox chooses AIFF or AIFC output from the file extension; AIFC also gets signed-integer
    // encoding so it stays uncompressed.
    const QString raw = folder + "/raw-" + name + (aifc ? ".aifc" : ".aiff");
    QStringList args{"-n", "-r", "44100", "-c", "1", "-b", "16"};
    if (aifc)
        args << "-e"
             << "signed-integer";
    args << raw << "synth"
         << "1"
         << "sine"
         << "440";
    if (run("sox", args) != 0) return {{}, "sox could not make an AIFF"};
    const QByteArray tool = readAll(raw);
    QFile::remove(raw);
    QByteArray body;
    // The test's NAME and ANNO chunks are put just before SSND, and any NAME, ANNO, AUTH or "(c) "
    // chunk from sox is dropped, so the two ANNO notes are the only ones in the file.
    for (const Chunk& c : chunksOf(tool, true)) {
        if (c.id == "SSND" && textChunks) {
            body.append(TagWriter::chunk("NAME", "Old title", true));
            body.append(TagWriter::chunk("ANNO", "First note", true));
            body.append(TagWriter::chunk("ANNO", "Second note", true));
        }
        if (c.id == "NAME" || c.id == "ANNO" || c.id == "AUTH" || c.id == "(c) ") continue;
        body.append(TagWriter::chunk(QString::fromLatin1(c.id), c.payload, true));
    }
    // The ID3 chunk holds a version 2.4 tag and goes after every other chunk.
    if (id3Chunk) body.append(TagWriter::chunk("ID3 ", tagOf(4), true));
    const QString path = folder + "/" + name;
    // The form type is taken from the tool's own bytes, so an AIFC file stays AIFC.
    writeAll(path, container("FORM", tool.mid(8, 4), body, true));
    return {path, {}};
}

Fixture makeFlac(const QString& folder, const QString& name, const FlacOptions& options) {
    if (!haveTool("sox") || !haveTool("flac") || !haveTool("metaflac")) return missing("sox, flac or metaflac");
    const QString wav = folder + "/raw-" + name + ".wav";
    const QString path = folder + "/" + name;
    // --no-padding leaves no padding block, so the writer finds no spare room in the metadata; -f
    // lets flac overwrite a file left from an earlier run.
    if (run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", secondsText(options.seconds), "sine",
                    "440"}) != 0 ||
        run("flac", {"-s", "-f", "--no-padding", "-o", path, wav}) != 0)
        return {{}, "flac could not encode"};
    QFile::remove(wav);
    // The field names are in mixed case on purpose, since Vorbis comment names do not depend on
    // case.
    if (options.comments &&
        run("metaflac", {"--set-tag=TITLE=Old title", "--set-tag=artist=Old artist", "--set-tag=Album=Old album",
                         "--set-tag=ORGANIZATION=Label", "--set-tag=MOOD=calm", path}) != 0)
        return {{}, "metaflac failed"};
    if (options.pictures) {
        const QString png = folder + "/cover-" + name + ".png";
        writeAll(png, pngImage(16, 16));
        // The same PNG is imported twice with different picture types, giving two picture blocks.
        if (run("metaflac", {"--import-picture-from=3||||" + png, path}) != 0 ||
            run("metaflac", {"--import-picture-from=4||||" + png, path}) != 0)
            return {{}, "metaflac could not add pictures"};
        QFile::remove(png);
    }
    // An ID3v2.3 tag is put before the FLAC stream marker, which some players and taggers write.
    if (options.leadingID3) writeAll(path, tagOf(3) + readAll(path));
    return {path, {}};
}

std::map<QString, QString> mutagenTags(const QString& path) {
    // ID3 tags are read through their frames by id; other tag kinds are looked up by the
    // lower-case key, and only the first value of each field is kept.
    static const char* script = R"PY(
import sys, json, mutagen
f = mutagen.File(sys.argv[1])
tags = getattr(f, 'tags', None)
out = {}
for key, fid in (('title', 'TIT2'), ('artist', 'TPE1'), ('album', 'TALB')):
    if tags is None:
        continue
    if hasattr(tags, 'getall'):
        frames = tags.getall(fid)
        if frames and frames[0].text:
            out[key] = str(frames[0].text[0])
    elif tags.get(key):
        out[key] = tags.get(key)[0]
print(json.dumps(out))
)PY";
    QByteArray out;
    // A failed run returns one "error" entry; output that is not a JSON object gives an empty map.
    if (run("/usr/bin/python3", {"-c", script, path}, &out) != 0) return {{"error", "mutagen failed"}};
    std::map<QString, QString> result;
    const QJsonObject object = QJsonDocument::fromJson(out).object();
    for (auto it = object.begin(); it != object.end(); ++it) result[it.key()] = it.value().toString();
    return result;
}

std::map<QString, QString> ffprobeTags(const QString& path) {
    QByteArray out;
    if (run("ffprobe", {"-v", "error", "-show_entries", "format_tags", "-of", "json", path}, &out) != 0)
        return {{"error", "ffprobe failed"}};
    const QJsonObject tags = QJsonDocument::fromJson(out).object().value("format").toObject().value("tags").toObject();
    std::map<QString, QString> result;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        // Keys are lower-cased, since ffprobe reports them as the file spells them; only title,
        // artist and album are kept.
        const QString key = it.key().toLower();
        if (key == "title" || key == "artist" || key == "album") result[key] = it.value().toString();
    }
    return result;
}

int mutagenID3Version(const QString& path) {
    QByteArray out;
    const char* script =
        "import sys, mutagen\nf = mutagen.File(sys.argv[1])\nt = getattr(f, 'tags', None)\n"
        "print(t.version[1] if t is not None and hasattr(t, 'version') else 0)\n";
    // Returns the minor ID3v2 version mutagen reports, such as 3 or 4; 0 when the file has no tags
    // or none with a version, and -1 when Python fails.
    if (run("/usr/bin/python3", {"-c", script, path}, &out) != 0) return -1;
    return out.trimmed().toInt();
}

}  // namespace writertest
