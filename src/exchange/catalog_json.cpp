#include "exchange/catalog_json.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "exchange/import_writer.h"
#include "exchange/iso_date.h"
#include "exchange/json_segments.h"
#include "model/number_bounds.h"
#include "model/record_json.h"
#include "platform/parallel.h"
#include "platform/work_stopped.h"
#include "store/catalog_store.h"

namespace {

using ordered_json = nlohmann::ordered_json;
// An object's members as the list they are (nlohmann's ordered map is a vector of pairs).
using MemberList = std::vector<std::pair<const std::string, ordered_json>>;

constexpr size_t kProgressStep = 1024;

[[noreturn]] void fail(const QString& text) { throw AppError(AppError::Domain::data, text); }

// The eight lists of the document, with the words that name one of their records.
template <Record R>
struct ListInfo;
template <>
struct ListInfo<Song> {
    static constexpr const char* key = "songs";
    static constexpr const char* noun = "song";
};
template <>
struct ListInfo<Credit> {
    static constexpr const char* key = "credits";
    static constexpr const char* noun = "credit";
};
template <>
struct ListInfo<Release> {
    static constexpr const char* key = "releases";
    static constexpr const char* noun = "release";
};
template <>
struct ListInfo<ReleaseTrack> {
    static constexpr const char* key = "tracks";
    static constexpr const char* noun = "release track";
};
template <>
struct ListInfo<SampleClearance> {
    static constexpr const char* key = "samples";
    static constexpr const char* noun = "sample";
};
template <>
struct ListInfo<SyncDeal> {
    static constexpr const char* key = "syncDeals";
    static constexpr const char* noun = "sync deal";
};
template <>
struct ListInfo<RoyaltyEntry> {
    static constexpr const char* key = "royalties";
    static constexpr const char* noun = "royalty line";
};
template <>
struct ListInfo<FileLink> {
    static constexpr const char* key = "files";
    static constexpr const char* noun = "file link";
};

// ---- Export ----

// How a record is named in a message: a song by its title, anything else by its id.
template <Record R>
QString recordName(const R& r) {
    if constexpr (std::is_same_v<R, Song>)
        return r.displayTitle();
    else
        return r.id;
}

// The fields of a record type in ascending order of their names: the order of the members
// of every record in the document.
template <Record R>
const std::vector<size_t>& sortedFields() {
    static const std::vector<size_t> order = [] {
        std::vector<size_t> indices(R::fields().size());
        for (size_t k = 0; k < indices.size(); ++k) indices[k] = k;
        std::sort(indices.begin(), indices.end(), [](size_t a, size_t b) {
            return std::string_view(R::fields()[a].name) < std::string_view(R::fields()[b].name);
        });
        return indices;
    }();
    return order;
}

// A member's value as it stands at its place in a record of a list: lists of texts one item
// per line.
void appendValue(std::string& out, const ordered_json& value) {
    if (!value.is_array()) {
        out += value.dump();
        return;
    }
    if (value.empty()) {
        out += "[]";
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        out += i == 0 ? "[\n        " : ",\n        ";
        out += value[i].dump();
    }
    out += "\n      ]";
}

// One record as a pretty-printed object with sorted keys, indented for its place in a list.
template <Record R>
void appendRecord(std::string& out, const R& r) {
    ordered_json encoded;
    try {
        encoded = RecordJson::encode(r, ISODate::coding());
    } catch (const RecordCodingError& error) {
        fail(QStringLiteral("The %1 “%2” can't be exported. %3")
                 .arg(QLatin1String(ListInfo<R>::noun), recordName(r), error.message()));
    }
    // The encoder writes the fields in declaration order, leaving out absent optional ones.
    const MemberList& members = encoded.get_ref<const ordered_json::object_t&>();
    const auto& fields = R::fields();
    std::vector<const ordered_json*> byField(fields.size(), nullptr);
    for (size_t k = 0, pos = 0; k < fields.size() && pos < members.size(); ++k)
        if (members[pos].first == fields[k].name) byField[k] = &members[pos++].second;
    out += '{';
    bool first = true;
    for (const size_t k : sortedFields<R>()) {
        if (!byField[k]) continue;
        out += first ? "\n      \"" : ",\n      \"";
        first = false;
        out += fields[k].name;
        out += "\": ";
        appendValue(out, *byField[k]);
    }
    out += first ? "}" : "\n    }";
}

// A list of records in the document's layout, written in segments on the shared pool and
// joined in order. The failure reported is that of the first record in order that fails.
template <Record R>
std::function<void(std::string&)> listWriter(const RecordList<R>& list, const Work& work, std::atomic<size_t>& done,
                                             size_t total) {
    return [&list, &work, &done, total](std::string& out) {
        if (list.empty()) {
            out += "[]";
            return;
        }
        const size_t segments = (list.size() + kProgressStep - 1) / kProgressStep;
        std::vector<std::string> texts(segments);
        std::vector<QString> errors(segments);
        Parallel::forEach(segments, [&](size_t p) {
            if (work.stopped()) return;
            const size_t begin = p * kProgressStep;
            const size_t end = std::min(list.size(), begin + kProgressStep);
            try {
                auto record = list.begin() + std::ptrdiff_t(begin);
                for (size_t i = begin; i < end; ++i, ++record) {
                    texts[p] += i == 0 ? "[\n    " : ",\n    ";
                    appendRecord(texts[p], *record);
                }
            } catch (const AppError& error) {
                errors[p] = error.text();
            }
            work.report(done += end - begin, total);
        });
        WorkStopped::check(work);
        for (const QString& error : errors)
            if (!error.isEmpty()) fail(error);
        for (const std::string& text : texts) out += text;
        out += "\n  ]";
    };
}

// ---- Import ----

// The position of each field of a record type by its name.
template <Record R>
const std::unordered_map<std::string_view, size_t>& fieldPositions() {
    static const std::unordered_map<std::string_view, size_t> positions = [] {
        std::unordered_map<std::string_view, size_t> map;
        for (size_t k = 0; k < R::fields().size(); ++k) map.emplace(R::fields()[k].name, k);
        return map;
    }();
    return positions;
}

// The object's members by field position; members no field has are left out (ignored).
template <Record R>
void membersByField(ordered_json& object, std::vector<ordered_json*>& out) {
    out.assign(R::fields().size(), nullptr);
    if (!object.is_object()) return;
    const auto& positions = fieldPositions<R>();
    for (auto& [key, value] : object.get_ref<ordered_json::object_t&>()) {
        const auto it = positions.find(key);
        if (it != positions.end()) out[it->second] = &value;
    }
}

QString describe(RecordCodingError::Kind kind, const QString& path) {
    using Kind = RecordCodingError::Kind;
    const QString member = QStringLiteral("“%1”").arg(path);
    switch (kind) {
        case Kind::keyNotFound:
            return QStringLiteral("The catalog file can't be imported: the member %1 is missing.").arg(member);
        case Kind::valueNotFound:
            return QStringLiteral("The catalog file can't be imported: the member %1 is null.").arg(member);
        case Kind::typeMismatch:
            return QStringLiteral("The catalog file can't be imported: the member %1 has the wrong type.").arg(member);
        case Kind::dataCorrupted:
        case Kind::invalidValue:
            return QStringLiteral("The catalog file can't be imported: the value of %1 can't be read.").arg(member);
        case Kind::outOfRange:
            return QStringLiteral("The catalog file can't be imported: the number at %1 is out of range.").arg(member);
    }
    return {};
}

// The message of a record's member that failed, naming it by its path ("songs[2].bpm"); a
// number out of range also says what the field takes.
template <Record R>
QString describeMember(const RecordCodingError& error, size_t index) {
    const QString path = QStringLiteral("%1[%2].%3").arg(QLatin1String(ListInfo<R>::key)).arg(index).arg(error.field());
    QString text = describe(error.kind(), path);
    if (error.kind() != RecordCodingError::Kind::outOfRange) return text;
    const std::optional<NumberBounds::Range> range = NumberBounds::ofField(R::table, error.field().toStdString());
    if (!range) return text;
    text.chop(1);  // the full stop
    return text + QStringLiteral(" (%1 to %2).").arg(qint64(range->min)).arg(qint64(range->max));
}

// The catalogue's records of one type by id, with the members they would have in a document.
template <Record R>
class StoredRecords {
public:
    explicit StoredRecords(const RecordList<R>& list) : list_(list) {
        byId_.reserve(qsizetype(list.size()));
        for (auto it = list.begin(); it != list.end(); ++it) byId_.insert(it->id.canonical(), it.slot());
    }

