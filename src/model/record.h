#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "model/compact_text.h"
#include "model/optional_date.h"
#include "model/record_id.h"
#include "model/text.h"
#include "platform/date.h"

// The column model shared by the eight stored record types and the record layer.
// Each record type describes its fields once, in declaration order, in a field
// table; columns, JSON coding, equality and hashing are all derived from it.

enum class ColType { text, real, integer, boolean, json };  // SQL: TEXT, REAL, INTEGER, INTEGER, TEXT

// SQL type of a column kind: TEXT, REAL or INTEGER.
const char* sqlType(ColType type);

struct Column {
    QString name;  // the field name, used verbatim as column name and JSON key
    ColType type;
    friend bool operator==(const Column&, const Column&) = default;
};

// The value kinds a record field can hold; the order matches Field::Member. An `id`
// is a text that names a record (its own id, or the song or release it belongs to).
enum class FieldKind { text, number, date, optionalDate, integer, flag, textList, id };

ColType columnType(FieldKind kind);

template <class R>
struct Field {
    using Member = std::variant<CompactText R::*, double R::*, Date R::*, OptionalDate R::*, std::int64_t R::*,
                                bool R::*, CompactTextList R::*, RecordId R::*>;
    const char* name;
    Member member;

    FieldKind kind() const { return static_cast<FieldKind>(member.index()); }
    bool isOptional() const { return kind() == FieldKind::optionalDate; }
};

template <class R>
using FieldList = std::vector<Field<R>>;

// A stored record type: a table, a field table whose first entry is `id`, the
// indexed columns, and a default constructor that gives every field its default.
template <class R>
concept Record = std::default_initializable<R> && requires(const R& r) {
    { R::table } -> std::convertible_to<std::string_view>;
    { R::fields() } -> std::same_as<const FieldList<R>&>;
    { R::indexed() } -> std::same_as<const QStringList&>;
    { r.id } -> std::convertible_to<const RecordId&>;
};

namespace RecordFields {

// The stored columns: every field but `id`, in declaration order. Built once.
template <class R>
const std::vector<Column>& columns() {
    static const std::vector<Column> list = [] {
        std::vector<Column> out;
        for (const auto& f : R::fields()) {
            if (std::string_view(f.name) == "id") continue;
            out.push_back(Column{QString::fromLatin1(f.name), columnType(f.kind())});
        }
        return out;
    }();
    return list;
}

// Names of the fields that may hold no value (the optional dates).
template <class R>
const QSet<QString>& optionalFieldNames() {
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const auto& f : R::fields())
            if (f.isOptional()) out.insert(QString::fromLatin1(f.name));
        return out;
    }();
    return names;
}

// The field table entries of the stored columns (without `id`), same order as columns().
template <class R>
const FieldList<R>& columnFields() {
    static const FieldList<R> list = [] {
        FieldList<R> out;
        for (const auto& f : R::fields())
            if (std::string_view(f.name) != "id") out.push_back(f);
        return out;
    }();
    return list;
}

// Field-by-field equality in declaration order: texts up to canonical equivalence,
// numbers by floating-point equality (NaN equals nothing), dates by exact instant.
template <class R>
bool equal(const R& a, const R& b) {
    for (const auto& f : R::fields()) {
        const bool same = std::visit(
            [&](auto member) -> bool {
                const auto& x = a.*member;
                const auto& y = b.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, CompactText> || std::is_same_v<T, RecordId>) {
                    return Text::equal(x, y);
                } else if constexpr (std::is_same_v<T, CompactTextList>) {
                    if (x.size() != y.size()) return false;
                    for (qsizetype i = 0; i < x.size(); ++i)
                        if (!Text::equal(x[i], y[i])) return false;
                    return true;
                } else if constexpr (std::is_same_v<T, Date>) {
                    return x.secondsSince1970 == y.secondsSince1970;
                } else if constexpr (std::is_same_v<T, OptionalDate>) {
                    if (x.has_value() != y.has_value()) return false;
                    return !x || x->secondsSince1970 == y->secondsSince1970;
                } else {
                    return x == y;
                }
            },
            f.member);
        if (!same) return false;
    }
    return true;
}

inline std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t hashNumber(double v) {
    if (v == 0) v = 0;  // 0 and -0 alike
    return std::hash<double>{}(v);
}

// A hash consistent with equal().
template <class R>
std::size_t hash(const R& r, std::size_t seed = 0) {
    std::size_t h = seed;
    for (const auto& f : R::fields()) {
        std::visit(
            [&](auto member) {
                const auto& x = r.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, CompactText> || std::is_same_v<T, RecordId>) {
                    h = combine(h, Text::hash(x));
                } else if constexpr (std::is_same_v<T, CompactTextList>) {
                    h = combine(h, static_cast<std::size_t>(x.size()));
                    for (const auto& s : x) h = combine(h, Text::hash(s));
                } else if constexpr (std::is_same_v<T, double>) {
                    h = combine(h, hashNumber(x));
                } else if constexpr (std::is_same_v<T, Date>) {
                    h = combine(h, hashNumber(x.secondsSince1970));
                } else if constexpr (std::is_same_v<T, OptionalDate>) {
                    h = combine(h, x ? 1 : 0);
                    if (x) h = combine(h, hashNumber(x->secondsSince1970));
                } else {
                    h = combine(h, std::hash<T>{}(x));
                }
            },
            f.member);
    }
    return h;
}

// Name of the first number or date field that holds an infinite or NaN value, if any.
// Such a record can be neither saved nor exported.
template <class R>
std::optional<QString> firstNonFiniteField(const R& r) {
    for (const auto& f : R::fields()) {
        const bool finite = std::visit(
            [&](auto member) -> bool {
                const auto& x = r.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, double>)
                    return std::isfinite(x);
                else if constexpr (std::is_same_v<T, Date>)
                    return std::isfinite(x.secondsSince1970);
                else if constexpr (std::is_same_v<T, OptionalDate>)
                    return !x || std::isfinite(x->secondsSince1970);
                else
                    return true;
            },
            f.member);
        if (!finite) return QString::fromLatin1(f.name);
    }
    return std::nullopt;
}

}  // namespace RecordFields

// Declares ==, qHash and std::hash for a record type from its field table, and
// declares it relocatable: a record holds only ids, texts, lists of texts, numbers,
// flags and dates, each of which may move in memory as bytes, so a record may be too.
#define CADENZO_RECORD_OPERATORS(R)                                                                    \
    inline bool operator==(const R& a, const R& b) { return RecordFields::equal(a, b); }               \
    inline std::size_t qHash(const R& r, std::size_t seed = 0) { return RecordFields::hash(r, seed); } \
    template <>                                                                                        \
    struct std::hash<R> {                                                                              \
        std::size_t operator()(const R& r) const { return RecordFields::hash(r); }                     \
    };                                                                                                 \
    Q_DECLARE_TYPEINFO(R, Q_RELOCATABLE_TYPE);
