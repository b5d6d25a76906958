#include <algorithm>

#include "audio/reader/core/byte_reader.h"
#include "audio/reader/core/file_window.h"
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

namespace {

// The first bytes of a picture's content a size-and-kind read takes: its encoding, MIME type,
// picture type and description, which end well within them in practice. Where they do not,
// the frame is read whole.
constexpr int64_t kPictureHead = 1024;

// A tag's body held in memory (the tag was read whole).
struct BodyInMemory {
    ByteReader bytes;
    int64_t size() const { return bytes.size(); }
    ByteReader read(int64_t offset, int64_t length) const { return ByteReader(bytes.view(offset, length)); }
    QByteArray keep(int64_t offset, int64_t length) const { return bytes.keep(offset, length); }
};

// A tag's body read from the file as the frame walk reaches it, so that the images it leaves
// out are never read.
struct BodyInFile {
    FileWindow& window;
    uint64_t start;  // the body's first byte in the file
    int64_t length;
    int64_t size() const { return length; }
    int64_t clamp(int64_t offset, int64_t wanted) const {
        return offset < 0 || offset >= length ? 0 : std::min(wanted, length - offset);
    }
    ByteReader read(int64_t offset, int64_t wanted) const {
        return ByteReader(window.read(start + uint64_t(offset), clamp(offset, wanted)));
    }
    QByteArray keep(int64_t offset, int64_t wanted) const {
        return window.keep(start + uint64_t(offset), clamp(offset, wanted));
    }
};

// Whether a frame could end at `p` of the body: the end of the body, padding, or a frame id.
template <typename Body>
bool frameBoundaryAt(const Body& body, int64_t p) {
    if (p == body.size()) return true;
    if (p > body.size()) return false;
    const ByteReader next = body.read(p, 4);
    return next.u8(0) == 0 || validIDBytes(next, 0, 4);
}

// The content of a picture frame without its image, when its first bytes hold all the rest.
std::optional<QByteArray> pictureHead(QByteArray head, uint8_t major) {
    if (major == 2) head = v22PictureAsAPIC(head);
    if (!pictureHeadComplete(head)) return std::nullopt;
    return head;
}

// Walks the frames of a body whose extended header (if any) ends at `offset`.
template <typename Body>
void walkFrames(const Body& body, int64_t offset, ID3Tag& tag, PictureRead pictures, QStringList& warnings) {
    const int64_t headerLength = tag.major == 2 ? 6 : 10;
    const int64_t idLength = tag.major == 2 ? 3 : 4;
    while (offset <= body.size() - headerLength) {
        const ByteReader header = body.read(offset, headerLength);
        if (header.u8(0) == 0) break;  // padding
        if (!validIDBytes(header, 0, idLength)) {
            warnings.append(QStringLiteral("Stopped reading ID3v2 frames at an unreadable frame header (byte %1).")
                                .arg(offset + 10));
            break;
        }
        const QString id = header.ascii(0, idLength);
        ID3Frame frame;
        int64_t size = 0;
        if (tag.major == 2) {
            size = header.be24(3);
        } else {
            frame.flags = {header.u8(8), header.u8(9)};
            size = header.be32(4);
            if (tag.major == 4) {
                // Some programs store plain sizes in v2.4 tags; take the plain size only when
                // the synchsafe one does not land on a frame boundary and the plain one does.
                const int64_t synchsafe = header.synchsafe(4);
                const int64_t plain = size;
                size = synchsafe;
                if (plain != synchsafe && !frameBoundaryAt(body, offset + headerLength + synchsafe) &&
                    frameBoundaryAt(body, offset + headerLength + plain))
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
        const bool unsynchronised = tag.major == 4 && !frame.opaque && (f & 0x02);
        const int64_t contentLength = size - skipped;
        // A picture's image is left unread where its size is the rest of the frame's (no
        // unsynchronisation to undo in it).
        if (pictures == PictureRead::sizeAndKind && frame.id == u"APIC" && !frame.opaque && !unsynchronised &&
            contentLength > kPictureHead) {
            if (auto head = pictureHead(body.keep(start + skipped, kPictureHead), tag.major)) {
                frame.content = std::move(*head);
                frame.unreadBytes = contentLength - kPictureHead;
                tag.frames.append(std::move(frame));
                continue;
            }
        }
        frame.content = body.keep(start + skipped, contentLength);
        if (tag.major == 2 && id == u"PIC") frame.content = v22PictureAsAPIC(frame.content);
        if (unsynchronised) frame.content = deunsync(frame.content);
        tag.frames.append(std::move(frame));
    }
}

// The tag's version and declared body size from its first 10 bytes.
struct TagHeader {
    uint8_t major = 0;
    uint8_t flags = 0;
    int64_t declared = 0;
    int64_t total = 0;
};

std::optional<TagHeader> tagHeader(const QByteArray& bytes) {
    const std::optional<int64_t> total = totalSize(bytes);
    if (!total) return std::nullopt;
    const ByteReader header(bytes.left(10));
    return TagHeader{header.u8(3), header.u8(5), header.synchsafe(6), *total};
}

// Where the frames start: behind the extended header, if the tag has one.
template <typename Body>
int64_t framesStart(const Body& body, const TagHeader& header) {
    if (!(header.flags & 0x40) || header.major < 3 || body.size() < 4) return 0;
    const ByteReader r = body.read(0, 4);
    return header.major == 3 ? int64_t{r.be32(0)} + 4 : r.synchsafe(0);
}

void warnShortBody(int64_t held, int64_t declared, QStringList& warnings) {
    if (held < declared)
        warnings.append(QStringLiteral("The ID3v2 tag says it is %1 bytes but the file is shorter.").arg(declared));
}

// Whole-tag unsynchronisation (v2.2, v2.3) changes every size behind it: such a tag is read whole.
bool unsynchronisedWhole(const TagHeader& header) {
    return (header.major == 2 || header.major == 3) && (header.flags & 0x80);
}

}  // namespace

std::optional<ID3Tag> parse(const QByteArray& bytes, QStringList& warnings, PictureRead pictures) {
    const std::optional<TagHeader> header = tagHeader(bytes);
    if (!header) return std::nullopt;
    ID3Tag tag;
    tag.major = header->major;
    tag.sizeOnDisk = header->total;

    QByteArray bodyBytes = ByteReader(bytes).view(10, header->declared);
    warnShortBody(bodyBytes.size(), header->declared, warnings);
    // v2.4 undoes unsynchronisation per frame instead.
    if (unsynchronisedWhole(*header)) bodyBytes = deunsync(bodyBytes);
    const BodyInMemory body{ByteReader(std::move(bodyBytes))};
    walkFrames(body, framesStart(body, *header), tag, pictures, warnings);
    unshareFromMostlyEmptyBuffer(tag, bytes.size());
    return tag;
}

std::optional<ID3Tag> parseLeavingImages(FileWindow& window, uint64_t at, int64_t length, QStringList& warnings) {
    const QByteArray first = window.read(at, std::min<int64_t>(length, 10));
    const std::optional<TagHeader> header = tagHeader(first);
    if (!header) return std::nullopt;
    if (unsynchronisedWhole(*header)) return parse(window.read(at, length), warnings, PictureRead::sizeAndKind);
    ID3Tag tag;
    tag.major = header->major;
    tag.sizeOnDisk = header->total;
    const BodyInFile body{window, at + 10, std::min(header->declared, length - 10)};
    warnShortBody(body.size(), header->declared, warnings);
    walkFrames(body, framesStart(body, *header), tag, PictureRead::sizeAndKind, warnings);
    return tag;
}

}  // namespace ID3Parser
