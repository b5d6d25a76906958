#include "audio/writer/real_size_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "audio/reader/core/byte_buffer.h"
#include "audio/reader/core/byte_reader.h"

namespace realsize {

namespace {

// 128 kbit/s at 48 kHz: every frame holds 1,152 samples in exactly 384 bytes, so the frames
// can be cut anywhere on a multiple of 384.
constexpr int kMP3FrameBytes = 384;
constexpr qint64 kSmallestMP3 = 4'000'000;
constexpr qint64 kMP3SizeSpread = 4'000'000;

bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray wholeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Music-like material: pink noise under a tone, so that neither encoder finds it too easy.
QStringList musicInput(int seconds) {
    const QString d = QString::number(seconds);
    return {"-f",
            "lavfi",
            "-i",
            "anoisesrc=color=pink:sample_rate=44100:amplitude=0.3:duration=" + d +
                ":seed=5[n];sine=frequency=220:sample_rate=44100:duration=" + d + "[s];[n][s]amix=inputs=2",
            "-ac",
            "2"};
}

void id3Frame(QByteArray& tag, const char* id, const QByteArray& content) {
    tag.append(id, 4);
    ByteBuffer::appendBE32(tag, static_cast<uint32_t>(content.size()));
    tag.append(2, '\0');
    tag.append(content);
}

QByteArray latinText(const QString& text) { return QByteArray(1, '\0') + text.toLatin1(); }

QByteArray id3v2WithCover(const QByteArray& cover, int number) {
    const QString n = QString::number(number);
    QByteArray frames;
    id3Frame(frames, "TIT2", latinText(QStringLiteral("Song number ") + n));
    id3Frame(frames, "TPE1", latinText(QStringLiteral("Artist ") + QString::number(number % 50)));
    id3Frame(frames, "TALB", latinText(QStringLiteral("Album ") + QString::number(number % 200)));
    id3Frame(frames, "TRCK", latinText(QString::number(number % 12 + 1) + QStringLiteral("/12")));
    id3Frame(frames, "TYER", latinText(QString::number(1990 + number % 30)));
    id3Frame(frames, "TCON", latinText(QStringLiteral("Rock")));
    id3Frame(frames, "TSRC", latinText(QStringLiteral("USXYZ24") + n.rightJustified(5, QLatin1Char('0'))));
    id3Frame(frames, "COMM", QByteArray("\0eng\0", 5) + (QStringLiteral("Comment for ") + n).toLatin1());
    id3Frame(frames, "APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + cover);
    frames.append(2048, '\0');  // padding, as editors leave it
    QByteArray tag("ID3\x03\x00\x00", 6);
    ByteBuffer::appendSynchsafe(tag, frames.size());
    return tag + frames;
}

QByteArray id3v1Tag(int number) {
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    const QByteArray title = ("Song number " + QString::number(number)).toLatin1();
    tag.replace(3, title.size(), title);
    tag[127] = static_cast<char>(17);
    return tag;
}

QByteArray flacBlock(uint8_t type, const QByteArray& body) {
    QByteArray bytes(1, static_cast<char>(type));
    ByteBuffer::appendBE24(bytes, static_cast<uint32_t>(body.size()));
    return bytes + body;
}

QByteArray vorbisComment(int number) {
    const QString n = QString::number(number);
    const QStringList comments = {
        QStringLiteral("TITLE=Song number ") + n,
        QStringLiteral("ARTIST=Artist ") + QString::number(number % 50),
        QStringLiteral("ALBUM=Album ") + QString::number(number % 200),
        QStringLiteral("TRACKNUMBER=") + QString::number(number % 12 + 1),
        QStringLiteral("DATE=") + QString::number(1990 + number % 30),
        QStringLiteral("ISRC=USXYZ24") + n.rightJustified(5, QLatin1Char('0')),
    };
    QByteArray body;
    const QByteArray vendor("reference libFLAC 1.4.2 20221022");
    ByteBuffer::appendLE32(body, static_cast<uint32_t>(vendor.size()));
    body += vendor;
    ByteBuffer::appendLE32(body, static_cast<uint32_t>(comments.size()));
    for (const QString& comment : comments) {
        const QByteArray bytes = comment.toUtf8();
        ByteBuffer::appendLE32(body, static_cast<uint32_t>(bytes.size()));
        body += bytes;
    }
    return body;
}

QByteArray flacPicture(const QByteArray& jpeg) {
    QByteArray body;
    const QByteArray mime("image/jpeg");
    ByteBuffer::appendBE32(body, 3);  // front cover
    ByteBuffer::appendBE32(body, static_cast<uint32_t>(mime.size()));
    body += mime;
    ByteBuffer::appendBE32(body, 0);  // no description
    for (const uint32_t v : {600u, 600u, 24u, 0u}) ByteBuffer::appendBE32(body, v);
    ByteBuffer::appendBE32(body, static_cast<uint32_t>(jpeg.size()));
    return body + jpeg;
}

}  // namespace

Sources makeSources(const QString& folder, int flacSeconds) {
    Sources sources;
    const QString cover = folder + QStringLiteral("/cover.jpg");
    const QString wav = folder + QStringLiteral("/music.wav");
    const QString mp3 = folder + QStringLiteral("/music.mp3");
    const QString flac = folder + QStringLiteral("/music.flac");
    const QStringList quiet = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    // 600 x 600 pixels of noise at a middling quality: about 230 KB, as covers from shops are.
    if (!runTool("ffmpeg", quiet + QStringList{"-f", "lavfi", "-i", "nullsrc=s=600x600,geq=random(1)*255:128:128",
                                               "-frames:v", "1", "-q:v", "3", cover}))
        return sources;
    // A little over 8 MB of frames: 530 seconds at 128 kbit/s.
    if (!runTool("ffmpeg", quiet + musicInput(530) + QStringList{"-ar", "48000", "-c:a", "pcm_s16le", wav}) ||
        !runTool("lame", {"--quiet", "--cbr", "-b", "128", "-t", wav, mp3}))
        return sources;
    if (!runTool("ffmpeg", quiet + musicInput(flacSeconds) + QStringList{"-c:a", "pcm_s16le", wav}) ||
        !runTool("flac", {"-s", "-f", "--no-padding", wav, "-o", flac}))
        return sources;
    QFile::remove(wav);
    sources.cover = wholeFile(cover);
    sources.mp3Frames = wholeFile(mp3);
    // Walk the FLAC's blocks to its STREAMINFO and its first frame.
    const QByteArray flacBytes = wholeFile(flac);
    const ByteReader reader(flacBytes);
    int64_t pos = 4;
    for (bool last = false; !last && reader.contains(pos, 4);) {
        const uint8_t head = reader.u8(pos);
        last = (head & 0x80) != 0;
        const int64_t length = reader.be24(pos + 1);
        if ((head & 0x7F) == 0) sources.streamInfo = reader.slice(pos + 4, length);
        pos += 4 + length;
    }
    sources.flacFrames = reader.slice(pos, reader.size() - pos);
    sources.ok = sources.cover.size() > 100'000 && sources.mp3Frames.size() > kSmallestMP3 + kMP3SizeSpread &&
                 sources.streamInfo.size() == 34 && !sources.flacFrames.isEmpty();
    return sources;
}

QStringList writeMP3s(const QString& folder, const Sources& sources, int count) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QByteArray tag = id3v2WithCover(sources.cover, i);
        // Sizes spread evenly over 4 to 8 MB, in an order that does not follow the names.
        const qint64 size = kSmallestMP3 + (qint64(i) * 1'999'993) % kMP3SizeSpread;
        const qint64 frames = (size - tag.size() - 128) / kMP3FrameBytes;
        const QString path = folder + QStringLiteral("/song-%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        if (!writeFile(path, tag + sources.mp3Frames.left(frames * kMP3FrameBytes) + id3v1Tag(i))) return {};
        paths.append(path);
    }
    return paths;
}

QStringList writeFLACs(const QString& folder, const Sources& sources, int count) {
    QDir().mkpath(folder);
    QStringList paths;
    const QByteArray picture = flacBlock(6, flacPicture(sources.cover));
    for (int i = 0; i < count; ++i) {
        const QByteArray head = QByteArray("fLaC") + flacBlock(0, sources.streamInfo) + flacBlock(4, vorbisComment(i)) +
                                picture + flacBlock(0x81, QByteArray(4096, '\0'));
        const QString path = folder + QStringLiteral("/song-%1.flac").arg(i, 4, 10, QLatin1Char('0'));
        if (!writeFile(path, head + sources.flacFrames)) return {};
        paths.append(path);
    }
    return paths;
}

qint64 totalBytes(const QStringList& files) {
    qint64 total = 0;
    for (const QString& file : files) total += QFileInfo(file).size();
    return total;
}

}  // namespace realsize
