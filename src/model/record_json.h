#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "model/number_bounds.h"
#include "model/record.h"
#include "platform/error.h"

// The JSON form of the stored records: one object per record, one member per field
// named as the field, in declaration order; optional fields without a value are left
// out. Decoding is strict: every non-optional member must be present, non-null and of
// the field's JSON type; no default is used. Dates take the form the caller chooses.

// A record that cannot be encoded or decoded: the kind of fault, the field it lies in and
// a sentence for the user (the error's text).
class RecordCodingError : public AppError {
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted, invalidValue, outOfRange };

    RecordCodingError(Kind kind, QString field, const QString& message);

    Kind kind() const { return kind_; }
    const QString& field() const { return field_; }
    const QString& message() const { return text(); }

private:
    Kind kind_;
    QString field_;
};

// How dates are written and read. `decode` returns none when the value is not in the
// form (the caller reports the field).
struct DateCoding {
    std::function<nlohmann::ordered_json(const Date&)> encode;
    std::function<std::optional<Date>(const nlohmann::ordered_json&)> decode;
    // Whether dates are JSON strings (else numbers): a value of that type that does
    // not decode is corrupted data, a value of another type a type mismatch.
    bool textForm = false;

    // Seconds since 1970 as a JSON number (the record layer's form).
    static const DateCoding& secondsSince1970();
};

namespace RecordJson {

namespace detail {
[[noreturn]] void fail(RecordCodingError::Kind kind, const char* field);
void requireFinite(double value, const char* field);
std::optional<std::int64_t> integerValue(const nlohmann::ordered_json& v);  // none when it does not fit
nlohmann::ordered_json textValue(const QString& s);
QString readText(const nlohmann::ordered_json& v, const char* field);
// The UTF-8 bytes of a string member (no copy).
std::string_view readUtf8(const nlohmann::ordered_json& v, const char* field);
QStringList readTextList(const nlohmann::ordered_json& v, const char* field);
}  // namespace detail

// Throws RecordCodingError (outOfRange) naming the field when the value is a number outside
// what the field can mean (NumberBounds); a value of another type is left to decode().
void requireInRange(const nlohmann::ordered_json& value, const NumberBounds::Range& range, const char* field);

// The JSON object of a record. Throws RecordCodingError (invalidValue) for a
// non-finite number or date, naming the field.
template <Record R>
nlohmann::ordered_json encode(const R& r, const DateCoding& dates = DateCoding::secondsSince1970()) {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const auto& f : R::fields()) {
        std::visit(
            [&](auto member) {
                const auto& x = r.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, CompactText> || std::is_same_v<T, RecordId>) {
                    obj[f.name] = nlohmann::ordered_json(x.toStdString());
                } else if constexpr (std::is_same_v<T, CompactTextList>) {
                    auto arr = nlohmann::ordered_json::array();
                    for (const auto& s : x) arr.push_back(nlohmann::ordered_json(s.toStdString()));
                    obj[f.name] = std::move(arr);
                } else if constexpr (std::is_same_v<T, double>) {
                    detail::requireFinite(x, f.name);
                    obj[f.name] = x;
                } else if constexpr (std::is_same_v<T, Date>) {
                    detail::requireFinite(x.secondsSince1970, f.name);
                    obj[f.name] = dates.encode(x);
                } else if constexpr (std::is_same_v<T, OptionalDate>) {
                    if (x) {
                        detail::requireFinite(x->secondsSince1970, f.name);
                        obj[f.name] = dates.encode(*x);
                    }
                } else if constexpr (std::is_same_v<T, bool>) {
                    obj[f.name] = x;
                } else {
                    obj[f.name] = static_cast<std::int64_t>(x);
                }
            },
            f.member);
    }
    return obj;
}

// Reads a record from its JSON object; members of other names are ignored. Throws
// RecordCodingError for the first field (in declaration order) that fails.
template <Record R>
R decode(const nlohmann::ordered_json& obj, const DateCoding& dates = DateCoding::secondsSince1970()) {
    using Kind = RecordCodingError::Kind;
    if (!obj.is_object()) detail::fail(Kind::typeMismatch, "");
    R r;
    for (const auto& f : R::fields()) {
        const auto it = obj.find(f.name);
        const bool absent = it == obj.end() || it->is_null();
        if (f.isOptional() && absent) {
            r.*std::get<OptionalDate R::*>(f.member) = std::nullopt;
            continue;
        }
        if (it == obj.end()) detail::fail(Kind::keyNotFound, f.name);
        if (it->is_null()) detail::fail(Kind::valueNotFound, f.name);
        const auto& v = *it;
        std::visit(
            [&](auto member) {
                auto& x = r.*member;
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, CompactText>) {
                    x = CompactText::fromUtf8(detail::readUtf8(v, f.name));
                } else if constexpr (std::is_same_v<T, RecordId>) {
                    x = RecordId::fromUtf8(detail::readUtf8(v, f.name));
                } else if constexpr (std::is_same_v<T, CompactTextList>) {
                    x = detail::readTextList(v, f.name);
                } else if constexpr (std::is_same_v<T, double>) {
                    if (!v.is_number()) detail::fail(Kind::typeMismatch, f.name);
                    x = v.template get<double>();
                } else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, OptionalDate>) {
                    const auto d = dates.decode(v);
                    if (!d) {
                        const bool rightType = dates.textForm ? v.is_string() : v.is_number();
                        detail::fail(rightType ? Kind::dataCorrupted : Kind::typeMismatch, f.name);
                    }
                    x = *d;
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (!v.is_boolean()) detail::fail(Kind::typeMismatch, f.name);
                    x = v.template get<bool>();
                } else {
                    if (!v.is_number()) detail::fail(Kind::typeMismatch, f.name);
                    const auto n = detail::integerValue(v);
                    if (!n) detail::fail(Kind::dataCorrupted, f.name);
                    x = *n;
                }
            },
            f.member);
    }
    return r;
}

// The JSON object of a default record; the empty object when it cannot be encoded.
template <Record R>
nlohmann::ordered_json defaultFields(const DateCoding& dates = DateCoding::secondsSince1970()) {
    try {
        return encode(R(), dates);
    } catch (const std::exception&) {
        return nlohmann::ordered_json::object();
    }
}

// The object's members over those of a default record: what a tolerant reader
// decodes, so that members an older file lacks take their defaults. Members the
// object holds (null included) replace the defaults; others are carried along.
template <Record R>
nlohmann::ordered_json completed(const nlohmann::ordered_json& obj,
                                 const DateCoding& dates = DateCoding::secondsSince1970()) {
    nlohmann::ordered_json merged = defaultFields<R>(dates);
    if (!obj.is_object()) return obj;
    for (auto it = obj.begin(); it != obj.end(); ++it) merged[it.key()] = it.value();
    return merged;
}

}  // namespace RecordJson
