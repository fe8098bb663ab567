#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Json.h"
#include "compiler/insight/CodeSymbols.h"

namespace ormic::ppu {

/// The names that a compiled unit gives its own types, by the numbers under which other units refer to them. A
/// nested type is named with its enclosing types ("TOuter.TInner").
struct TPpuTypeNames {
    std::string Unit;
    std::unordered_map<int64_t, std::string> Types;
    /// The `IdentKey`s of the type names, to tell when a reference needs its unit's name to be unambiguous.
    std::unordered_set<std::string> Keys;
    /// The numbers of the types that are classes, to tell a helper for one from a helper for any other type.
    std::unordered_set<int64_t> Classes;
};

/// The calling conventions that a unit's routines and procedural types state, by definition number; the default
/// one is left out. The dumper's JSON form names none: they are taken from its text form, which streams through
/// `Feed` as it comes and is held nowhere whole.
class TCallingConventions {
public:
    void Feed(std::string_view text);
    /// Valid once the whole text has been fed.
    const std::unordered_map<int64_t, std::string>& Found() const { return FFound; }

private:
    void Line(std::string_view line);
    std::string FPartial;
    int64_t FDefinition = -1;
    std::unordered_map<int64_t, std::string> FFound;
};

struct TPpuReaderDef;
class TPpuReaderState;

/// Fills the model of one unit from what the unit dumper writes of it, in two steps: `Read` takes the text as it
/// streams by, one declaration at a time, so that a huge unit is never held whole; `Finish` names the types that
/// other units declare, once their names are known. Text that breaks off keeps what stands above the break and
/// says why in `TCodeUnit::Error`.
class TPpuUnitReader {
public:
    /// `sourceFolders`: where to look for the sources that the unit was compiled from, after its own folder.
    TPpuUnitReader(std::string ppuFile, std::vector<std::string> sourceFolders);
    ~TPpuUnitReader();

    /// Throws nothing: a fault in the text ends the reading and is kept.
    void Read(TJsonReader& reader);
    /// Valid after Read.
    std::shared_ptr<const TPpuTypeNames> Names() const { return FNames; }
    /// The units that the types refer to, by name, as the dump numbers them.
    const std::vector<std::string>& ReferencedUnits() const { return FReferencedUnits; }

    /// Where a source that is neither beside the unit nor on the search path lies, by its name; empty when unknown.
    using TFindSource = std::function<std::string(const std::string& fileName)>;
    void SetSourceFinder(TFindSource find) { FFindSource = std::move(find); }
    /// Asked when the first routine is read: the unit's calling conventions, by definition number.
    using TConventionsOf = std::function<const std::unordered_map<int64_t, std::string>&()>;
    void SetCallingConventions(TConventionsOf conventions);
    /// Told the source files that the dump names, the unit's own first and then those that it includes, as soon as
    /// they are read: the declarations are read only where it answers true, else the reading ends there and the unit
    /// declares nothing. A dump that names no files is read whole.
    using TFilesRead = std::function<bool(const std::vector<std::string>& files)>;
    void SetFilesRead(TFilesRead filesRead) { FFilesRead = std::move(filesRead); }

    using TNamesOf = std::function<std::shared_ptr<const TPpuTypeNames>(const std::string& unitName)>;
    /// The linked unit; null when the text held no unit at all.
    std::shared_ptr<insight::TCodeUnit> Finish(const TNamesOf& namesOf);

private:
    using TDef = TPpuReaderDef;
    using TState = TPpuReaderState;
    class TDeclarations;
    class TResolver;

    std::unique_ptr<TState> F;
    std::shared_ptr<TPpuTypeNames> FNames;
    std::vector<std::string> FReferencedUnits;
    TFindSource FFindSource;
    TFilesRead FFilesRead;
};

}  // namespace ormic::ppu
