#include "audio/writer/riff/iff_tag_builder.h"

#include <QStringConverter>
#include <QStringList>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/riff/riff_reader.h"
#include "audio/writer/id3/id3_builder.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

void appendU32(QByteArray& out, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The INFO ids the reader reads as a key's value: the key's own id, and IWRI as composer.
bool infoIdCarries(const QString& id, TagKey key) {
    if (TagKeys::riffInfo(key) == id) return true;
    return key == TagKey::composer && id == QStringLiteral("IWRI");
}

using Items = QList<TextPair>;

// One key's value into a list of (id, text) items: the first item with the key's own id
// takes the value; every other item that reads as this key is removed unless it already
// holds the same value, so that the key reads back as written (or empty when cleared).
void applyToInfoItems(Items& items, TagKey key, const QString& ownId, const QString& value) {
    qsizetype first = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].first == ownId) {
            first = i;
            break;
        }
    }
    if (first >= 0) items[first].second = value;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (i == first || !infoIdCarries(items[i].first, key)) continue;
        if (value.isEmpty() || items[i].second != value) items.removeAt(i);
    }
    if (first < 0 && !value.isEmpty()) items.append({ownId, value});
}

Items aiffTexts(const FileMetadata& meta, const TagEdit& edit) {
    Items texts = edit.stripAll ? Items() : meta.aiffText;
    for (TagKey key : TagKeys::allCases()) {
        const auto it = edit.set.find(key);
        const auto id = TagKeys::aiffChunk(key);
        if (it == edit.set.end() || !id) continue;
        if (it->second.isEmpty()) {
            // Every chunk of this id goes: a second one would otherwise read as the value.
            texts.removeIf([&](const TextPair& t) { return t.first == *id; });
            continue;
        }
        qsizetype first = -1;
        for (qsizetype i = 0; i < texts.size() && first < 0; ++i)
            if (texts[i].first == *id) first = i;
        if (first >= 0)
            texts[first].second = it->second;
        else
            texts.append({*id, it->second});
    }
    texts.removeIf([](const TextPair& t) { return t.second.isEmpty(); });
    return texts;
}

struct BextField {
    const char* key;
    int offset;
    int width;
};
constexpr BextField kBextFields[] = {{"Description", 0, 256},
                                     {"Originator", 256, 32},
                                     {"OriginatorReference", 288, 32},
                                     {"OriginationDate", 320, 10},
                                     {"OriginationTime", 330, 8}};

const QString kSizeLimitText = QStringLiteral("the new file would be larger than 4 GB.");

}  // namespace

QByteArray chunk(const QString& id, const QByteArray& payload, bool bigEndian) {
    QByteArray out = id.toUtf8();
    appendU32(out, static_cast<std::uint32_t>(payload.size()), bigEndian);
    out.append(payload);
    if (payload.size() % 2 != 0) out.append('\0');
    return out;
}

std::optional<QByteArray> infoList(const FileMetadata& meta, const TagEdit& edit) {
    Items items = edit.stripAll ? Items() : meta.riffInfo;
    for (TagKey key : TagKeys::allCases()) {
        const auto it = edit.set.find(key);
        const auto id = TagKeys::riffInfo(key);
        if (it == edit.set.end() || !id) continue;
        applyToInfoItems(items, key, *id, it->second);
    }
    items.removeIf([](const TextPair& item) { return item.second.isEmpty(); });
    if (items.isEmpty()) return std::nullopt;
    QByteArray body("INFO");
    for (const auto& [id, value] : items) body.append(chunk(id, value.toUtf8() + QByteArray(1, '\0'), false));
    return chunk(QStringLiteral("LIST"), body, false);
}

QByteArray patchedBext(const QByteArray& body, const std::map<QString, QString>& fields) {
    QByteArray out = body;
    for (const auto& [key, text] : fields) {
        for (const BextField& field : kBextFields) {
            if (key != QLatin1String(field.key)) continue;
            if (static_cast<qsizetype>(field.offset) + field.width > out.size()) break;
            QStringEncoder latin1(QStringConverter::Latin1);
            QByteArray bytes = latin1.encode(text);
            if (latin1.hasError()) bytes = text.toLatin1();  // lossy: '?' for what Latin-1 lacks
            bytes = bytes.left(field.width);
            bytes.append(QByteArray(field.width - bytes.size(), '\0'));
            out.replace(field.offset, field.width, bytes);
        }
    }
    return out;
}

