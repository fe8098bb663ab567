#pragma once

#include <cstdint>
#include <string>

namespace ormic {

enum class TMainFileKind { Unit, Program, Package, Library };

/// What a compile made. Sizes are in bytes, and 0 when nothing was linked.
struct TCompResult {
    std::string ExeFileName;
    TMainFileKind MainFile = TMainFileKind::Unit;
    int64_t CodeSize = 0, DataSize = 0, StackSize = 0, MaxStackSize = 0;
    int TotalLines = 0;
};

}  // namespace ormic