    // The stored record's members; none when the id is not stored (or cannot be encoded).
    std::optional<ordered_json> members(const std::string& id) const {
        const auto it = byId_.constFind(RecordId::fromUtf8(id).canonical());
        if (it == byId_.constEnd()) return std::nullopt;
        try {
            return RecordJson::encode(list_[*it], ISODate::coding());
        } catch (const RecordCodingError&) {
            return std::nullopt;
        }
    }

private:
    const RecordList<R>& list_;
    QHash<RecordId, RecordSlot> byId_;
};

// One record of a list completed from the base (a stored record's members, or a new
// record's) and decoded; the own members are moved out of the document.
template <Record R>
R completeRecord(ordered_json& object, const StoredRecords<R>& records, const std::vector<ordered_json*>& defaults,
                 std::vector<ordered_json*>& own, std::vector<ordered_json*>& storedMembers) {
    const auto& fields = R::fields();
    static const size_t idField = fieldPositions<R>().at("id");
    membersByField<R>(object, own);
    // A number the document holds must mean something for its field; one a stored record
    // holds is the catalogue's own and stays as it is.
    for (const NumberBounds::BoundedField& bounded : NumberBounds::fieldsOf<R>())
        if (own[bounded.position])
            RecordJson::requireInRange(*own[bounded.position], bounded.range, fields[bounded.position].name);
    const ordered_json* id = own[idField];
    const bool hasId = id && !id->is_null();
    std::optional<ordered_json> storedRecord;
    if (hasId && id->is_string()) storedRecord = records.members(id->get_ref<const std::string&>());
    if (storedRecord) membersByField<R>(*storedRecord, storedMembers);
    const std::vector<ordered_json*>& base = storedRecord ? storedMembers : defaults;

    // The record's own members over the base, field by field, in declaration order.
    ordered_json completed = ordered_json::object();
    MemberList& members = completed.get_ref<ordered_json::object_t&>();
    members.reserve(fields.size());
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k == idField && !hasId) {
            // Every record without an id is a record of its own.
            members.emplace_back(fields[k].name, Text::newId().toStdString());
        } else if (own[k]) {
            members.emplace_back(fields[k].name, std::move(*own[k]));
        } else if (base[k]) {
            members.emplace_back(fields[k].name, *base[k]);
        }
    }
    return RecordJson::decode<R>(completed, ISODate::coding());
}

