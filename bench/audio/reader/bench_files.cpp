/*
 * Builds audio files for the reader benchmarks. makeSources runs ffmpeg, lame and flac once to get
 * one second of 440 Hz stereo audio as MP3 frames, a FLAC file and raw 16-bit PCM. taggedMP3,
 * taggedFLAC and taggedWAV then wrap that audio in tags whose texts and sizes follow from a song
 * number, so every file differs yet each run gives the same bytes. writeMix and writeLibrary write
 * a folder of such files with the kinds interleaved, describe summarises a folder's sizes per
 * kind, and writeLargeWAV writes one big WAV of noise. Callers should check Sources::ok before
 * using the sources.
 */
#include "bench_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/byte_reader.h"

namespace benchfiles {
namespace {

// True only when the file opened and every byte was written.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray latin1(const QString& text) { return text.toLatin1(); }

// Low byte first, as RIFF's 16-bit fields are stored.
void appendLE16(QByteArray& data, uint16_t value) {
    data.append(static_cast<char>(value & 0xFF));
    data.append(static_cast<char>(value >> 8));
}

// An ID3v2.3 frame header: four-character id, the content size as a plain 32-bit value (unlike the
// tag size, which is synchsafe), then two zero flag bytes.
void appendID3Frame(QByteArray& tag, const char* id, const QByteArray& content) {
    tag.append(id, 4);
    ByteBuffer::appendBE32(tag, static_cast<uint32_t>(content.size()));
    tag.append(2, '\0');
    tag.append(content);
}

// The leading zero byte is the ID3v2 text-encoding byte, selecting ISO-8859-1 to match the Latin-1
// bytes that follow.
QByteArray textFrame(const QString& text) { return QByteArray(1, '\0') + latin1(text); }

// A stand-in picture: a JPEG start marker and deterministic filler.
QByteArray picture(int bytes, int seed) {
    // Any size below 4 still yields the 4 marker bytes; the filler depends only on the index and
    // the seed, so one number always gives the same picture.
    QByteArray data("\xFF\xD8\xFF\xE0", 4);
    for (int i = 4; i < bytes; ++i) data.append(static_cast<char>((i * 131 + seed * 7) & 0xFF));
    return data;
}

// A FLAC PICTURE block body: a front cover in JPEG, its size unknown (zeros), then the bytes.
QByteArray flacPicture(const QByteArray& jpeg) {
    QByteArray body;
    const QByteArray mime("image/jpeg");
    ByteBuffer::appendBE32(body, 3);
    ByteBuffer::appendBE32(body, static_cast<uint32_t>(mime.size()));
    body += mime;
    ByteBuffer::appendBE32(body, 0);  // no description
    body.append(16, '\0');            // width, height, depth, colours
    ByteBuffer::appendBE32(body, static_cast<uint32_t>(jpeg.size()));
    return body + jpeg;
}

// A 128-byte ID3v1.1 tag: "TAG", title at bytes 3–32, artist at 33–62, byte 125 left zero so that
// byte 126 reads as the track number; shorter texts leave their remaining bytes zero.
QByteArray id3v1(const QString& title, const QString& artist, int track) {
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, std::min<qsizetype>(30, title.size()), latin1(title).left(30));
    tag.replace(33, std::min<qsizetype>(30, artist.size()), latin1(artist).left(30));
    tag[126] = static_cast<char>(track);
    tag[127] = static_cast<char>(17);
    return tag;
}

// A chunk's size field counts the body alone; an odd body gets one pad byte after it, e.g. a
// 5-byte body takes 8 + 5 + 1 = 14 bytes.
void appendRiffChunk(QByteArray& file, const char* id, const QByteArray& body) {
    file.append(id, 4);
    ByteBuffer::appendLE32(file, static_cast<uint32_t>(body.size()));
    file.append(body);
    if (body.size() % 2 != 0) file.append('\0');
}

// Cuts the text to width or pads it with zeros, e.g. "REF12" at width 32 becomes 5 bytes and 27
// zeros.
QByteArray fixedText(const QString& text, int width) {
    QByteArray bytes = latin1(text).left(width);
    bytes.append(width - bytes.size(), '\0');
    return bytes;
}

// The fmt fields are PCM, 2 channels, 44100 Hz, 16 bits; byte rate 44100 × 4 and block align 4
// follow from 2 channels of 2 bytes. The RIFF size covers everything after it, including the
// data's pad byte: with no extra chunks the body is 4 + 24 + 8 = 36 bytes, so 176400 bytes of
// samples give 176436.
QByteArray wavHeader(qint64 dataBytes, const QByteArray& chunksBeforeData) {
    QByteArray fmt;
    appendLE16(fmt, 1);
    appendLE16(fmt, 2);
    ByteBuffer::appendLE32(fmt, 44100);
    ByteBuffer::appendLE32(fmt, 44100 * 4);
    appendLE16(fmt, 4);
    appendLE16(fmt, 16);
    QByteArray body("WAVE");
    appendRiffChunk(body, "fmt ", fmt);
    body.append(chunksBeforeData);
    body.append("data");
    ByteBuffer::appendLE32(body, static_cast<uint32_t>(dataBytes));
    QByteArray file("RIFF");
    ByteBuffer::appendLE32(file, static_cast<uint32_t>(body.size() + dataBytes + (dataBytes % 2)));
    return file + body;
}

}  // namespace

