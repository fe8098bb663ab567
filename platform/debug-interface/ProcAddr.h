#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Errors.h"

namespace vorn {

enum class TAddrForm : uint32_t { None = 0, Flat = 1, SelectorOffset = 2, Wide = 3, Java = 4, Managed = 5 };

/// An address in a debugged process. Only the flat and the managed forms are made, compared, moved, parsed or
/// printed here; the others are carried through untouched. A flat address has all 64 bits of this machine.
struct TProcAddr {
    TAddrForm Form = TAddrForm::None;
    /// The flat address; for the managed form the offset within the function.
    uint64_t Off = 0;
    /// Selector of the selector:offset form.
    uint16_t Sel = 0;
    /// Module id and function token of the managed form.
    uint32_t ModId = 0, FuncTok = 0;

    bool operator==(const TProcAddr&) const = default;
};

/// The all-zero address: no address.
inline constexpr TProcAddr EmptyProcAddr{};

TProcAddr GetNativeProcAddr(uint64_t offset);
TProcAddr GetDotNetProcAddr(uint32_t offset, uint32_t modId, uint32_t funcTok);
/// The number in the address, whatever its form; 0 for an unknown form.
uint64_t GetFlatAddr(const TProcAddr& addr);

/// False for different forms, and for forms other than flat and managed even when the records are equal.
bool SameAddr(const TProcAddr& a, const TProcAddr& b);
/// A minus B. Throws EProcAddrCompareError for different forms or functions, EInvalidProcAddr for other forms.
int64_t CompareOffsets(const TProcAddr& a, const TProcAddr& b);
/// Move the offset of a flat or managed address, wrapping; throws EInvalidProcAddr for other forms.
TProcAddr IncOffset(const TProcAddr& addr, uint64_t delta);
TProcAddr DecOffset(const TProcAddr& addr, uint64_t delta);

/// A flat address other than 0, or a managed one with any part set.
bool IsValidAddr(const TProcAddr& addr);
/// A valid address that can be real code or data: a flat one above 40 and not all ones.
bool IsActualAddr(const TProcAddr& addr);

/// A number written where an address goes that does not fit in 64 bits.
struct EAddressTooLarge : EConvertError {
    using EConvertError::EConvertError;
};

/// Reads "@(mod,func,off)" as a managed address, anything else as a number of up to 64 bits: "$", "0x" or a leading
/// ":" for hexadecimal, else decimal, a negative one as its two's complement. Throws EConvertError ("Invalid address")
/// for a bad text, EAddressTooLarge for a number beyond 64 bits; the empty text gives the empty address.
TProcAddr StringToAddr(std::string_view text);
/// The same, with each part that is no number taking the default; a number beyond 64 bits is refused all the same.
TProcAddr StringToAddrDef(std::string_view text, int64_t defaultValue);
/// "$" and 8 hexadecimal digits when they hold the address, else 16; "@($1,$2,$3)" for a managed address; empty for
/// any other form.
std::string AddrToString(const TProcAddr& addr);

/// The platform that a debug-as code names: 0 "Linux32", 1 "Win32", 2 "DOTNET32", 3 "Win32DOTNET32", 4 "OSX32",
/// 5 "Linux64", which is this machine.
inline constexpr uint32_t DebugAsLinux64 = 5;
std::string DebugAsToPlatform(uint32_t code);

/// A source position as the kernel speaks of it: a file of a symbol table (link unit) and a line. File 0 is none.
struct TCodePos {
    uint32_t FileIndex = 0, LineNo = 0, SymtabNo = 0;
    bool operator==(const TCodePos&) const = default;
};

}  // namespace vorn