// The records of one list, completed and decoded on the shared pool. The failure reported
// is that of the first failing record in the list's order, whatever thread met it first.
template <Record R>
std::vector<R> readList(ordered_json& document, const RecordList<R>& stored, const Work& work,
                        std::atomic<size_t>& done, size_t total) {
    const char* key = ListInfo<R>::key;
    const auto found = document.find(key);
    if (found == document.end() || !found->is_array()) return {};
    ordered_json& list = *found;
    if (!std::all_of(list.begin(), list.end(), [](const ordered_json& v) { return v.is_object(); })) return {};

    // A new record's members, without the optional ones (they stay absent).
    ordered_json defaults = RecordJson::defaultFields<R>(ISODate::coding());
    for (const QString& name : RecordFields::optionalFieldNames<R>()) defaults.erase(name.toStdString());
    std::vector<ordered_json*> defaultMembers;
    membersByField<R>(defaults, defaultMembers);
    const StoredRecords<R> records(stored);

    std::vector<std::optional<R>> decoded(list.size());
    std::vector<QString> errors(list.size());
    Parallel::forRanges(list.size(),
                        [&](size_t begin, size_t end) {
                            std::vector<ordered_json*> own;
                            std::vector<ordered_json*> storedMembers;
                            for (size_t i = begin; i < end && !work.stopped(); ++i) {
                                try {
                                    decoded[i] =
                                        completeRecord<R>(list[i], records, defaultMembers, own, storedMembers);
                                } catch (const RecordCodingError& error) {
                                    errors[i] = describeMember<R>(error, i);
                                }
                            }
                            work.report(done += end - begin, total);
                        },
                        {.minChunk = kProgressStep});
    WorkStopped::check(work);

    std::vector<R> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (!errors[i].isEmpty()) fail(errors[i]);
        out.push_back(std::move(*decoded[i]));
    }
    return out;
}