// Waits at most two minutes; a timeout, a crash or a nonzero exit code all give false.
bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Sources makeSources(const QString& folder) {
    Sources sources;
    const QString wav = folder + QStringLiteral("/source.wav");
    const QString mp3 = folder + QStringLiteral("/source.mp3");
    const QString flac = folder + QStringLiteral("/source.flac");
    // The WAV is made first because lame and flac both encode from it; any tool failing returns
    // with ok still false.
    if (!runTool(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2",
                  "-c:a", "pcm_s16le", "-y", wav}) ||
        !runTool(QStringLiteral("lame"), {"--quiet", "-b", "128", wav, mp3}) ||
        !runTool(QStringLiteral("flac"), {"-s", "-f", "--no-padding", wav, "-o", flac}))
        return sources;
    sources.mp3Audio = readFile(mp3);
    sources.flacFile = readFile(flac);
    const QByteArray wavBytes = readFile(wav);
    // ffmpeg's WAV may carry a LIST chunk; the samples are the last bytes of the file.
    const int dataAt = static_cast<int>(wavBytes.lastIndexOf("data"));
    if (dataAt < 0) return sources;
    // Skips the four bytes of "data" and its four-byte size to reach the samples.
    sources.pcm = wavBytes.mid(dataAt + 8);
    sources.ok = !sources.mp3Audio.isEmpty() && sources.flacFile.startsWith("fLaC") && !sources.pcm.isEmpty();
    return sources;
}

QByteArray taggedMP3(const Sources& sources, int number) {
    // Numbers divisible by 4, starting with 0, get a 4096-byte cover.
    return taggedMP3(sources.mp3Audio, number, number % 4 == 0 ? picture(4096, number) : QByteArray());
}

