#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/date.h"

// A date or none, in the 8 bytes of the date: none is one particular NaN that no
// arithmetic produces (any other value, NaN included, is a date). Reads like
// std::optional<Date> and converts to and from it.
class OptionalDate {
public:
    constexpr OptionalDate() noexcept : value_{std::bit_cast<double>(kNone)} {}
    constexpr OptionalDate(std::nullopt_t) noexcept : OptionalDate() {}         // NOLINT
    constexpr OptionalDate(const Date& date) noexcept : value_(admit(date)) {}  // NOLINT
    constexpr explicit OptionalDate(const std::optional<Date>& date) noexcept
        : value_(date ? admit(*date) : Date{std::bit_cast<double>(kNone)}) {}

    OptionalDate& operator=(std::nullopt_t) noexcept { return *this = OptionalDate(); }
    OptionalDate& operator=(const Date& date) noexcept { return *this = OptionalDate(date); }
    OptionalDate& operator=(const std::optional<Date>& date) noexcept { return *this = OptionalDate(date); }

    constexpr bool has_value() const noexcept { return std::bit_cast<std::uint64_t>(value_.secondsSince1970) != kNone; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    const Date& operator*() const noexcept { return value_; }
    Date& operator*() noexcept { return value_; }
    const Date* operator->() const noexcept { return &value_; }
    Date* operator->() noexcept { return &value_; }
    const Date& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return value_;
    }
    Date value_or(const Date& other) const noexcept { return has_value() ? value_ : other; }
    void reset() noexcept { *this = OptionalDate(); }

    operator std::optional<Date>() const noexcept {  // NOLINT: fields convert as std::optional did
        return has_value() ? std::optional<Date>(value_) : std::nullopt;
    }
    std::optional<Date> toOptional() const noexcept { return *this; }

    // As std::optional: none equals none; dates compare as dates (NaN equals nothing).
    friend bool operator==(const OptionalDate& a, const OptionalDate& b) noexcept {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || a.value_ == b.value_;
    }
    friend bool operator==(const OptionalDate& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend bool operator==(const OptionalDate& a, const Date& b) noexcept { return a.has_value() && a.value_ == b; }
    friend bool operator==(const OptionalDate& a, const std::optional<Date>& b) noexcept {
        return a == OptionalDate(b);
    }
    // As std::optional: none before every date.
    friend std::partial_ordering operator<=>(const OptionalDate& a, const OptionalDate& b) noexcept {
        if (!a.has_value() || !b.has_value()) return a.has_value() <=> b.has_value();
        return a.value_ <=> b.value_;
    }

private:
    static constexpr std::uint64_t kNone = 0x7FF8'0D47'E000'0000ULL;  // a quiet NaN with its own payload
    static constexpr Date admit(const Date& date) noexcept {
        // The one value that means none stays a date: it becomes the usual NaN.
        return std::bit_cast<std::uint64_t>(date.secondsSince1970) == kNone
                   ? Date{std::bit_cast<double>(0x7FF8'0000'0000'0000ULL)}
                   : date;
    }

    Date value_;
};

static_assert(sizeof(OptionalDate) == 8);