size_t listSize(const ordered_json& document, const char* key) {
    const auto found = document.find(key);
    return found != document.end() && found->is_array() ? found->size() : 0;
}

void checkHeader(const ordered_json& document) {
    using Kind = RecordCodingError::Kind;
    const auto member = [&](const char* name) -> const ordered_json& {
        const auto it = document.find(name);
        if (it == document.end()) fail(describe(Kind::keyNotFound, QLatin1String(name)));
        if (it->is_null()) fail(describe(Kind::valueNotFound, QLatin1String(name)));
        return *it;
    };
    if (!member("format").is_string()) fail(describe(Kind::typeMismatch, QStringLiteral("format")));
    const ordered_json& version = member("formatVersion");
    if (!version.is_number() || !RecordJson::detail::integerValue(version))
        fail(describe(Kind::typeMismatch, QStringLiteral("formatVersion")));
    const ordered_json& exportedAt = member("exportedAt");
    if (!exportedAt.is_string()) fail(describe(Kind::typeMismatch, QStringLiteral("exportedAt")));
    if (!ISODate::coding().decode(exportedAt)) fail(describe(Kind::dataCorrupted, QStringLiteral("exportedAt")));
}

QString syntaxError(const QByteArray& data, const nlohmann::json::parse_error& error) {
    const qsizetype offset = std::clamp<qsizetype>(qsizetype(error.byte) - 1, 0, data.size());
    const qsizetype lineStart = data.lastIndexOf('\n', offset - 1) + 1;
    const int line = int(data.left(offset).count('\n')) + 1;
    const int column = int(offset - lineStart) + 1;
    return QStringLiteral("The file is not valid JSON: the text breaks off or goes wrong at line %1, column %2.")
        .arg(line)
        .arg(column);
}

// Where the parser stands in a document, as the path of a member ("songs[2].bpm"), for the
// message of a number the parser cannot hold.
class MemberPath {
public:
    using Json = ordered_json;

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(); }
    bool string(Json::string_t&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t) {
        levels_.push_back({false, {}, 0});
        return true;
    }
    bool key(Json::string_t& name) {
        levels_.back().key = name;
        return true;
    }
    bool end_object() { return end(); }
    bool start_array(std::size_t) {
        levels_.push_back({true, {}, 0});
        return true;
    }
    bool end_array() { return end(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        failedAt_ = text();
        return false;
    }

    // The path where the parse failed; empty when it did not, or failed at the top level.
    const QString& failedAt() const { return failedAt_; }

private:
    struct Level {
        bool array = false;
        std::string key;
        size_t index = 0;
    };

    // A value ends: in an array, the next one has the next index.
    bool value() {
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
        return true;
    }
    bool end() {
        levels_.pop_back();
        return value();
    }
    QString text() const {
        QString out;
        for (const Level& level : levels_) {
            if (level.array)
                out += u'[' + QString::number(level.index) + u']';
            else
                out += (out.isEmpty() ? QString() : QStringLiteral(".")) + QString::fromStdString(level.key);
        }
        return out;
    }

    std::vector<Level> levels_;
    QString failedAt_;
};

