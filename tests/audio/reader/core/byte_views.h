#pragma once

#include <QByteArray>
#include <cstdint>

// Whether the bytes of `part` lie inside those of `whole`, in the same memory: a view of it,
// not a copy. Empty arrays lie nowhere.
inline bool liesWithin(const QByteArray& part, const QByteArray& whole) {
    if (part.isEmpty() || whole.isEmpty()) return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(whole.constData());
    const auto at = reinterpret_cast<std::uintptr_t>(part.constData());
    return at >= begin &&
           at + static_cast<std::uintptr_t>(part.size()) <= begin + static_cast<std::uintptr_t>(whole.size());
}
