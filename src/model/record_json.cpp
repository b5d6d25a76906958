/*
 * Supports the header's record coding. describe turns a fault kind and field name into the user's
 * sentence, and fail throws it as a RecordCodingError. The detail readers check a member's JSON
 * type before reading it, so a wrong type fails with the field's name rather than a library
 * exception. DateCoding::secondsSince1970 supplies the default date form that encode and decode
 * fall back on.
 */
#include "model/record_json.h"

#include <cmath>
#include <limits>

namespace {

QString describe(RecordCodingError::Kind kind, const QString& field) {
    using Kind = RecordCodingError::Kind;
    const QString quoted = QStringLiteral("“%1”").arg(field);
    switch (kind) {
        case Kind::keyNotFound:
            return QStringLiteral("The member %1 is missing.").arg(quoted);
        case Kind::valueNotFound:
            return QStringLiteral("The member %1 is null.").arg(quoted);
        case Kind::typeMismatch:
            // decode passes an empty field name when the value as a whole is not an object.
            return field.isEmpty() ? QStringLiteral("A record must be a JSON object.")
                                   : QStringLiteral("The member %1 has the wrong type.").arg(quoted);
        case Kind::dataCorrupted:
            return QStringLiteral("The value of %1 does not fit the field.").arg(quoted);
        case Kind::invalidValue:
            return QStringLiteral("The value of %1 is not a finite number.").arg(quoted);
        case Kind::outOfRange:
            return QStringLiteral("The value of %1 is out of range.").arg(quoted);
    }
    return {};
}

}  // namespace

RecordCodingError::RecordCodingError(Kind kind, QString field, const QString& message)
    : AppError(Domain::data, message), kind_(kind), field_(std::move(field)) {}

// Built once; its decoder accepts any JSON number, integers included, and returns none otherwise,
// which decode reports as a type mismatch since textForm is false.
const DateCoding& DateCoding::secondsSince1970() {
    static const DateCoding coding{[](const Date& d) { return nlohmann::ordered_json(d.secondsSince1970); },
                                   [](const nlohmann::ordered_json& v) -> std::optional<Date> {
                                       if (!v.is_number()) return std::nullopt;
                                       return Date{v.get<double>()};
                                   },
                                   false};
    return coding;
}

namespace RecordJson::detail {

void fail(RecordCodingError::Kind kind, const char* field) {
    const QString name = QString::fromLatin1(field);
    throw RecordCodingError(kind, name, describe(kind, name));
}

void requireFinite(double value, const char* field) {
    if (!std::isfinite(value)) fail(RecordCodingError::Kind::invalidValue, field);
}

std::optional<std::int64_t> integerValue(const nlohmann::ordered_json& v) {
    // nlohmann holds a non-negative integer as unsigned, so unsigned values are checked against
    // the int64 maximum separately.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    // A float is accepted only when it holds a whole number that fits exactly.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
    // -2^63 fits exactly and 2^63 is one past the int64 maximum, hence the half-open range; 3.0
    // gives 3, while 3.5 or 1e19 give none.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

nlohmann::ordered_json textValue(const QString& s) { return nlohmann::ordered_json(s.toStdString()); }

QString readText(const nlohmann::ordered_json& v, const char* field) {
    // The check comes first because get_ref throws the library's own exception for a non-string.
    if (!v.is_string()) fail(RecordCodingError::Kind::typeMismatch, field);
    return QString::fromStdString(v.get_ref<const std::string&>());
}

std::string_view readUtf8(const nlohmann::ordered_json& v, const char* field) {
    if (!v.is_string()) fail(RecordCodingError::Kind::typeMismatch, field);
    // The view points into v's string and is valid only while v lives.
    return v.get_ref<const std::string&>();
}

QStringList readTextList(const nlohmann::ordered_json& v, const char* field) {
    if (!v.is_array()) fail(RecordCodingError::Kind::typeMismatch, field);
    QStringList out;
    out.reserve(static_cast<qsizetype>(v.size()));
    for (const auto& e : v) {
        // A null element is reported as valueNotFound, as a null member is; the error names the
        // list's field, not the element's index.
        if (e.is_null()) fail(RecordCodingError::Kind::valueNotFound, field);
        out.append(readText(e, field));
    }
    return out;
}

}  // namespace RecordJson::detail

namespace RecordJson {

void requireInRange(const nlohmann::ordered_json& value, const NumberBounds::Range& range, const char* field) {
    if (value.is_number() && !range.contains(value.get<double>()))
        detail::fail(RecordCodingError::Kind::outOfRange, field);
}

}  // namespace RecordJson
