/*
 * Maps field kinds to column kinds and column kinds to SQL type names, so a field's SQL type is
 * sqlType(columnType(kind)): a date field becomes real and then "REAL".
 */
#include "model/record.h"

const char* sqlType(ColType type) {
    switch (type) {
        case ColType::text:
            return "TEXT";
        case ColType::real:
            return "REAL";
        case ColType::integer:
            return "INTEGER";
        case ColType::boolean:
            return "INTEGER";
        case ColType::json:
            return "TEXT";
    }
    // Reached only for a value outside the enumerators, as is the return after columnType's
    // switch; both fall back to text.
    return "TEXT";
}

ColType columnType(FieldKind kind) {
    switch (kind) {
        case FieldKind::text:
        case FieldKind::id:  // ids are stored as their text
            return ColType::text;
        case FieldKind::number:
        case FieldKind::date:
        case FieldKind::optionalDate:
            return ColType::real;
        case FieldKind::integer:
            return ColType::integer;
        case FieldKind::flag:
            return ColType::boolean;
        case FieldKind::textList:
            return ColType::json;
    }
    return ColType::text;
}
