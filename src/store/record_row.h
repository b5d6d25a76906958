#pragma once

#include <QStringView>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/record.h"
#include "store/statement.h"

// Moving one record between its fields and one row of its table, column by column.
// Reading starts from a default record: a NULL in a required column, or list text
// that is not JSON, keeps the field's default; a NULL optional date is none. A row
// whose values cannot make a record (an infinite number, a list column holding JSON
// that is not a list of texts) is refused.
namespace RecordRow {

// Compact JSON array text of a list of texts.
std::string listJson(const QStringList& list);
inline std::string listJson(const CompactTextList& list) { return listJson(list.toQStringList()); }

enum class ListRead { value, keepDefault, badRow };
// Parses a list column's UTF-8 text; `out` is set only for ListRead::value.
ListRead parseList(const char* utf8, std::size_t size, QStringList& out);

// The UTF-8 texts of one row's parameters, bound without copies. Reused from row to
// row, its strings keep their capacity, so a run of rows converts texts without
// allocating. It must outlive every step of the statement bound from it.
struct RowText {
    std::vector<std::string> values;
};

// Writes the UTF-8 form of a text into `out`, reusing its storage; the bytes are
// those of QString::toUtf8.
inline void utf8Into(std::string& out, const QString& text) {
    const qsizetype size = text.size();
    if (QtPrivate::isAscii(QStringView(text))) {
        out.resize(std::size_t(size));
        const QChar* units = text.constData();
        for (qsizetype i = 0; i < size; ++i) out[std::size_t(i)] = char(units[i].unicode());
    } else {
        const QByteArray utf8 = text.toUtf8();
        out.assign(utf8.constData(), std::size_t(utf8.size()));
    }
}
inline void utf8Into(std::string& out, const CompactText& text) {
    const QLatin1StringView latin1 = text.latin1View();
    if (latin1.size() == text.size()) {
        bool ascii = true;
        for (char c : latin1) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            out.assign(latin1.data(), std::size_t(latin1.size()));
            return;
        }
    }
    utf8Into(out, text.toQString());
}
inline void utf8Into(std::string& out, const RecordId& id) {
    if (id.isUuid())
        id.writeAscii(out);
    else
        utf8Into(out, id.toQString());
}

// Binds id to parameter 1 and column i to parameter 2 + i, every parameter of the
// statement; texts and lists go through `text`, which must outlive the step.
template <Record R>
void bind(Statement& st, const R& r, RowText& text) {
    text.values.resize(RecordFields::columnFields<R>().size() + 2);
    const auto bindText = [&](int position, const auto& value) {
        std::string& bytes = text.values[std::size_t(position)];
        utf8Into(bytes, value);
        st.bindUtf8Static(position, bytes);
    };
    bindText(1, r.id);
    int position = 2;
    for (const auto& f : RecordFields::columnFields<R>()) {
        std::visit(
            [&](auto member) {
                const auto& x = r.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, CompactText> || std::is_same_v<T, RecordId>)
                    bindText(position, x);
                else if constexpr (std::is_same_v<T, CompactTextList>) {
                    std::string& bytes = text.values[std::size_t(position)];
                    bytes = listJson(x);
                    st.bindUtf8Static(position, bytes);
                } else if constexpr (std::is_same_v<T, double>)
                    st.bindDouble(position, x);
                else if constexpr (std::is_same_v<T, Date>)
                    st.bindDouble(position, x.secondsSince1970);
                else if constexpr (std::is_same_v<T, OptionalDate>) {
                    if (x)
                        st.bindDouble(position, x->secondsSince1970);
                    else
                        st.bindNull(position);
                } else if constexpr (std::is_same_v<T, bool>)
                    st.bindInt64(position, x ? 1 : 0);
                else
                    st.bindInt64(position, x);
            },
            f.member);
        ++position;
    }
}

// A column value's UTF-8 bytes (NULs kept); empty for none.
inline std::string_view valueBytes(sqlite3_value* v) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!bytes) return {};
    return {bytes, static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// The values one column of a load has met, by their UTF-8 bytes, so that a value
// repeated down the column (status, version, genre, label, artist, mood lists) is one
// shared block instead of a copy per row. A column whose values turn out to be mostly
// distinct (titles, codes, paths) stops collecting after a few thousand, and then
// only the previous row's value is compared.
template <class V>
class ValueMemory {
public:
    // The value of these bytes: the one met before, or what make(bytes) gives
    // (std::optional<V>), remembered; none when make gives none.
    template <class Make>
    const V* take(std::string_view bytes, Make&& make) {
        if (known_ && last_ == bytes) return &value_;
        const std::uint64_t h = full_ ? 0 : hashOf(bytes);
        if (!full_ && !slots_.empty()) {
            for (std::size_t at = h & mask_;; at = (at + 1) & mask_) {
                const Slot& s = slots_[at];
                if (s.entry == 0) break;
                const Entry& e = entries_[s.entry - 1];
                if (s.hash == h && e.bytes == bytes) {
                    remember(bytes, e.value);
                    return &value_;
                }
            }
        }
        std::optional<V> made = make(bytes);
        if (!made) return nullptr;
        if (!full_) {
            if (entries_.size() >= kMostKept) {
                full_ = true;
                slots_ = {};
                entries_ = {};
            } else {
                entries_.push_back(Entry{std::string(bytes), *made});
                if (entries_.size() * 2 > slots_.size()) rehash(std::max<std::size_t>(64, slots_.size() * 2));
                place(h, std::uint32_t(entries_.size()));
            }
        }
        remember(bytes, std::move(*made));
        return &value_;
    }
    // Starts with a value already known (the default record's).
    void seed(std::string_view bytes, const V& value) {
        take(bytes, [&](std::string_view) { return std::optional<V>(value); });
    }

private:
    static constexpr std::size_t kMostKept = 4096;
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t entry = 0;  // index + 1; 0 marks an empty slot
    };
    struct Entry {
        std::string bytes;
        V value;
    };

    void remember(std::string_view bytes, V value) {
        last_.assign(bytes);
        value_ = std::move(value);
        known_ = true;
    }
    static std::uint64_t hashOf(std::string_view bytes) {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ bytes.size();
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, bytes.data() + i, 8);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 31;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        h = (h ^ tail) * 0x94D049BB133111EBULL;
        return h ^ (h >> 29);
    }
    void place(std::uint64_t h, std::uint32_t entry) {
        std::size_t at = h & mask_;
        while (slots_[at].entry != 0) at = (at + 1) & mask_;
        slots_[at] = Slot{h, entry};
    }
    void rehash(std::size_t capacity) {
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) place(hashOf(entries_[i].bytes), std::uint32_t(i + 1));
    }

    std::string last_;
    V value_{};
    bool known_ = false;
    bool full_ = false;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// What one loading call remembers of each column (see ValueMemory).