FilePieces iffPieces(const FileMetadata& meta, const TagEdit& edit, bool bigEndian) {
    QStringList scratch;
    const ChunkWalk walk = RIFFReader::chunks(meta.url, bigEndian, meta.tech.fileSize, scratch);
    const QString audioId = bigEndian ? QStringLiteral("SSND") : QStringLiteral("data");
    const auto isID3Chunk = [](const QString& id) {
        return id == QStringLiteral("id3 ") || id == QStringLiteral("ID3 ");
    };

    std::optional<QByteArray> pendingID3;
    if (const auto tag = buildID3(meta.id3, edit, 3)) {
        QString id = bigEndian ? QStringLiteral("ID3 ") : QStringLiteral("id3 ");
        for (const IFFChunk& c : walk.list) {
            if (isID3Chunk(c.id)) {
                id = c.id;
                break;
            }
        }
        pendingID3 = chunk(id, serializeChecked(*tag, 0), bigEndian);
    }
    std::optional<QByteArray> pendingInfo = bigEndian ? std::nullopt : infoList(meta, edit);
    bool infoWritten = false;
    const Items texts = bigEndian ? aiffTexts(meta, edit) : Items();
    bool textsWritten = false;

    static const QStringList wavStrip{QStringLiteral("bext"), QStringLiteral("iXML"), QStringLiteral("_PMX"),
                                      QStringLiteral("id3 "), QStringLiteral("ID3 ")};
    static const QStringList aiffStrip{QStringLiteral("NAME"), QStringLiteral("AUTH"), QStringLiteral("(c) "),
                                       QStringLiteral("ANNO"), QStringLiteral("ID3 "), QStringLiteral("id3 ")};
    const QStringList& stripList = bigEndian ? aiffStrip : wavStrip;

    FilePieces body;
    const auto appendBytes = [&](QByteArray bytes) { body.push_back(FilePiece::bytes(std::move(bytes))); };
    const auto appendTexts = [&] {
        for (const auto& [id, text] : texts) appendBytes(chunk(id, text.toUtf8(), true));
        textsWritten = true;
    };

    for (const IFFChunk& c : walk.list) {
        if (c.id == audioId) {
            if (c.size > 0xFFFFFFFFull) throw TagWriteError::blocked(kSizeLimitText);
            QByteArray header = c.id.toUtf8();
            appendU32(header, static_cast<std::uint32_t>(c.size), bigEndian);
            appendBytes(header);
            body.push_back(FilePiece::range(c.payloadOffset(), c.size));
            if (c.size % 2 != 0) appendBytes(QByteArray(1, '\0'));
        } else if (!bigEndian && c.id == QStringLiteral("LIST") && c.payload && c.payload->startsWith("INFO")) {
            if (!infoWritten && pendingInfo) appendBytes(*pendingInfo);
            infoWritten = true;
        } else if (isID3Chunk(c.id)) {
            if (pendingID3) appendBytes(*pendingID3);
            pendingID3.reset();
        } else if (bigEndian && (c.id == QStringLiteral("NAME") || c.id == QStringLiteral("AUTH") ||
                                 c.id == QStringLiteral("(c) ") || c.id == QStringLiteral("ANNO"))) {
            if (!textsWritten) appendTexts();
        } else if (edit.stripAll && stripList.contains(c.id)) {
            // dropped with the rest of the tags
        } else if (c.id == QStringLiteral("bext") && !edit.bext.empty() && c.payload) {
            appendBytes(chunk(c.id, patchedBext(*c.payload, edit.bext), bigEndian));
        } else {
            if (!c.payload)
                throw TagWriteError::blocked(QStringLiteral("chunk \u201C") + c.id +
                                             QStringLiteral("\u201D is too large to copy safely."));
            appendBytes(chunk(c.id, *c.payload, bigEndian));
        }
    }
    if (!infoWritten && pendingInfo) appendBytes(*pendingInfo);
    if (bigEndian && !textsWritten) appendTexts();
    if (pendingID3) appendBytes(*pendingID3);

    std::uint64_t total = 0;
    for (const FilePiece& piece : body) total += piece.size();
    const std::uint64_t outerSize = total + 4;
    if (outerSize > 0xFFFFFFFFull) throw TagWriteError::blocked(kSizeLimitText);

    QByteArray header = walk.form.toUtf8();
    appendU32(header, static_cast<std::uint32_t>(outerSize), bigEndian);
    const QByteArray formType = FileBytes::read(meta.url, 8, 4);
    if (formType.size() != 4 || header.size() != 8)
        throw TagWriteError::blocked(QStringLiteral("the file's header could not be read."));
    header.append(formType);

    FilePieces pieces;
    pieces.reserve(body.size() + 1);
    pieces.push_back(FilePiece::bytes(header));
    pieces.insert(pieces.end(), body.begin(), body.end());
    return pieces;
}

}  // namespace TagWriter