// The message of a number too large for the parser, naming the member that holds it (the
// parser's own text would echo the number, whatever its length).
QString numberOutOfRange(const QByteArray& data) {
    MemberPath path;
    ordered_json::sax_parse(data.begin(), data.end(), &path);
    if (path.failedAt().isEmpty())
        return QStringLiteral("The catalog file can't be imported: a number in it is out of range.");
    return QStringLiteral("The catalog file can't be imported: the number at “%1” is out of range.")
        .arg(path.failedAt());
}

}  // namespace

namespace Exporter {

QByteArray catalogJSON(const CatalogReader& catalog, Date exportedAt, const Work& work) {
    const std::optional<QString> exported = ISODate::format(exportedAt);
    if (!exported) fail(QStringLiteral("The catalog can't be exported: the export time is out of range."));
    const size_t total = catalog.songs().size() + catalog.credits().size() + catalog.releases().size() +
                         catalog.tracks().size() + catalog.samples().size() + catalog.syncDeals().size() +
                         catalog.royalties().size() + catalog.files().size();
    std::atomic<size_t> done = 0;
    const auto scalar = [](const nlohmann::json& value) { return [value](std::string& out) { out += value.dump(); }; };
    std::vector<std::pair<std::string, std::function<void(std::string&)>>> members = {
        {"format", scalar(CatalogJSON::formatName)},
        {"formatVersion", scalar(CatalogJSON::formatVersion)},
        {"exportedAt", scalar(exported->toStdString())},
        {"songs", listWriter(catalog.songs(), work, done, total)},
        {"credits", listWriter(catalog.credits(), work, done, total)},
        {"releases", listWriter(catalog.releases(), work, done, total)},
        {"tracks", listWriter(catalog.tracks(), work, done, total)},
        {"samples", listWriter(catalog.samples(), work, done, total)},
        {"syncDeals", listWriter(catalog.syncDeals(), work, done, total)},
        {"royalties", listWriter(catalog.royalties(), work, done, total)},
        {"files", listWriter(catalog.files(), work, done, total)},
    };
    // The same layout as a pretty-printed document with sorted keys, written a record at a
    // time instead of building the whole tree first.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = "{\n";
    for (size_t m = 0; m < members.size(); ++m) {
        out += "  " + nlohmann::json(members[m].first).dump() + ": ";
        members[m].second(out);
        out += m + 1 < members.size() ? ",\n" : "\n";
    }
    out += "}";
    work.report(1.0);
    return QByteArray::fromStdString(out);
}

}  // namespace Exporter

namespace Importer {

CatalogPlan planCatalogJSON(QByteArray data, const CatalogReader& catalog, const Work& work) {
    ordered_json document;
    try {
        document = JSONSegments::parse(data);
    } catch (const nlohmann::json::parse_error& error) {
        fail(syntaxError(data, error));
    } catch (const nlohmann::json::out_of_range&) {
        fail(numberOutOfRange(data));
    }
    data = QByteArray();
    if (!document.is_object())
        fail(QStringLiteral("The file isn't in the correct format: it is not a catalog document."));
    checkHeader(document);

    size_t total = 0;
    for (const char* key : {"songs", "credits", "releases", "tracks", "samples", "syncDeals", "royalties", "files"})
        total += listSize(document, key);
    std::atomic<size_t> done = 0;
    CatalogPlan plan;
    DeletedBundle& b = plan.bundle;
    b.label = QStringLiteral("json");
    b.songs = readList(document, catalog.songs(), work, done, total);
    b.credits = readList(document, catalog.credits(), work, done, total);
    b.releases = readList(document, catalog.releases(), work, done, total);
    b.tracks = readList(document, catalog.tracks(), work, done, total);
    b.samples = readList(document, catalog.samples(), work, done, total);
    b.syncDeals = readList(document, catalog.syncDeals(), work, done, total);
    b.royalties = readList(document, catalog.royalties(), work, done, total);
    b.files = readList(document, catalog.files(), work, done, total);
    plan.songCount = int(b.songs.size());
    work.report(1.0);
    return plan;
}

int catalogJSON(const QByteArray& data, CatalogStore& store) {
    const CatalogPlan plan = planCatalogJSON(data, store);
    ImportWriter::write(store, plan.bundle);
    return plan.songCount;
}

}  // namespace Importer
