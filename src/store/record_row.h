#pragma once

#include <QStringView>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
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

// Binds id to parameter 1 and column i to parameter 2 + i, every parameter of the
// statement; texts and lists go through `text`, which must outlive the step.
template <Record R>
void bind(Statement& st, const R& r, RowText& text) {
    text.values.resize(RecordFields::columnFields<R>().size() + 2);
    const auto bindText = [&](int position, const QString& value) {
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
                if constexpr (std::is_same_v<T, QString>)
                    bindText(position, x);
                else if constexpr (std::is_same_v<T, QStringList>) {
                    std::string& bytes = text.values[std::size_t(position)];
                    bytes = listJson(x);
                    st.bindUtf8Static(position, bytes);
                } else if constexpr (std::is_same_v<T, double>)
                    st.bindDouble(position, x);
                else if constexpr (std::is_same_v<T, Date>)
                    st.bindDouble(position, x.secondsSince1970);
                else if constexpr (std::is_same_v<T, std::optional<Date>>) {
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

// Texts a load hands out instead of converting the column's bytes: the QString to
// share for a given UTF-8 text (the songs' ids, which every child record repeats as
// its songId). Looked up once per row of a large load, so the table keeps each text's
// hash in its slot and compares the bytes with the shared text's own characters (one
// memory access where a separate copy of the bytes would take another). Only ASCII
// texts are taken, which every generated id is. Read-only once filled, so any number
// of loads may look up at once.
class SharedTexts {
public:
    void insert(std::string_view utf8, const QString& text) {
        for (char c : utf8)
            if (static_cast<unsigned char>(c) >= 0x80) return;
        if ((texts_.size() + 1) * 2 > slots_.size()) rehash(std::max<size_t>(64, slots_.size() * 2));
        texts_.push_back(text);
        place(hashOf(utf8), std::uint32_t(texts_.size()));
    }
    const QString* find(std::string_view utf8) const {
        if (slots_.empty()) return nullptr;
        const std::uint64_t h = hashOf(utf8);
        for (size_t at = h & mask_;; at = (at + 1) & mask_) {
            const Slot& s = slots_[at];
            if (s.entry == 0) return nullptr;
            if (s.hash == h && same(texts_[s.entry - 1], utf8)) return &texts_[s.entry - 1];
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t entry = 0;  // index + 1; 0 marks an empty slot
    };

    static bool same(const QString& text, std::string_view ascii) {
        if (text.size() != qsizetype(ascii.size())) return false;
        const QChar* units = text.constData();
        for (size_t i = 0; i < ascii.size(); ++i)
            if (units[i].unicode() != static_cast<unsigned char>(ascii[i])) return false;
        return true;
    }
    static std::uint64_t hashOf(std::string_view bytes) {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ bytes.size();
        size_t i = 0;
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
        size_t at = h & mask_;
        while (slots_[at].entry != 0) at = (at + 1) & mask_;
        slots_[at] = Slot{h, entry};
    }
    void rehash(size_t capacity) {
        size_t size = 64;
        while (size < capacity) size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        for (size_t i = 0; i < texts_.size(); ++i) {
            const QByteArray bytes = texts_[i].toLatin1();
            place(hashOf(std::string_view(bytes.constData(), size_t(bytes.size()))), std::uint32_t(i + 1));
        }
    }

    std::vector<QString> texts_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// What one loading call remembers of each column: the last text or list read there.
// Values repeat down a column (status, version, genre, label, artist), and reusing
// the previous QString shares its data instead of converting and allocating again.
struct ColumnMemory {
    std::string bytes;
    QString text;
    QStringList list;
    bool known = false;
    const SharedTexts* shared = nullptr;  // texts of this column to share, when known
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
                if constexpr (std::is_same_v<T, QString>) {
                    m.text = defaults.*member;
                    m.bytes = m.text.toStdString();
                    m.known = true;
                } else if constexpr (std::is_same_v<T, QStringList>) {
                    m.list = defaults.*member;
                    m.bytes = listJson(m.list);
                    m.known = true;
                }
            },
            f.member);
        ++column;
    }
    return memory;
}

inline QString rememberedText(ColumnMemory& m, std::string_view bytes) {
    if (!m.known || m.bytes != bytes) {
        if (const QString* shared = m.shared ? m.shared->find(bytes) : nullptr)
            m.text = *shared;
        else
            m.text = bytes.empty() ? QString() : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        m.bytes.assign(bytes);
        m.known = true;
    }
    return m.text;
}

// Reads the current row (column 0 id, then the record's columns) over `out`, which
// holds the defaults. Returns false when the row cannot make a record. The caller
// holds the connection lock: the column values are read through sqlite3_value,
// which is only safe under it.
template <Record R>
bool read(const Statement& st, R& out, std::vector<ColumnMemory>& memory) {
    sqlite3_stmt* s = st.get();
    if (sqlite3_value* id = sqlite3_column_value(s, 0); sqlite3_value_type(id) != SQLITE_NULL) {
        const std::string_view bytes = valueBytes(id);
        const QString* shared = memory[0].shared ? memory[0].shared->find(bytes) : nullptr;
        out.id = shared ? *shared : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    int column = 1;
    for (const auto& f : RecordFields::columnFields<R>()) {
        sqlite3_value* v = sqlite3_column_value(s, column);
        const bool isNull = sqlite3_value_type(v) == SQLITE_NULL;
        bool ok = true;
        std::visit(
            [&](auto member) {
                auto& x = out.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::optional<Date>>) {
                    if (isNull) {
                        x = std::nullopt;
                        return;
                    }
                }
                if (isNull) return;
                if constexpr (std::is_same_v<T, QString>) {
                    x = rememberedText(memory[column], valueBytes(v));
                } else if constexpr (std::is_same_v<T, QStringList>) {
                    ColumnMemory& m = memory[column];
                    const std::string_view bytes = valueBytes(v);
                    if (m.known && m.bytes == bytes) {
                        x = m.list;
                        return;
                    }
                    QStringList list;
                    const ListRead result = parseList(bytes.data(), bytes.size(), list);
                    if (result == ListRead::value) {
                        x = list;
                        m.list = std::move(list);
                        m.bytes.assign(bytes);
                        m.known = true;
                    }
                    ok = result != ListRead::badRow;
                } else if constexpr (std::is_same_v<T, double>) {
                    x = sqlite3_value_double(v);
                    ok = std::isfinite(x);
                } else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, std::optional<Date>>) {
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
