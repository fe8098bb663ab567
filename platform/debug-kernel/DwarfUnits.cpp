/*
 * Lists the compilation units of a file with libdw, in the order they are stored. ReadDwarfUnits
 * steps from unit header to unit header and takes the unit's name, its compile folder and the
 * files of its line table, which FullPath and JoinedAsGiven turn into two spellings of the same
 * path. A file that cannot be opened or has no DWARF data gives an empty list.
 */
#include "debug-kernel/DwarfUnits.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/Paths.h"
#include "base/Text.h"

namespace vorn {
namespace {

/// A name as the unit records it, made absolute against the folder that it was compiled in.
std::string FullPath(const char* name, const std::string& compDir) {
    const std::string path = name ? name : "";
    if (path.empty())
        return path;
    // Names are compared with gdb's, which may carry "//" or "./" where the compiler joined folders.
    return path.starts_with('/') || compDir.empty() ? NormalizePath(path) : ExpandFileName(path, compDir);
}

// With folder "/src" and name "./a.pas" this gives "/src/./a.pas", the dot kept.
std::string JoinedAsGiven(const char* name, const std::string& compDir) {
    const std::string path = name ? name : "";
    return path.empty() || path.starts_with('/') || compDir.empty() ? path : Concat({compDir, "/", path});
}

}  // namespace

std::vector<TDwarfUnit> ReadDwarfUnits(const std::string& fileName) {
    std::vector<TDwarfUnit> units;
    const int file = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return units;
    if (Dwarf* dwarf = dwarf_begin(file, DWARF_C_READ)) {
        Dwarf_Off offset = 0, next = 0;
        size_t headerSize = 0;
        while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
            Dwarf_Die die;
            if (dwarf_offdie(dwarf, offset + headerSize, &die)) {
                Dwarf_Attribute attribute;
                const char* dir = dwarf_formstring(dwarf_attr(&die, DW_AT_comp_dir, &attribute));
                const std::string compDir = dir ? dir : "";
                TDwarfUnit unit{FullPath(dwarf_diename(&die), compDir), {}, JoinedAsGiven(dwarf_diename(&die), compDir)};
                Dwarf_Files* files = nullptr;
                size_t count = 0;
                // A unit whose file list cannot be had is still kept, with its source alone.
                if (dwarf_getsrcfiles(&die, &files, &count) == 0)
                    for (size_t i = 1; i < count; ++i)  // entry 0 is no file
                        if (const char* name = dwarf_filesrc(files, i, nullptr, nullptr)) {
                            unit.Files.push_back(FullPath(name, compDir));
                            // Pushed in step with Files, so one index names the same file in both.
                            unit.FilesAsGiven.push_back(JoinedAsGiven(name, compDir));
                        }
                units.push_back(std::move(unit));
            }
            offset = next;
        }
        // The names point into libdw's data, so they had to be copied into strings before this. It
        // leaves the descriptor open, hence the close below.
        dwarf_end(dwarf);
    }
    close(file);
    return units;
}

}  // namespace vorn
