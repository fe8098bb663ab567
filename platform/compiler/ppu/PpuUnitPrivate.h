#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Json.h"
#include "compiler/insight/CodeSymbols.h"

// The compiled-unit reader, shared by its sources: reading the dump's sections and declarations (PpuUnit.cpp), and
// naming what the references point to once the other units are known (PpuUnitNames.cpp).
namespace ormic::ppu {

using namespace insight;

// A reference that Finish replaces: the type's unit (-1 for this one) and number, in a name that no Pascal
// identifier can have. A value that depends on its type ("'x'" or 65 for a Char) carries the raw value after "=".
inline constexpr char TypeMark = '\x01';
// An accessor of a property, by the number of a field ('S') or of a method ('P').
inline constexpr char AccessorMark = '\x02';
inline constexpr int64_t ThisUnit = -1;

struct TMark {
    int64_t Unit = ThisUnit, Id = -1;
    std::string Raw;
};

inline std::optional<TMark> ParseMark(std::string_view text) {
    if (text.empty() || text[0] != TypeMark)
        return std::nullopt;
    TMark mark;
    const char* p = text.data() + 1;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(p, end, mark.Unit);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ':')
        return std::nullopt;
    r = std::from_chars(r.ptr + 1, end, mark.Id);
    if (r.ec != std::errc())
        return std::nullopt;
    if (r.ptr != end && *r.ptr == '=')
        mark.Raw.assign(r.ptr + 1, end);
    return mark;
}

/// What a definition number of the unit being read stands for.
struct TPpuReaderDef {
    /// Empty for a type without a name of its own, which references hold in place.
    std::string Name;
    std::shared_ptr<TCodeType> Type;
    /// A parameter's `array of T` has a type of its own, which stands for the element.
    bool OpenArray = false;
    /// A specialization's arguments, in the generic's order, still as marks: a reference to it names them, as in
    /// `TList<T>` for the ancestor of `TObjectList<T>`.
    std::vector<TTypeRef> Arguments;
};

/// What reading one unit gathers for Finish to link. Between Read and Finish the declarations of `Unit` refer to
/// types, to values that depend on their type and to the accessors of properties by marks (`TMark`, `AccessorMark`),
/// and `Defs`, `Fields` and `Methods` hold what a mark of this unit stands for: each number is entered as the dump
/// defines it, and the tables must live as long as any mark does. Finish replaces the marks, hands `Unit` over, and
/// only then drops the state. `Files` keeps the dump's order: a position's file number n (from 1) is `Files[n - 1]`.
class TPpuReaderState {
public:
    std::string PpuFile;
    std::vector<std::string> SourceFolders;
    std::shared_ptr<TCodeUnit> Unit;
    std::vector<std::string> Files;
    std::unordered_map<int64_t, TPpuReaderDef> Defs;
    /// Fields by symbol number and methods by definition number, for the accessors of properties.
    std::unordered_map<int64_t, std::string> Fields, Methods;
    std::function<const std::unordered_map<int64_t, std::string>&()> ConventionsOf;
    const std::unordered_map<int64_t, std::string>* Conventions = nullptr;

    /// The calling convention that the routine of that definition states; empty for the default.
    std::string ConventionOf(int64_t definition) {
        if (!Conventions && ConventionsOf)
            Conventions = &ConventionsOf();
        if (!Conventions)
            return {};
        const auto found = Conventions->find(definition);
        return found == Conventions->end() ? std::string() : found->second;
    }

    TSourceSpot Spot(const TJsonValue& entry) const {
        const TJsonValue& pos = entry["Pos"];
        const int64_t file = pos["File"].AsInteger(0);
        TSourceSpot spot;
        if (file >= 1 && static_cast<size_t>(file) <= Files.size())
            spot.File = Files[file - 1];
        spot.Line = static_cast<int>(pos["Line"].AsInteger(0));
        spot.Column = static_cast<int>(pos["Col"].AsInteger(0));
        return spot;
    }
};

}  // namespace ormic::ppu
