#include "debug-interface/ProcAddr.h"

#include <charconv>
#include <limits>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "debug-interface/Results.h"

namespace vorn {
namespace {

constexpr std::string_view InvalidAddress = "Invalid address";
constexpr std::string_view CompareFailed = "Fatal error comparing addresses";

bool IsMoveable(const TProcAddr& addr) {
    return addr.Form == TAddrForm::Flat || addr.Form == TAddrForm::Managed;
}

TProcAddr Moved(const TProcAddr& addr, uint64_t delta, bool up) {
    if (!IsMoveable(addr))
        throw EInvalidProcAddr(InvalidAddress);
    TProcAddr result = addr;
    if (addr.Form == TAddrForm::Flat)
        result.Off = up ? addr.Off + delta : addr.Off - delta;
    else  // A managed offset stays 32 bits wide.
        result.Off = static_cast<uint32_t>(up ? addr.Off + delta : addr.Off - delta);
    return result;
}

/// A number that an address is written as: "$" or "0x" and hexadecimal digits, or decimal digits, each up to 64 bits
/// wide, and a negative one as its two's complement; nothing where the text is no number. One that does not fit in 64
/// bits is an error.
std::optional<uint64_t> AddressNumber(std::string_view text) {
    std::string_view digits = TrimView(text);
    const bool negative = digits.starts_with('-');
    digits.remove_prefix(negative || digits.starts_with('+'));
    const size_t hexPrefix = digits.starts_with('$') ? 1 : StartsText(digits, "0x") ? 2 : 0;
    digits.remove_prefix(hexPrefix);
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hexPrefix ? 16 : 10);
    if (digits.empty() || end != digits.data() + digits.size() || error == std::errc::invalid_argument)
        return std::nullopt;
    constexpr uint64_t MostNegative = uint64_t(std::numeric_limits<int64_t>::max()) + 1;
    if (error == std::errc::result_out_of_range || (negative && value > MostNegative))
        throw EAddressTooLarge(Format("'%s' is too large for a 64-bit address", TrimView(text)));
    return negative ? 0 - value : value;
}

/// A part of an address text: a number, else the default, else an error.
uint64_t AddressPart(std::string_view text, std::optional<int64_t> defaultValue) {
    if (const auto value = AddressNumber(text))
        return *value;
    if (defaultValue)
        return static_cast<uint64_t>(*defaultValue);
    throw EConvertError(Format("'%s' is not a valid integer value", text));
}

uint32_t ManagedPart(std::string_view text, std::optional<int64_t> defaultValue) {
    const uint64_t value = AddressPart(text, defaultValue);
    // A negative number keeps its low bits; anything else must fit.
    if (static_cast<int64_t>(value) >= 0 && value > 0xFFFFFFFFu)
        throw EConvertError(InvalidAddress);
    return static_cast<uint32_t>(value);
}

TProcAddr ParseAddress(std::string_view text, std::optional<int64_t> defaultValue) {
    if (text.empty())
        return EmptyProcAddr;
    if (text.size() >= 3 && text[0] == '@' && text[1] == '(' && text.back() == ')') {
        const TStrings parts = Split(text.substr(2, text.size() - 3), ",");
        if (parts.size() != 3)
            throw EConvertError(InvalidAddress);
        return GetDotNetProcAddr(ManagedPart(parts[2], defaultValue), ManagedPart(parts[0], defaultValue),
                                 ManagedPart(parts[1], defaultValue));
    }
    std::string number(text);
    if (number[0] == ':')
        number[0] = '$';
    return GetNativeProcAddr(AddressPart(number, defaultValue));
}

}  // namespace

TProcAddr GetNativeProcAddr(uint64_t offset) {
    return {.Form = TAddrForm::Flat, .Off = offset};
}

TProcAddr GetDotNetProcAddr(uint32_t offset, uint32_t modId, uint32_t funcTok) {
    return {.Form = TAddrForm::Managed, .Off = offset, .ModId = modId, .FuncTok = funcTok};
}

uint64_t GetFlatAddr(const TProcAddr& addr) {
    switch (addr.Form) {
        case TAddrForm::Flat:
        case TAddrForm::SelectorOffset:
        case TAddrForm::Wide:
        case TAddrForm::Java:
        case TAddrForm::Managed: return addr.Off;
        default: return 0;
    }
}

bool SameAddr(const TProcAddr& a, const TProcAddr& b) {
    if (a.Form != b.Form)
        return false;
    if (a.Form == TAddrForm::Flat)
        return a.Off == b.Off;
    if (a.Form == TAddrForm::Managed)
        return a.Off == b.Off && a.ModId == b.ModId && a.FuncTok == b.FuncTok;
    return false;
}

int64_t CompareOffsets(const TProcAddr& a, const TProcAddr& b) {
    if (SameAddr(a, b))
        return 0;
    if (a.Form != b.Form)
        throw EProcAddrCompareError(CompareFailed);
    if (a.Form == TAddrForm::Flat)
        return static_cast<int64_t>(a.Off - b.Off);
    if (a.Form == TAddrForm::Managed) {
        if (a.ModId != b.ModId || a.FuncTok != b.FuncTok)
            throw EProcAddrCompareError(CompareFailed);
        return static_cast<int32_t>(static_cast<uint32_t>(a.Off - b.Off));
    }
    throw EInvalidProcAddr(InvalidAddress);
}

TProcAddr IncOffset(const TProcAddr& addr, uint64_t delta) {
    return Moved(addr, delta, true);
}
TProcAddr DecOffset(const TProcAddr& addr, uint64_t delta) {
    return Moved(addr, delta, false);
}

bool IsValidAddr(const TProcAddr& addr) {
    if (addr.Form == TAddrForm::Flat)
        return addr.Off != 0;
    if (addr.Form == TAddrForm::Managed)
        return addr.Off || addr.ModId || addr.FuncTok;
    return false;
}

bool IsActualAddr(const TProcAddr& addr) {
    if (!IsValidAddr(addr))
        return false;
    return addr.Form != TAddrForm::Flat || (addr.Off > 40 && addr.Off != UINT64_MAX && addr.Off != 0xFFFFFFFFu);
}

TProcAddr StringToAddr(std::string_view text) {
    return ParseAddress(text, std::nullopt);
}
TProcAddr StringToAddrDef(std::string_view text, int64_t defaultValue) {
    return ParseAddress(text, defaultValue);
}

std::string AddrToString(const TProcAddr& addr) {
    if (addr.Form == TAddrForm::Flat)
        return "$" + IntToHex(addr.Off, addr.Off > 0xFFFFFFFFu ? 16 : 8);
    if (addr.Form == TAddrForm::Managed)
        return Format("@($%x,$%x,$%x)", addr.ModId, addr.FuncTok, addr.Off);
    return {};
}

std::string DebugAsToPlatform(uint32_t code) {
    static constexpr std::string_view Platforms[] = {"Linux32",       "Win32", "DOTNET32",
                                                     "Win32DOTNET32", "OSX32", "Linux64"};
    return code < std::size(Platforms) ? std::string(Platforms[code]) : std::string();
}

}  // namespace vorn
