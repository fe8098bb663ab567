#pragma once

#include <string_view>

namespace ormic {

/// The conditional symbols by which the compiler names itself, its version, the operating system, the processor and
/// the features that it has there.
inline constexpr std::string_view TargetSymbols[] = {
    "FPC",           "VER3",           "VER3_2",        "VER3_2_2",      "LINUX",
    "UNIX",          "HASUNIX",        "CPU64",         "CPUX64",        "CPUX86_64",
    "CPUAMD64",      "CPUINT64",       "ENDIAN_LITTLE", "FPC_LITTLE_ENDIAN", "FPUSSE64",
    "FPC_HAS_TYPE_SINGLE", "FPC_HAS_TYPE_DOUBLE", "FPC_HAS_TYPE_EXTENDED", "FPC_HAS_UNICODESTRING",
    "FPC_HAS_CPSTRING", "FPC_HAS_CONSTREF", "FPC_HAS_OPERATOR_ENUMERATOR", "FPC_HAS_FEATURE_SUPPORT",
};

/// The compile-time constants that the compiler gives `{$IF}` expressions, with their values.
inline constexpr struct {
    std::string_view Name, Value;
} TargetConstants[] = {
    {"FPC_VERSION", "3"},
    {"FPC_RELEASE", "2"},
    {"FPC_PATCH", "2"},
    {"FPC_FULLVERSION", "30202"},
    {"FPC_STACKALIGNMENT", "16"},
};

}  // namespace ormic
