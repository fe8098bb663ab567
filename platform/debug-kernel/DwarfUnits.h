#pragma once

#include <string>
#include <vector>

namespace vorn {

/// One compilation unit of a program's debug information: its own source file and every file that went into it,
/// as full paths.
struct TDwarfUnit {
    std::string Source;
    std::vector<std::string> Files;
};

/// Empty for a file without debug information, or one that cannot be read.
std::vector<TDwarfUnit> ReadDwarfUnits(const std::string& fileName);

}  // namespace vorn
