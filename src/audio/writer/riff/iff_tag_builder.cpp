#include "audio/writer/riff/iff_tag_builder.h"

#include <QStringConverter>
#include <QStringList>
#include <algorithm>
#include <functional>

#include "audio/reader/riff/riff_reader.h"
#include "audio/writer/id3/id3_builder.h"
#include "audio/writer/tag_write_error.h"

namespace TagWriter {

namespace {

// One INFO item of the new list: its id and text, and the item's bytes as the file holds them
// while the edit leaves it as it is (so that it is kept byte for byte: its text encoding, any
// bytes after the terminating zero, an id that is no text).
struct InfoEntry {
    QString id;
    QString value;
    std::optional<QByteArray> original;
};
using InfoEntries = QList<InfoEntry>;

// The file's INFO items with their bytes, as the reader found them: every LIST INFO chunk it
// read, walked the reader's way. Throws TagWriteError (blocked) if the two do not agree.
// Metadata made without a chunk walk gives the items without their bytes.
InfoEntries fileInfoEntries(const FileMetadata& meta) {
    InfoEntries entries;
    const auto* walk = std::get_if<ChunkWalk>(&meta.layout);
    if (!walk) {
        for (const auto& [id, value] : meta.riffInfo) entries.append({id, value, std::nullopt});
        return entries;
    }
    {
        for (const IFFChunk& c : walk->list) {
            if (c.id != QLatin1String("LIST") || !c.payload || !c.payload->startsWith("INFO")) continue;
            for (const RIFFReader::InfoItem& item : RIFFReader::infoItems(*c.payload)) {
                QByteArray bytes = c.payload->mid(item.offset, 8 + item.size);
                if (item.size % 2 != 0) bytes.append('\0');
                entries.append({item.id, QString(), std::move(bytes)});
            }
        }
    }
    if (entries.size() != meta.riffInfo.size())
        throw TagWriteError::blocked(QStringLiteral("the file's INFO list could not be read item by item."));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].id != meta.riffInfo[i].first)
            throw TagWriteError::blocked(QStringLiteral("the file's INFO list could not be read item by item."));
        entries[i].value = meta.riffInfo[i].second;
    }
    return entries;
}

void setInfoValue(InfoEntry& entry, const QString& value) {
    if (entry.value == value) return;  // unchanged: its bytes stay
    entry.value = value;
    entry.original.reset();
}

qsizetype indexOf(const InfoEntries& entries, const std::function<bool(const InfoEntry&)>& matches) {
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (matches(entries[i])) return i;
    return -1;
}

// One key's value into the INFO items. The first item with the key's own id takes the value
// and every other item of that id that holds something else goes, so that the key reads back
// as written. Items of other ids that read as the key (IWRI as the composer) are the file's
// own: they stay, behind the key's own item so that it reads first, unless the key is cleared,
// when they go too (else they would read as its value).
void applyToInfoItems(InfoEntries& items, TagKey key, const QString& ownId, const QString& value) {
    qsizetype own = indexOf(items, [&](const InfoEntry& item) { return item.id == ownId; });
    if (own >= 0) setInfoValue(items[own], value);
    for (qsizetype i = items.size() - 1; i > own; --i)
        if (items[i].id == ownId && (value.isEmpty() || items[i].value != value)) items.removeAt(i);
    if (own < 0 && !value.isEmpty()) {
        items.append({ownId, value, std::nullopt});
        own = items.size() - 1;
    }
    const auto isAlias = [&](const InfoEntry& item) {
        return item.id != ownId && RIFFReader::infoTagKey(item.id) == key;
    };
    if (value.isEmpty()) {
        items.removeIf(isAlias);
        return;
    }
    const qsizetype alias = indexOf(items, isAlias);
    if (alias >= 0 && alias < own) items.move(own, alias);
}

