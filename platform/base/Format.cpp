/*
 * Expands a pattern into text in one pass from left to right. Run copies the literal parts and
 * hands each percent field to Field, which parses index, width and precision and then has Value
 * format an argument by the type letter. FRest is the pattern still unread and FNext the argument
 * to take next; parsing moves both, so the calls must follow the order of the grammar.
 */
#include "base/Format.h"

#include <charconv>

#include "base/Errors.h"
#include "base/Text.h"
#include "base/Utf8.h"

inline namespace tessel {
namespace {

using TKind = TFormatArg::TKind;

// Caps widths and precisions, so that a long run of digits in a pattern cannot overflow the int it
// is gathered in.
constexpr int MaxWidth = 1 << 16;

std::string Digits(uint64_t value, int base, int atLeast) {
    // Room for the 20 decimal digits of the largest 64-bit value.
    char buffer[24];
    const std::string digits = UpperCase({buffer, std::to_chars(buffer, std::end(buffer), value, base).ptr});
    return std::string(std::max(0, atLeast - static_cast<int>(digits.size())), '0') + digits;
}

std::string FloatText(double value, std::chars_format style, int precision) {
    // Fixed style needs the most room: up to 309 digits before the point, a sign and the point,
    // besides the precision.
    std::string buffer(320 + precision, '\0');
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, style, precision).ptr;
    return UpperCase({buffer.data(), end});
}

std::string WithThousands(std::string number) {
    const size_t start = number.starts_with('-');
    // Goes leftwards from the point, so an insertion never shifts the places still to come:
    // -1234567.00 gets commas at 5 and then at 2, which makes -1,234,567.00.
    for (size_t at = std::min(number.find('.'), number.size()); at > start + 3;)
        number.insert(at -= 3, ",");
    return number;
}

class TFormatter {
public:
    TFormatter(std::string_view pattern, std::span<const TFormatArg> args)
        : FPattern(pattern), FRest(pattern), FArgs(args) {}

    std::string Run() {
        std::string result;
        for (size_t at; (at = FRest.find('%')) != FRest.npos;) {
            result += FRest.substr(0, at);
            FRest.remove_prefix(at + 1);
            result += Take('%') ? "%" : Field();
        }
        return result.append(FRest);
    }

private:
    [[noreturn]] void Fail() const {
        throw EConvertError(Concat({"Format '", FPattern, "' invalid or incompatible with argument"}));
    }

    bool Take(char c) {
        const bool there = FRest.starts_with(c);
        FRest.remove_prefix(there);
        return there;
    }

    const TFormatArg& NextArg(std::initializer_list<TKind> kinds) {
        if (FNext >= FArgs.size())
            throw EConvertError(Concat({"No argument for format '", FPattern, "'"}));
        if (std::ranges::count(kinds, FArgs[FNext].Kind) == 0)
            Fail();
        return FArgs[FNext++];
    }

    const TFormatArg& NextInteger() { return NextArg({TKind::Signed, TKind::Unsigned}); }

    /// The bits of the next integer, without those that widening a negative one added.
    uint64_t NextBits() {
        const auto& arg = NextInteger();
        // An int8_t of -1 is held as 64 set bits; its Size of 1 shifts the mask right by 56, which
        // leaves 255.
        return arg.Integer & (~uint64_t{0} >> (64 - 8 * arg.Size));
    }

    // Empty where no number stands, which Field must tell from a zero. A "*" uses up an argument,
    // so that one comes before the value to format.
    std::optional<int> Number() {
        if (Take('*'))
            return std::clamp(static_cast<int>(NextInteger().Integer), 0, MaxWidth);
        std::optional<int> number;
        for (; !FRest.empty() && IsDigit(FRest.front()); FRest.remove_prefix(1))
            number = std::min(number.value_or(0) * 10 + FRest.front() - '0', MaxWidth);
        return number;
    }

    std::string Field() {
        auto width = Number();
        // A number before a colon was the index, not the width; a colon alone means index 0. Later
        // fields go on from there: after "%1:s", a plain "%s" takes argument 2.
        if (Take(':'))
            FNext = std::exchange(width, std::nullopt).value_or(0);
        const bool leftAligned = !width && Take('-');
        if (!width)
            width = Number();
        const auto precision = Take('.') ? std::optional(Number().value_or(0)) : std::nullopt;
        if (FRest.empty())
            Fail();
        const char type = AsciiLower(FRest.front());
        FRest.remove_prefix(1);

        const std::string text = Value(type, precision);
        const std::string padding(width ? std::max(0, *width - static_cast<int>(CharCount(text))) : 0, ' ');
        return leftAligned ? text + padding : padding + text;
    }

    std::string Value(char type, std::optional<int> precision) {
        const auto real = [&](std::chars_format style, int usual) {
            return FloatText(NextArg({TKind::Float}).Float, style, precision.value_or(usual));
        };
        switch (type) {
            case 's': {
                const std::string_view text = NextArg({TKind::Text}).Text;
                return std::string(precision ? LeftChars(text, *precision) : text);
            }
            case 'd': {
                const auto& arg = NextInteger();
                const bool negative = arg.Kind == TKind::Signed && static_cast<int64_t>(arg.Integer) < 0;
                // Negating as unsigned gives the right magnitude even for the lowest int64_t.
                // Zeros go after the sign: -5 with precision 3 gives -005.
                return (negative ? "-" : "") + Digits(negative ? -arg.Integer : arg.Integer, 10, precision.value_or(0));
            }
            case 'u': return Digits(NextBits(), 10, precision.value_or(0));
            case 'x': return Digits(NextBits(), 16, precision.value_or(0));
            case 'f': return real(std::chars_format::fixed, 2);
            case 'n': return WithThousands(real(std::chars_format::fixed, 2));
            case 'e': return real(std::chars_format::scientific, 14);
            case 'g': return real(std::chars_format::general, 15);
            default: Fail();
        }
    }

    std::string_view FPattern;
    std::string_view FRest;
    std::span<const TFormatArg> FArgs;
    size_t FNext = 0;
};

}  // namespace

std::string FormatArgs(std::string_view pattern, std::initializer_list<TFormatArg> args) {
    return TFormatter(pattern, args).Run();
}

}  // namespace tessel
