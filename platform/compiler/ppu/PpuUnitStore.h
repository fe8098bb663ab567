#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/insight/CodeSymbols.h"
#include "compiler/ppu/PpuUnit.h"

namespace ormic::ppu {

/// A unit file as it was when something was read from it: a later read holds only while it is the same.
struct TUnitFileStamp {
    std::string Path;
    int64_t Modified = 0, Size = 0;
    bool operator==(const TUnitFileStamp&) const = default;
};

/// The stamp of the file as it is now; null when there is no such file.
std::optional<TUnitFileStamp> StampOf(const std::string& path);

/// A compiled unit's declarations as the dumper's text gave them, once the references to other units are named: what
/// a later session reads in place of running the dumper and of reading the units that this one refers to.
struct TStoredUnit {
    std::shared_ptr<insight::TCodeUnit> Unit;
    std::shared_ptr<TPpuTypeNames> Names;
    /// The unit files that the names of the references came from; the stored unit holds only while they are the same.
    std::vector<TUnitFileStamp> Depends;
};

/// The stored unit in a compact form of our own: binary, each source file name once, a type or heading that several
/// declarations share written once and shared again when read.
std::string StoreUnit(const insight::TCodeUnit& unit, const TPpuTypeNames& names,
                      const std::vector<TUnitFileStamp>& depends);
/// The unit of such a text, linked; null for a text of another version, or one cut short or damaged.
std::optional<TStoredUnit> LoadUnit(std::string_view text);

/// Writes what was read into the cache folder. Keeping it only saves time later: a folder or disk that refuses it
/// changes nothing now. Another IDE that reads the file meanwhile finds it whole or not at all.
void KeepStored(const std::string& file, const std::string& text);

}  // namespace ormic::ppu
