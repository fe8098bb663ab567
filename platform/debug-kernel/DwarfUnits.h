#pragma once

#include <string>
#include <vector>

namespace vorn {

/// One compilation unit of a program's debug information: its own source file and every file that went into it,
/// as full paths.
struct TDwarfUnit {
    std::string Source;
    std::vector<std::string> Files;
    /// The same names as gdb spells a file that it cannot open: the folder and the name joined as they stand.
    std::string SourceAsGiven;
    std::vector<std::string> FilesAsGiven;
};

/// Empty for a file without debug information, or one that cannot be read.
std::vector<TDwarfUnit> ReadDwarfUnits(const std::string& fileName);

}  // namespace vorn
