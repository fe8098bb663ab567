#pragma once

#include <string_view>

namespace ormic {

/// The conditional symbols by which the compiler names itself, the operating system and the processor.
inline constexpr std::string_view TargetSymbols[] = {
    "FPC", "LINUX", "UNIX", "HASUNIX", "CPU64", "CPUX64", "CPUX86_64", "CPUAMD64", "ENDIAN_LITTLE",
};

}  // namespace ormic