QList<TextPair> aiffTexts(const FileMetadata& meta, const TagEdit& edit) {
    QList<TextPair> texts = edit.stripAll ? QList<TextPair>() : meta.aiffText;
    for (TagKey key : TagKeys::allCases()) {
        const auto it = edit.set.find(key);
        const auto id = TagKeys::aiffChunk(key);
        if (it == edit.set.end() || !id) continue;
        if (it->second.isEmpty()) {
            // Every chunk of this id goes: a second one would otherwise read as the value.
            texts.removeIf([&](const TextPair& t) { return t.first == *id; });
            continue;
        }
        const auto first = std::find_if(texts.begin(), texts.end(), [&](const TextPair& t) { return t.first == *id; });
        if (first != texts.end())
            first->second = it->second;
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

// The new tag chunks, built before the walk places them.
struct PendingTags {
    std::optional<QByteArray> id3;   // the ID3 chunk
    std::optional<QByteArray> info;  // the LIST INFO chunk (WAV)
    QList<TextPair> texts;           // the text chunks (AIFF)
    bool textsWritten = false;
};

PendingTags pendingTags(const FileMetadata& meta, const TagEdit& edit, const ChunkWalk& walk,
                        const IFFDialect& dialect) {
    PendingTags tags;
    if (const auto tag = buildID3(meta.id3, edit, 3)) {
        // An existing ID3 chunk keeps its spelling.
        QString id = dialect.newID3Chunk;
        for (const IFFChunk& c : walk.list) {
            if (isID3ChunkID(c.id)) {
                id = c.id;
                break;
            }
        }
        tags.id3 = chunk(id, serializeChecked(*tag, 0), dialect.bigEndian);
    }
    if (dialect.infoList) tags.info = infoList(meta, edit);
    if (!dialect.textChunks.empty()) tags.texts = aiffTexts(meta, edit);
    return tags;
}

}  // namespace

QByteArray chunk(const QString& id, const QByteArray& payload, bool bigEndian) {
    const IFFDialect& dialect = bigEndian ? IFFDialect::aiff : IFFDialect::wav;
    // Ids are four bytes, held one byte per character.
    QByteArray out = id.toLatin1();
    if (id.size() != 4 || QString::fromLatin1(out) != id)
        throw TagWriteError::blocked(QStringLiteral("the chunk id \u201C") + id +
                                     QStringLiteral("\u201D cannot be written."));
    dialect.appendSize32(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    if (payload.size() % 2 != 0) out.append('\0');
    return out;
}

std::optional<QByteArray> infoList(const FileMetadata& meta, const TagEdit& edit) {
    InfoEntries items = edit.stripAll ? InfoEntries() : fileInfoEntries(meta);
    for (TagKey key : TagKeys::allCases()) {
        const auto it = edit.set.find(key);
        const auto id = TagKeys::riffInfo(key);
        if (it == edit.set.end() || !id) continue;
        applyToInfoItems(items, key, *id, it->second);
    }
    // An item without text goes, unless the edit left it as it was: one whose bytes read as no
    // text may still hold something (a value after a zero byte) that is not ours to drop.
    items.removeIf([](const InfoEntry& item) { return item.value.isEmpty() && !item.original; });
    if (items.isEmpty()) return std::nullopt;
    QByteArray body("INFO");
    for (const InfoEntry& item : items)
        body.append(item.original ? *item.original : chunk(item.id, item.value.toUtf8() + QByteArray(1, '\0'), false));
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

FilePieces iffPieces(const FileMetadata& meta, const TagEdit& edit, const IFFDialect& dialect) {
    const auto* walk = std::get_if<ChunkWalk>(&meta.layout);
    if (!walk) throw TagWriteError::blocked(QStringLiteral("the file's chunks could not be read."));
    PendingTags tags = pendingTags(meta, edit, *walk, dialect);

    FilePieces body;
    const auto appendBytes = [&](QByteArray bytes) { body.push_back(FilePiece::bytes(std::move(bytes))); };
    const auto appendTexts = [&] {
        for (const auto& [id, text] : tags.texts) appendBytes(chunk(id, text.toUtf8(), true));
        tags.textsWritten = true;
    };

    for (qsizetype i = 0; i < walk->list.size(); ++i) {
        const IFFChunk& c = walk->list[i];
        // The walk stopped at a chunk the file ends inside: written again it would claim a
        // length it does not have, or none, and some readers refuse such a chunk. It is left
        // out; what it held of the tags (INFO items, an ID3 tag, a text) is written anew below.
        // (A cut first audio chunk never gets here: the reader blocks writing such a file.)
        if (walk->end == WalkEnd::truncated && i == walk->list.size() - 1) continue;
        if (c.id == dialect.audioChunk) {
            if (c.size > 0xFFFFFFFFull) throw TagWriteError::blocked(kSizeLimitText);
            QByteArray header = c.id.toUtf8();
            dialect.appendSize32(header, static_cast<std::uint32_t>(c.size));
            appendBytes(header);
            body.push_back(FilePiece::range(c.payloadOffset(), c.size));
            if (c.size % 2 != 0) appendBytes(QByteArray(1, '\0'));
        } else if (dialect.infoList && c.id == QLatin1String("LIST") && c.payload && c.payload->startsWith("INFO")) {
            if (tags.info) appendBytes(*tags.info);
            tags.info.reset();  // later INFO lists are dropped
        } else if (isID3ChunkID(c.id)) {
            if (tags.id3) appendBytes(*tags.id3);
            tags.id3.reset();
        } else if (dialect.isTextChunk(c.id)) {
            if (!tags.textsWritten) appendTexts();
        } else if (edit.stripAll && dialect.isStripped(c.id)) {
            // dropped with the rest of the tags
        } else if (c.id == QLatin1String("bext") && !edit.bext.empty() && c.payload) {
            appendBytes(chunk(c.id, patchedBext(*c.payload, edit.bext), dialect.bigEndian));
        } else {
            if (!c.payload)
                throw TagWriteError::blocked(QStringLiteral("chunk \u201C") + c.id +
                                             QStringLiteral("\u201D is too large to copy safely."));
            appendBytes(chunk(c.id, *c.payload, dialect.bigEndian));
        }
    }
    if (tags.info) appendBytes(*tags.info);
    if (!dialect.textChunks.empty() && !tags.textsWritten) appendTexts();
    if (tags.id3) appendBytes(*tags.id3);

    std::uint64_t total = 0;
    for (const FilePiece& piece : body) total += piece.size();
    const std::uint64_t outerSize = total + 4;
    if (outerSize > 0xFFFFFFFFull) throw TagWriteError::blocked(kSizeLimitText);

    QByteArray header = walk->form.toUtf8();
    dialect.appendSize32(header, static_cast<std::uint32_t>(outerSize));
    const QByteArray formType = walk->formType.toUtf8();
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