struct ColumnMemory {
    ValueMemory<CompactText> texts;
    ValueMemory<CompactTextList> lists;
    // The previous row's id in an id column (a child's songId repeats row after row).
    std::string idBytes;
    RecordId id;
    bool idKnown = false;
};

// One memory per column, seeded with the default record's texts and lists.
template <Record R>
std::vector<ColumnMemory> columnMemory(const R& defaults) {
    std::vector<ColumnMemory> memory(RecordFields::columnFields<R>().size() + 1);
    std::size_t column = 1;
    for (const auto& f : RecordFields::columnFields<R>()) {
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(defaults.*member)>;
                ColumnMemory& m = memory[column];
                if constexpr (std::is_same_v<T, CompactText>)
                    m.texts.seed((defaults.*member).toStdString(), defaults.*member);
                else if constexpr (std::is_same_v<T, CompactTextList>)
                    m.lists.seed(listJson(defaults.*member), defaults.*member);
            },
            f.member);
        ++column;
    }
    return memory;
}

// Reads the current row (column 0 id, then the record's columns) over `out`, which
// holds the defaults. Returns false when the row cannot make a record. The caller
// holds the connection lock: the column values are read through sqlite3_value,
// which is only safe under it.
template <Record R>
bool read(const Statement& st, R& out, std::vector<ColumnMemory>& memory) {
    sqlite3_stmt* s = st.get();
    if (sqlite3_value* id = sqlite3_column_value(s, 0); sqlite3_value_type(id) != SQLITE_NULL)
        out.id = RecordId::fromUtf8(valueBytes(id));
    int column = 1;
    for (const auto& f : RecordFields::columnFields<R>()) {
        sqlite3_value* v = sqlite3_column_value(s, column);
        const bool isNull = sqlite3_value_type(v) == SQLITE_NULL;
        bool ok = true;
        std::visit(
            [&](auto member) {
                auto& x = out.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, OptionalDate>) {
                    if (isNull) {
                        x = std::nullopt;
                        return;
                    }
                }
                if (isNull) return;
                if constexpr (std::is_same_v<T, CompactText>) {
                    x = *memory[std::size_t(column)].texts.take(valueBytes(v), [](std::string_view bytes) {
                        return std::optional<CompactText>(CompactText::fromUtf8(bytes));
                    });
                } else if constexpr (std::is_same_v<T, RecordId>) {
                    ColumnMemory& m = memory[std::size_t(column)];
                    const std::string_view bytes = valueBytes(v);
                    if (!m.idKnown || m.idBytes != bytes) {
                        m.id = RecordId::fromUtf8(bytes);
                        m.idBytes.assign(bytes);
                        m.idKnown = true;
                    }
                    x = m.id;
                } else if constexpr (std::is_same_v<T, CompactTextList>) {
                    const CompactTextList* list = memory[std::size_t(column)].lists.take(
                        valueBytes(v), [&](std::string_view bytes) -> std::optional<CompactTextList> {
                            QStringList parsed;
                            switch (parseList(bytes.data(), bytes.size(), parsed)) {
                                case ListRead::value:
                                    return CompactTextList(parsed);
                                case ListRead::keepDefault:
                                    return x;
                                case ListRead::badRow:
                                    break;
                            }
                            return std::nullopt;
                        });
                    ok = list != nullptr;
                    if (ok) x = *list;
                } else if constexpr (std::is_same_v<T, double>) {
                    x = sqlite3_value_double(v);
                    ok = std::isfinite(x);
                } else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, OptionalDate>) {
                    const double seconds = sqlite3_value_double(v);
                    x = Date{seconds};
                    ok = std::isfinite(seconds);
                } else if constexpr (std::is_same_v<T, bool>) {
                    x = sqlite3_value_int64(v) != 0;
                } else {
                    x = sqlite3_value_int64(v);
                }
            },
            f.member);
        if (!ok) return false;
        ++column;
    }
    return true;
}

}  // namespace RecordRow
