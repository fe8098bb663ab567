#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline namespace tessel {

struct TFormatArg {
    enum class TKind { Text, Signed, Unsigned, Float };

    TFormatArg(std::string_view text) : Kind(TKind::Text), Text(text) {}
    TFormatArg(const std::string& text) : Kind(TKind::Text), Text(text) {}
    TFormatArg(const char* text) : Kind(TKind::Text), Text(text) {}
    TFormatArg(const char& c) : Kind(TKind::Text), Text(&c, 1) {}
    TFormatArg(double value) : Kind(TKind::Float), Float(value) {}
    template <std::integral T>
    TFormatArg(T value)
        : Kind(std::is_signed_v<T> ? TKind::Signed : TKind::Unsigned), Integer(value), Size(sizeof(T)) {}

    TKind Kind;
    std::string_view Text;
    uint64_t Integer = 0;
    size_t Size = 0;
    double Float = 0;
};

std::string FormatArgs(std::string_view pattern, std::initializer_list<TFormatArg> args);

/// Fills in "%[index:][-][width][.precision]type", where a number may be "*" and the type is one of s d u x f n e g.
/// The precision of an integer is its least number of digits; "x" writes upper case. A pattern that does not fit its
/// arguments throws EConvertError, so never build a pattern from a file name or other outside text.
template <class... TArgs>
std::string Format(std::string_view pattern, const TArgs&... args) {
    return FormatArgs(pattern, {TFormatArg(args)...});
}

}  // namespace tessel
