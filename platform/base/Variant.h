#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/Text.h"

inline namespace tessel {

/// A value whose type is known only at run time, as of an option. The conversions throw EConvertError when the value
/// has no such reading; an empty variant reads as false, 0 or no text.
class TVariant {
public:
    enum class TKind { Empty, Boolean, Integer, Float, String, Strings };

    TVariant() = default;
    template <std::integral T>
    TVariant(T value) : FValue(std::conditional_t<std::same_as<T, bool>, bool, int64_t>(value)) {}
    TVariant(double value) : FValue(value) {}
    TVariant(std::string value) : FValue(std::move(value)) {}
    TVariant(std::string_view value) : FValue(std::string(value)) {}
    TVariant(const char* value) : FValue(std::string(value)) {}
    TVariant(TStrings value) : FValue(std::move(value)) {}

    TKind Kind() const { return static_cast<TKind>(FValue.index()); }
    bool IsEmpty() const { return Kind() == TKind::Empty; }

    bool AsBoolean() const;
    int AsInteger() const { return static_cast<int>(AsInt64()); }
    int64_t AsInt64() const;
    double AsFloat() const;
    /// A Boolean is "True" or "False"; strings are joined by line breaks.
    std::string AsString() const;
    TStrings AsStrings() const;

    bool operator==(const TVariant&) const = default;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, TStrings> FValue;
};

}  // namespace tessel
