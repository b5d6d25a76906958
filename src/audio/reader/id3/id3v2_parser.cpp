#include "audio/reader/core/byte_reader.h"
#include "audio/reader/id3/id3_parser.h"

namespace ID3Parser {

namespace {

bool isIDChar(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool validIDBytes(const ByteReader& r, int64_t offset, int64_t len) {
    if (!r.contains(offset, len)) return false;
    for (int64_t i = 0; i < len; ++i)
        if (!isIDChar(r.u8(offset + i))) return false;
    return true;
}

// Whether a frame could end at `p` of the body: the end of the body, padding, or a frame id.
bool frameBoundary(const ByteReader& body, int64_t p) {
    if (p == body.size()) return true;
    if (p > body.size()) return false;
    if (body.u8(p) == 0) return true;
    return validIDBytes(body, p, 4);
}

// v2.2 pictures name their format in three letters; later versions store a MIME type.
QByteArray v22PictureAsAPIC(const QByteArray& content) {
    if (content.size() < 6) return content;
    const bool png = ByteReader(content).ascii(1, 3).toUpper() == u"PNG";
    QByteArray out;
    out.reserve(content.size() + 8);
    out.append(content[0]);
    out.append(png ? "image/png" : "image/jpeg");
    out.append('\0');
    out.append(content.constData() + 4, content.size() - 4);
    return out;
}

// Large frames are kept as views of the tag's buffer (ByteReader::keep). A tag of mostly
// padding would keep far more memory through them than they hold: they take copies instead.
void unshareFromMostlyEmptyBuffer(ID3Tag& tag, int64_t bufferBytes) {
    int64_t shared = 0;
    for (const ID3Frame& frame : tag.frames)
        if (frame.content.size() >= ByteReader::kKeptAsView) shared += frame.content.size();
    if (shared == 0 || shared * 2 >= bufferBytes) return;
    for (ID3Frame& frame : tag.frames)
        if (frame.content.size() >= ByteReader::kKeptAsView)
            frame.content = QByteArray(frame.content.constData(), frame.content.size());
}

}  // namespace

std::optional<int64_t> totalSize(const QByteArray& header) {
    const ByteReader r(header.left(10));
    if (r.size() < 10 || !r.matches(0, "ID3", 3)) return std::nullopt;
    const uint8_t major = r.u8(3);
    if (major < 2 || major > 4) return std::nullopt;
    for (int i = 6; i < 10; ++i)
        if (r.u8(i) & 0x80) return std::nullopt;
    const bool footer = major == 4 && (r.u8(5) & 0x10);
    return r.synchsafe(6) + 10 + (footer ? 10 : 0);
}

bool validID(const QString& text, int len) {
    if (text.size() != len) return false;
    for (QChar ch : text)
        if (ch.unicode() > 0x7F || !isIDChar(static_cast<uint8_t>(ch.unicode()))) return false;
    return true;
}

QByteArray deunsync(const QByteArray& data) {
    QByteArray out;
    out.reserve(data.size());
    bool afterFF = false;
    for (const char c : data) {
        const auto byte = static_cast<uint8_t>(c);
        if (afterFF && byte == 0) {
            afterFF = false;  // the byte after a left-out zero is always copied
            continue;
        }
        out.append(c);
        afterFF = byte == 0xFF;
    }
    return out;
}

std::optional<ID3Tag> parse(const QByteArray& bytes, QStringList& warnings) {
    const std::optional<int64_t> total = totalSize(bytes);
    if (!total) return std::nullopt;
    const ByteReader header(bytes.left(10));
    ID3Tag tag;
    tag.major = header.u8(3);
    tag.sizeOnDisk = *total;
    const uint8_t flags = header.u8(5);
    const int64_t declared = header.synchsafe(6);

    QByteArray bodyBytes = ByteReader(bytes).view(10, declared);
    if (bodyBytes.size() < declared)
        warnings.append(QStringLiteral("The ID3v2 tag says it is %1 bytes but the file is shorter.").arg(declared));
    // v2.4 undoes unsynchronisation per frame instead.
    if ((tag.major == 2 || tag.major == 3) && (flags & 0x80)) bodyBytes = deunsync(bodyBytes);
    const ByteReader body(std::move(bodyBytes));

    int64_t offset = 0;
    if ((flags & 0x40) && tag.major >= 3 && body.size() >= 4)
        offset = tag.major == 3 ? int64_t{body.be32(0)} + 4 : body.synchsafe(0);

    const int64_t headerLength = tag.major == 2 ? 6 : 10;
    const int64_t idLength = tag.major == 2 ? 3 : 4;
    while (offset <= body.size() - headerLength) {
        if (body.u8(offset) == 0) break;  // padding
        if (!validIDBytes(body, offset, idLength)) {
            warnings.append(QStringLiteral("Stopped reading ID3v2 frames at an unreadable frame header (byte %1).")
                                .arg(offset + 10));
            break;
        }
        const QString id = body.ascii(offset, idLength);
        ID3Frame frame;
        int64_t size = 0;
        if (tag.major == 2) {
            size = body.be24(offset + 3);
        } else {
            frame.flags = {body.u8(offset + 8), body.u8(offset + 9)};
            size = body.be32(offset + 4);
            if (tag.major == 4) {
                // Some programs store plain sizes in v2.4 tags; take the plain size only when
                // the synchsafe one does not land on a frame boundary and the plain one does.
                const int64_t synchsafe = body.synchsafe(offset + 4);
                const int64_t plain = size;
                size = synchsafe;
                if (plain != synchsafe && !frameBoundary(body, offset + headerLength + synchsafe) &&
                    frameBoundary(body, offset + headerLength + plain))
                    size = plain;
            }
        }
        if (size > body.size() - offset - headerLength) {
            warnings.append(
                QStringLiteral("ID3v2 frame %1 runs past the end of the tag; the rest of the tag was skipped.")
                    .arg(id));
            break;
        }
        const int64_t start = offset + headerLength;
        offset += headerLength + size;

        // The bytes ahead of the content that the frame flags announce.
        int64_t skipped = 0;
        const uint8_t f = frame.flags[1];
        if (tag.major == 2) {
            const auto mapped = v22Map().constFind(id);
            if (mapped == v22Map().constEnd()) continue;  // no later equivalent: dropped
            frame.id = *mapped;
        } else if (tag.major == 3) {
            frame.id = id;
            if (f >= 0x40) {  // compressed (0x80) or encrypted (0x40)
                frame.opaque = true;
            } else if ((f & 0x20) && size > 0) {
                skipped = 1;  // group id
            }
        } else {
            frame.id = id;
            if (f & 0x0C) {  // compressed or encrypted
                frame.opaque = true;
            } else {
                if ((f & 0x40) && size > 0) skipped = 1;              // group id
                if ((f & 0x01) && size - skipped >= 4) skipped += 4;  // data length
            }
        }
        frame.content = body.keep(start + skipped, size - skipped);
        if (tag.major == 2 && id == u"PIC") frame.content = v22PictureAsAPIC(frame.content);
        if (tag.major == 4 && !frame.opaque && (f & 0x02)) frame.content = deunsync(frame.content);
        tag.frames.append(std::move(frame));
    }
    unshareFromMostlyEmptyBuffer(tag, bytes.size());
    return tag;
}

}  // namespace ID3Parser