QByteArray taggedMP3(const QByteArray& mp3Audio, int number, const QByteArray& cover) {
    const QString n = QString::number(number);
    QByteArray frames;
    appendID3Frame(frames, "TIT2", textFrame(QStringLiteral("Song number ") + n));
    appendID3Frame(frames, "TPE1", textFrame(QStringLiteral("Artist ") + QString::number(number % 50)));
    appendID3Frame(frames, "TALB", textFrame(QStringLiteral("Album ") + QString::number(number % 200)));
    appendID3Frame(frames, "TRCK", textFrame(QString::number(number % 12 + 1) + QStringLiteral("/12")));
    appendID3Frame(frames, "TYER", textFrame(QString::number(1990 + number % 30)));
    appendID3Frame(frames, "TCON", textFrame(QStringLiteral("(17)Rock")));
    appendID3Frame(frames, "TSRC", textFrame(QStringLiteral("USXYZ24") + n.rightJustified(5, QLatin1Char('0'))));
    appendID3Frame(frames, "COMM", QByteArray("\0eng\0", 5) + latin1(QStringLiteral("Comment for ") + n));
    appendID3Frame(frames, "TXXX", QByteArray(1, '\0') + "BARCODE" + QByteArray(1, '\0') + "0123456789012");
    if (!cover.isEmpty()) appendID3Frame(frames, "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + cover);
    // The tag size written next counts the frames and this padding, not the 10-byte header.
    frames.append(256, '\0');  // padding, as editors leave it
    QByteArray file("ID3\x03\x00\x00", 6);
    ByteBuffer::appendSynchsafe(file, frames.size());
    // Reserves for the header, frames, audio and the 128-byte ID3v1 tag appended last.
    file.reserve(file.size() + frames.size() + mp3Audio.size() + 128);
    file += frames;
    file += mp3Audio;
    file += id3v1(QStringLiteral("Song number ") + n, QStringLiteral("Artist"), number % 12 + 1);
    return file;
}

QByteArray taggedFLAC(const Sources& sources, int number) { return taggedFLAC(sources.flacFile, number, {}); }

QByteArray taggedFLAC(const QByteArray& flacFile, int number, const QByteArray& cover) {
    // Walk the source's blocks to find STREAMINFO and the first audio frame.
    const ByteReader reader(flacFile);
    // Block headers start after the 4-byte "fLaC"; each is one byte (top bit marks the last block,
    // the low seven bits its type) and a 24-bit length.
    int64_t pos = 4;
    QByteArray streamInfo;
    // Stops at the block marked last, or earlier when fewer than 4 bytes remain for a header; pos
    // then points at the first audio frame.
    for (bool last = false; !last && reader.contains(pos, 4);) {
        const uint8_t head = reader.u8(pos);
        last = (head & 0x80) != 0;
        const int64_t length = reader.be24(pos + 1);
        // Only STREAMINFO (type 0) is kept; the source's other blocks are dropped and replaced
        // below.
        if ((head & 0x7F) == 0) streamInfo = reader.slice(pos + 4, length);
        pos += 4 + length;
    }
    const QByteArray audio = reader.slice(pos, reader.size() - pos);

    const QString n = QString::number(number);
    const QStringList comments = {
        QStringLiteral("TITLE=Song number ") + n,
        QStringLiteral("ARTIST=Artist ") + QString::number(number % 50),
        QStringLiteral("ALBUM=Album ") + QString::number(number % 200),
        QStringLiteral("TRACKNUMBER=") + QString::number(number % 12 + 1),
        QStringLiteral("DATE=") + QString::number(1990 + number % 30),
        QStringLiteral("GENRE=Rock"),
        QStringLiteral("ISRC=USXYZ24") + n.rightJustified(5, QLatin1Char('0')),
        QStringLiteral("COMMENT=Comment for ") + n,
    };
    QByteArray vorbis;
    const QByteArray vendor("reference libFLAC 1.4.2 20221022");
    // Vorbis comment lengths are little-endian, unlike the big-endian lengths of FLAC block
    // headers.
    ByteBuffer::appendLE32(vorbis, static_cast<uint32_t>(vendor.size()));
    vorbis += vendor;
    ByteBuffer::appendLE32(vorbis, static_cast<uint32_t>(comments.size()));
    for (const QString& comment : comments) {
        const QByteArray bytes = comment.toUtf8();
        ByteBuffer::appendLE32(vorbis, static_cast<uint32_t>(bytes.size()));
        vorbis += bytes;
    }
    const auto block = [](uint8_t type, const QByteArray& body) {
        QByteArray bytes(1, static_cast<char>(type));
        ByteBuffer::appendBE24(bytes, static_cast<uint32_t>(body.size()));
        return bytes + body;
    };
    // The order is STREAMINFO, VORBIS_COMMENT (4), optional PICTURE (6), then a 1024-byte PADDING
    // block, type 1 with the last-block bit set as 0x81, so the reader meets exactly one last
    // block before the audio.
    QByteArray file = QByteArray("fLaC") + block(0, streamInfo) + block(4, vorbis);
    if (!cover.isEmpty()) file += block(6, flacPicture(cover));
    return file + block(0x81, QByteArray(1024, '\0')) + audio;
}

QByteArray taggedWAV(const QByteArray& pcm, int number) {
    const QString n = QString::number(number);
    QByteArray info("INFO");
    const auto item = [&info](const char* id, const QString& text) {
        // Each INFO item is text plus a terminating zero, padded to even length by
        // appendRiffChunk.
        appendRiffChunk(info, id, latin1(text) + QByteArray(1, '\0'));
    };
    item("INAM", QStringLiteral("Song number ") + n);
    item("IART", QStringLiteral("Artist ") + QString::number(number % 50));
    item("IPRD", QStringLiteral("Album ") + QString::number(number % 200));
    item("ICRD", QString::number(1990 + number % 30));
    item("IGNR", QStringLiteral("Rock"));
    item("ICMT", QStringLiteral("Comment for ") + n);
    item("ITRK", QString::number(number % 12 + 1));

    // A Broadcast Wave bext body: description 256, originator 32, reference 32, date 10, time 8
    // bytes, then the time reference, version, UMID, loudness and reserved fields, and a coding
    // history.
    QByteArray bext;
    bext += fixedText(QStringLiteral("Take ") + n + QStringLiteral(" of the session"), 256);
    bext += fixedText(QStringLiteral("Cadenzo bench"), 32);
    bext += fixedText(QStringLiteral("REF") + n, 32);
    bext += fixedText(QStringLiteral("2024-05-01"), 10);
    bext += fixedText(QStringLiteral("12:30:00"), 8);
    // Low then high 32 bits of the time reference: number seconds at 44100 samples per second.
    ByteBuffer::appendLE32(bext, static_cast<uint32_t>(number) * 44100);
    ByteBuffer::appendLE32(bext, 0);
    appendLE16(bext, 2);
    bext += QByteArray(64, '\0');
    bext += QByteArray(10, '\0');
    bext += QByteArray(180, '\0');
    bext += "A=PCM,F=44100,W=16,M=stereo,T=bench\r\n";

    QByteArray chunks;
    appendRiffChunk(chunks, "LIST", info);
    appendRiffChunk(chunks, "bext", bext);
    QByteArray file = wavHeader(pcm.size(), chunks) + pcm;
    // The pad byte is already counted in the RIFF size by wavHeader.
    if (pcm.size() % 2 != 0) file.append('\0');
    return file;
}

QStringList writeLibrary(const QString& folder, const Sources& sources, int mp3s, int flacs, int wavs) {
    return writeMix(folder, mp3s, flacs, wavs, [&sources](Kind kind, int number) {
        // The wav case breaks out so the lambda always reaches a return of one type.
        switch (kind) {
            case Kind::mp3:
                return taggedMP3(sources, number);
            case Kind::flac:
                return taggedFLAC(sources, number);
            case Kind::wav:
                break;
        }
        return taggedWAV(sources.pcm, number);
    });
}

QString describe(const QStringList& files) {
    struct Kind {
        const char* name;
        const char* extension;
        int count = 0;
        qint64 least = 0;
        qint64 most = 0;
    };
    Kind kinds[] = {{"MP3", ".mp3"}, {"FLAC", ".flac"}, {"WAV", ".wav"}};
    for (const QString& file : files) {
        for (Kind& kind : kinds) {
            // Matching is by suffix and case-sensitive, so ".MP3" files are not counted.
            if (!file.endsWith(QLatin1String(kind.extension))) continue;
            const qint64 size = QFileInfo(file).size();
            // The first file of a kind sets least, since least starts at zero.
            kind.least = kind.count == 0 ? size : std::min(kind.least, size);
            kind.most = std::max(kind.most, size);
            ++kind.count;
        }
    }
    const auto sizeText = [](qint64 bytes) {
        // One decimal place in MB from 1,000,000 bytes; below that, KB rounded: 4499 bytes give 4
        // KB, 4500 give 5 KB.
        return bytes >= 1'000'000 ? QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB")
                                  : QString::number((bytes + 500) / 1000) + QStringLiteral(" KB");
    };
    QStringList parts;
    for (const Kind& kind : kinds) {
        // Kinds with no files are left out, so the result may be empty.
        if (kind.count == 0) continue;
        parts.append(QString::number(kind.count) + QLatin1Char(' ') + QLatin1String(kind.name) +
                     QStringLiteral(" of ") + sizeText(kind.least) + QStringLiteral("–") + sizeText(kind.most));
    }
    return parts.join(QStringLiteral(", "));
}

QStringList writeMix(const QString& folder, int mp3s, int flacs, int wavs, const MakeFile& make) {
    QStringList paths;
    QDir().mkpath(folder);
    const int total = mp3s + flacs + wavs;
    int made[3] = {0, 0, 0};
    const int wanted[3] = {mp3s, flacs, wavs};
    const Kind kinds[3] = {Kind::mp3, Kind::flac, Kind::wav};
    const QString names[3] = {QStringLiteral("/song-%1.mp3"), QStringLiteral("/song-%1.flac"),
                              QStringLiteral("/take-%1.wav")};
    for (int i = 0; i < total; ++i) {
        // Each run of six slots takes four MP3s, one FLAC, one WAV; a kind already complete passes
        // its slot on to the next kind in turn. With 2, 1, 1: mp3 0, mp3 1, then slot 2 falls to
        // flac 0 and slot 3, MP3 and FLAC being done, to wav 0. The loop ends because total equals
        // the sum of the wanted counts.
        int kind = i % 6 < 4 ? 0 : (i % 6 == 4 ? 1 : 2);
        while (made[kind] >= wanted[kind]) kind = (kind + 1) % 3;
        // Each kind is numbered from 0 on its own, so names run song-0000.mp3, song-0001.mp3 and
        // take-0000.wav side by side.
        const int number = made[kind]++;
        const QString path = folder + names[kind].arg(number, 4, 10, QLatin1Char('0'));
        // One failed write abandons the whole mix with an empty list; files already written stay
        // on disk.
        if (!writeAll(path, make(kinds[kind], number))) return {};
        paths.append(path);
    }
    return paths;
}

bool writeLargeWAV(const QString& path, qint64 audioBytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(wavHeader(audioBytes, {})) < 0) return false;
    // The file is written in 1 MiB pieces, so memory stays flat however large audioBytes is.
    QByteArray piece(1 << 20, '\0');
    // A fixed seed makes the noise the same on every run.
    uint32_t state = 12345;
    for (qint64 written = 0; written < audioBytes;) {
        const qint64 n = std::min<qint64>(piece.size(), audioBytes - written);
        for (qint64 i = 0; i < n; ++i) {
            state = state * 1664525U + 1013904223U;  // noise, so nothing compresses or repeats
            piece[i] = static_cast<char>(state >> 24);
        }
        if (file.write(piece.constData(), n) != n) return false;
        written += n;
    }
    return true;
}

}  // namespace benchfiles
