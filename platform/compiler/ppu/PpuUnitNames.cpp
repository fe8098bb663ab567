/*
 * Turns the model of a unit, as read from its dump, into one that can be shown and searched. While
 * reading, types, values and property accessors were left as marks, short texts that carry a unit
 * number and a definition number. `Finish` runs the passes in a fixed order: the resolver replaces
 * the marks and completes the source paths, the forward mover then opens those sources, and the
 * compactor trims the lists once nothing more is added. The resolver and the compactor walk the
 * same graph of symbols, types, routines and parameters, and each remembers the types it has
 * visited, because several references can share one type.
 */
#include "compiler/ppu/PpuUnit.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "compiler/ppu/PpuUnitPrivate.h"

namespace ormic::ppu {

// --- naming what the references point to ---

namespace {

// Expects a key made by `IdentKey`, not a name as written in the source.
bool IsCharType(std::string_view key) {
    return key == "char" || key == "ansichar" || key == "widechar" || key == "unicodechar";
}

bool IsBooleanType(std::string_view key) {
    return key == "boolean" || key == "bytebool" || key == "wordbool" || key == "longbool" || key == "qwordbool" ||
           key == "boolean8" || key == "boolean16" || key == "boolean32" || key == "boolean64";
}

// Writes a character as a Pascal literal: 65 gives 'A', 10 gives #10, and the quote, 39, is
// doubled inside its quotes.
std::string CharLiteral(int64_t code) {
    if (code == '\'')
        return "''''";
    if (code >= 0x20 && code < 0x7F)
        return "'" + std::string(1, static_cast<char>(code)) + "'";
    // Control characters and whatever lies above printable ASCII are written by number, so 8364
    // gives #8364 and needs no encoding.
    return "#" + std::to_string(code);
}

/// The members of a set bitmap, lowest first: byte i of the hexadecimal text holds elements 8i to 8i+7.
std::vector<int64_t> SetElements(std::string_view hex) {
    // "0500" gives 0 and 2, since byte 0 is 5 (bits 0 and 2); "0001" gives 8, the lowest bit of
    // byte 1.
    std::vector<int64_t> elements;
    // Two digits make a byte; a single digit left over at the end is not read.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned byte = 0;
        // A pair that does not start with a hexadecimal digit voids the whole set, including the
        // elements already found.
        if (std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16).ec != std::errc())
            return {};
        for (int bit = 0; bit < 8; ++bit)
            if (byte & (1u << bit))
                elements.push_back(static_cast<int64_t>(i / 2 * 8 + bit));
    }
    return elements;
}

}  // namespace

/// Names the types that the references of a unit point to, in this unit or in those it refers to, and writes the
/// values and accessors that depend on them.
class TPpuUnitReader::TResolver {
public:
    // Keeps references to all four arguments, so they must outlive the resolver. The two lists get
    // one slot for each referenced unit, which lets a mark's unit number serve as the index.
    TResolver(const TState& state, const TPpuTypeNames& own, const std::vector<std::string>& units,
              const TNamesOf& namesOf)
        : FState(state), FOwn(own), FUnits(units), FNamesOf(namesOf), FForeign(units.size()), FLoaded(units.size()) {}

    // Must be set before `Symbols` runs: it is called without a check, and an empty
    // `std::function` throws.
    std::function<void(TSourceSpot&)> SpotResolver;

    void Symbols(std::vector<TCodeSymbol>& symbols) {
        for (TCodeSymbol& symbol : symbols)
            Symbol(symbol);
    }

private:
    // Null for a number that the unit does not define; callers then leave the reference without a
    // name or the value as its raw text.
    const TDef* Def(int64_t id) const {
        const auto found = FState.Defs.find(id);
        return found == FState.Defs.end() ? nullptr : &found->second;
    }

    void Symbol(TCodeSymbol& s) {
        SpotResolver(s.Declared);
        Ref(s.Type);
        if (TPropertyParts* property = s.PropertyToChange()) {
            for (TCodeParam& index : property->Indexes)
                Param(index);
            // Accessors are stored as numbers because a property may be read before the field or
            // method it names; by now both tables are complete.
            property->Reader = Accessor(property->Reader);
            property->Writer = Accessor(property->Writer);
        }
        if (s.Definition)
            Type(*s.Definition);
        if (s.Routine)
            Routine(*s.Routine);
        s.SetValue(Value(s.Value()));
    }

    // The set of visited types ends the recursion when an unnamed type leads back to itself, and
    // spares a type that is reached both from its symbol and from a reference.
    void Type(TCodeType& type) {
        if (!FVisited.insert(&type).second)
            return;
        Ref(type.Ancestor);
        // Has to come before `Ref(type.HelperFor)`, which replaces the mark that `HelpsClass`
        // needs.
        if (type.Kind == TTypeKind::ClassHelper && !HelpsClass(type.HelperFor))
            type.Kind = TTypeKind::RecordHelper;
        Ref(type.HelperFor);
        Ref(type.Target);
        if (type.Signature)
            Routine(*type.Signature);
        Symbols(type.Members);
        // Comes last, as the description is put together from the ancestor, target, signature and
        // member names resolved above.
        type.Text = Describe(type);
    }

    void Routine(TCodeRoutine& routine) {
        for (TCodeParam& param : routine.OwnParams)
            Param(param);
        Ref(routine.Result);
    }

    void Param(TCodeParam& param) {
        SpotResolver(param.Declared);
        // An open array parameter points to an array definition flagged as such. The parameter
        // takes over the element type and the flag, so that the array type itself does not show.
        if (const std::optional<TMark> mark = ParseMark(param.Type.Name); mark && mark->Unit == ThisUnit)
            if (const TDef* def = Def(mark->Id); def && def->OpenArray) {
                param.OpenArray = true;
                // The copied target may still be a mark or may already be resolved, depending on
                // whether the array type was visited before. The `Ref` below handles both, since
                // it leaves plain names alone.
                param.Type = def->Type->Target;
            }
        Ref(param.Type);
        param.Default = Value(param.Default);
    }

    // Replaces a mark by a name or, for a type without one, by the type itself. A reference that
    // holds no mark is left as it is, so a second call does no harm.
    void Ref(TTypeRef& ref) {
        const std::optional<TMark> mark = ParseMark(ref.Name);
        if (!mark)
            return;
        // Cleared first, so that a reference that cannot be resolved ends up empty instead of
        // showing the raw mark.
        ref.Name = {};
        if (mark->Unit != ThisUnit) {
            ref.Name = ForeignName(*mark);
            return;
        }
        const TDef* def = Def(mark->Id);
        if (!def)
            return;
        if (!def->Name.empty()) {
            ref.Name = def->Name + ArgumentsText(*def);
        } else if (def->Type->Kind != TTypeKind::Unknown) {
            // The type object is shared, not copied: all references to the same unnamed type see
            // one definition. It is resolved at once, because no symbol of its own need lead to
            // it.
            ref.Inline = def->Type;
            Type(*ref.Inline);
        }
    }

    /// "<T>" for a specialization whose arguments have names; empty for any other type, and where an argument has
    /// none, which leaves the generic's name alone.
    std::string ArgumentsText(const TDef& def) {
        // Past the depth limit the generic's name stands alone, which also ends the recursion for
        // a specialization that contains itself.
        if (def.Arguments.empty() || FArgumentDepth > MaxArgumentDepth)
            return {};
        ++FArgumentDepth;
        std::string text;
        for (const TTypeRef& argument : def.Arguments) {
            // Works on a copy, so the definition keeps its mark and can be asked again for the
            // next reference. `Ref` calls back into this method when the argument is a
            // specialization too.
            TTypeRef named = argument;
            Ref(named);
            if (named.Name.empty()) {
                text.clear();
                break;
            }
            // The opening bracket is added with the first argument: Integer and string give
            // "<Integer,string", and the closing one follows at the end.
            text += (text.empty() ? "<" : ",") + named.Name.str();
        }
        --FArgumentDepth;
        return text.empty() ? text : text + ">";
    }

    /// Whether a reference that is still a mark points at a class; a helper of anything else is a record helper.
    bool HelpsClass(const TTypeRef& ref) {
        // A target that cannot be found counts as no class, so its helper becomes a record helper.
        const std::optional<TMark> mark = ParseMark(ref.Name);
        if (!mark)
            return false;
        if (mark->Unit == ThisUnit) {
            const TDef* def = Def(mark->Id);
            return def && def->Type->Kind == TTypeKind::Class;
        }
        const TPpuTypeNames* names = Foreign(mark->Unit);
        return names && names->Classes.contains(mark->Id);
    }

    // Asks for a unit's names at most once, on first use. Null when the number is outside the list
    // or the names are not to be had.
    const TPpuTypeNames* Foreign(int64_t unit) {
        if (unit < 0 || static_cast<size_t>(unit) >= FUnits.size())
            return nullptr;
        // The flag is separate from the pointer so that a null answer is remembered too and not
        // asked for again.
        if (!FLoaded[unit]) {
            FLoaded[unit] = true;
            FForeign[unit] = FNamesOf(FUnits[unit]);
        }
        return FForeign[unit].get();
    }

    /// The name, with its unit in front when this unit or another that it refers to has a type of that name too.
    std::string ForeignName(const TMark& mark) {
        // Empty when the unit or the type number is unknown; the reference then stays without a
        // name.
        const TPpuTypeNames* names = Foreign(mark.Unit);
        if (!names)
            return {};
        const auto found = names->Types.find(mark.Id);
        if (found == names->Types.end())
            return {};
        const std::string key = IdentKey(found->second);
        // If units A and B both have a TPoint, a reference to A's becomes "A.TPoint". The unit's
        // own names are checked first, which can save loading the others.
        bool ambiguous = FOwn.Keys.contains(key);
        for (size_t unit = 0; unit < FUnits.size() && !ambiguous; ++unit)
            if (static_cast<int64_t>(unit) != mark.Unit)
                if (const TPpuTypeNames* other = Foreign(static_cast<int64_t>(unit)))
                    ambiguous = other->Keys.contains(key);
        return ambiguous ? names->Unit + "." + found->second : found->second;
    }

    std::string Accessor(const std::string& text) const {
        // An accessor mark is the mark character, a letter that picks the table ('S' for fields,
        // otherwise methods) and the number. Other text is returned unchanged.
        if (text.size() < 2 || text[0] != AccessorMark)
            return text;
        int64_t id = 0;
        if (std::from_chars(text.data() + 2, text.data() + text.size(), id).ec != std::errc())
            return {};
        const auto& table = text[1] == 'S' ? FState.Fields : FState.Methods;
        const auto found = table.find(id);
        // An unknown number gives an empty accessor, not the mark.
        return found == table.end() ? std::string() : found->second;
    }

    /// A value whose text depends on its type: a character, a Boolean, an enumeration value, a set.
    std::string Value(const std::string& text) {
        const std::optional<TMark> mark = ParseMark(text);
        if (!mark)
            return text;
        // Set only for a type of this unit. For a foreign type just the name is known, so a
        // foreign enumeration's value stays a number.
        const TCodeType* local = nullptr;
        std::string name;
        if (mark->Unit == ThisUnit) {
            if (const TDef* def = Def(mark->Id)) {
                local = def->Type.get();
                name = def->Name;
            }
        } else if (const TPpuTypeNames* names = Foreign(mark->Unit)) {
            if (const auto found = names->Types.find(mark->Id); found != names->Types.end())
                name = found->second;
        }
        // A leading bracket tells a set's bitmap from a number, so it must be dealt with before
        // the number is read.
        if (mark->Raw.starts_with('['))
            return SetText(std::string_view(mark->Raw).substr(1), local);
        const std::string key = IdentKey(name);
        const int64_t number = TJsonValue::Number(mark->Raw).AsInteger(0);
        // Characters and Booleans are told by the type's name, which works alike for types of this
        // unit and of others.
        if (IsCharType(key))
            return CharLiteral(number);
        // Any number but zero is true, so the -1 that a LongBool may hold reads "True".
        if (IsBooleanType(key))
            return number ? "True" : "False";
        if (local && local->Kind == TTypeKind::Enumeration)
            for (const TCodeSymbol& element : local->Members)
                if (element.Value() == mark->Raw)
                    return element.Name;
        return mark->Raw;
    }

    std::string SetText(std::string_view hex, const TCodeType* set) const {
        const TCodeType* elements = nullptr;
        if (set && set->Kind == TTypeKind::Set)
            if (const std::optional<TMark> mark = ParseMark(set->Target.Name); mark && mark->Unit == ThisUnit)
                if (const TDef* def = Def(mark->Id))
                    elements = def->Type.get();
        std::string text;
        // "05" gives "[0, 2]", with an element's name in place of its number where the enumeration
        // is found; no elements give "[]".
        for (const int64_t element : SetElements(hex)) {
            std::string item = std::to_string(element);
            if (elements && elements->Kind == TTypeKind::Enumeration)
                for (const TCodeSymbol& value : elements->Members)
                    if (value.Value() == item)
                        item = value.Name;
            text += (text.empty() ? "" : ", ") + item;
        }
        return "[" + text + "]";
    }

    // Writes a type as a short declaration. The references must be resolved by then, as their
    // names go straight into the text.
    static std::string Describe(const TCodeType& type) {
        switch (type.Kind) {
            case TTypeKind::Class:
            case TTypeKind::Object:
            case TTypeKind::Interface:
            case TTypeKind::ClassHelper:
            case TTypeKind::RecordHelper:
            case TTypeKind::Record: {
                static constexpr std::pair<TTypeKind, const char*> Words[] = {
                    {TTypeKind::Class, "class"},
                    {TTypeKind::Object, "object"},
                    {TTypeKind::Interface, "interface"},
                    {TTypeKind::ClassHelper, "class helper"},
                    {TTypeKind::RecordHelper, "record helper"},
                    {TTypeKind::Record, "record"},
                };
                std::string text;
                for (const auto& [kind, word] : Words)
                    if (kind == type.Kind)
                        text = word;
                // Gives, for example, "class(TObject)" or "record helper for TPoint"; an empty
                // reference adds nothing.
                if (!type.Ancestor.Empty())
                    text += "(" + TypeText(type.Ancestor) + ")";
                return type.HelperFor.Empty() ? text : text + " for " + TypeText(type.HelperFor);
            }
            case TTypeKind::Enumeration: {
                std::string text = "(";
                for (size_t i = 0; i < type.Members.size(); ++i) {
                    // After eight names the rest is cut to "...", which keeps the text of a long
                    // enumeration short.
                    if (i == 8) {
                        text += ", ...";
                        break;
                    }
                    text += (i ? ", " : "") + type.Members[i].Name;
                }
                return text + ")";
            }
            case TTypeKind::Array:
                return "array" + (type.Ranges.empty() ? std::string() : "[" + type.Ranges[0] + "]") + " of " +
                       TypeText(type.Target);
            case TTypeKind::Set: return "set of " + TypeText(type.Target);
            // A pointer with no target is the untyped `Pointer`.
            case TTypeKind::Pointer: return type.Target.Empty() ? "Pointer" : "^" + TypeText(type.Target);
            case TTypeKind::ClassRef: return "class of " + TypeText(type.Target);
            case TTypeKind::Alias: return TypeText(type.Target);
            case TTypeKind::Ordinal: return type.Low + ".." + type.High;
            case TTypeKind::Procedural: {
                if (!type.Signature)
                    return "procedure";
                const bool function = type.Signature->Kind == TRoutineKind::Function;
                return std::string(function ? "function" : "procedure") + SignatureText(*type.Signature) +
                       (type.OfObject ? " of object" : "");
            }
            default: return {};
        }
    }

    const TState& FState;
    const TPpuTypeNames& FOwn;
    const std::vector<std::string>& FUnits;
    const TNamesOf& FNamesOf;
    std::vector<std::shared_ptr<const TPpuTypeNames>> FForeign;
    std::vector<bool> FLoaded;
    // Keyed by address, which holds as long as the types stay alive and in place during the pass.
    std::unordered_set<const TCodeType*> FVisited;
    /// A specialization's argument may be a specialization in turn ("TList<TPair<K,V>>"); deeper than this is none
    /// that a unit writes.
    static constexpr int MaxArgumentDepth = 16;
    int FArgumentDepth = 0;
};

namespace {

/// How a line declares a structured type of that name: not at all, ahead of its body ("TList = class;"), or with
/// it ("TList = class(TObject)"). The column is where the name stands.
enum class TDeclaration { None, Forward, Body };

// Expects the name to be the first thing on the line. "  TList = class(TObject)" gives `Body` and
// column 3. The column is set as soon as the name matches, so it means something only with
// `Forward` or `Body`.
TDeclaration DeclarationIn(std::string_view line, std::string_view name, int& column) {
    size_t at = line.find_first_not_of(" \t");
    if (at == line.npos || line.size() - at < name.size() || !SameText(line.substr(at, name.size()), name))
        return TDeclaration::None;
    column = static_cast<int>(at) + 1;
    at += name.size();
    const auto skipBlanks = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
    };
    const auto word = [&] {
        skipBlanks();
        const size_t begin = at;
        while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_'))
            ++at;
        return line.substr(begin, at - begin);
    };
    skipBlanks();
    if (at >= line.size() || line[at] != '=')
        return TDeclaration::None;
    ++at;
    std::string_view kind = word();
    if (SameText(kind, "packed"))
        kind = word();
    if (!SameText(kind, "class") && !SameText(kind, "object") && !SameText(kind, "interface") &&
        !SameText(kind, "dispinterface"))
        return TDeclaration::None;
    skipBlanks();
    // The semicolon must follow the keyword directly; "class(TObject);" is a body, although it
    // ends on the same line.
    if (at < line.size() && line[at] == ';')
        return TDeclaration::Forward;
    const size_t next = at;
    if (SameText(word(), "of"))  // a class reference
        return TDeclaration::None;
    at = next;
    return TDeclaration::Body;
}

/// Moves the declarations of classes and interfaces that the unit declares ahead ("TList = class;") to their
/// bodies, which go to declaration should show. Of several bodies (one for each branch of a condition), the one that
/// holds the members is taken.
class TForwardMover {
public:
    void Symbols(std::vector<TCodeSymbol>& symbols) {
        for (TCodeSymbol& symbol : symbols)
            if (symbol.Kind == TSymbolKind::Type && symbol.Definition && symbol.Definition->IsStructured() &&
                symbol.Declared.Known() && IsAbsolutePath(symbol.Declared.File.str()))
                Move(symbol);
    }

private:
    void Move(TCodeSymbol& symbol) {
        const TStrings& lines = Lines(symbol.Declared.File);
        const size_t forward = static_cast<size_t>(symbol.Declared.Line);
        int column = 0;
        // Lines count from 1, the list from 0. A declaration that is no forward one, or that lies
        // beyond the end of the text, keeps its place.
        if (forward > lines.size() || DeclarationIn(lines[forward - 1], symbol.Name, column) != TDeclaration::Forward)
            return;
        // The body must begin no later than the first member below the forward declaration.
        // Members in other files say nothing about this one and are left out.
        size_t limit = lines.size();
        for (const TCodeSymbol& member : symbol.Definition->Members)
            if (member.Declared.File == symbol.Declared.File && member.Declared.Line > symbol.Declared.Line)
                limit = std::min(limit, static_cast<size_t>(member.Declared.Line));
        // Each match overwrites the one before, so the last body above the members wins. With
        // bodies at 40 and 80, a first member at 82 selects 80, while one at 42 selects 40.
        for (size_t line = forward + 1; line <= limit; ++line)
            if (DeclarationIn(lines[line - 1], symbol.Name, column) == TDeclaration::Body) {
                symbol.Declared.Line = static_cast<int>(line);
                symbol.Declared.Column = column;
                if (limit == lines.size())
                    break;  // without members to tell, the first body
            }
    }

    // Reads each file once for all its symbols. A file that cannot be read stays as an empty list,
    // which makes `Move` return early, and is not tried again.
    const TStrings& Lines(const std::string& file) {
        auto [found, added] = FFiles.try_emplace(file);
        if (added) {
            try {
                found->second = SplitLines(ReadFile(file));
            } catch (const Exception&) {
                // Unreadable: the declarations keep the places that the unit gives.
            }
        }
        return found->second;
    }

    std::unordered_map<std::string, TStrings> FFiles;
};

/// Hands back what the containers hold beyond their contents: all compiled units stay in memory together, and the
/// lists grown one entry at a time would otherwise keep up to half as much again.
class TCompactor {
public:
    void Scope(TCodeScope& scope) {
        Shrink(scope.Uses);
        Symbols(scope.Symbols);
    }

private:
    template <typename T>
    static void Shrink(std::vector<T>& items) {
        // Moves the items to a new block of about the right size and frees the old one. This
        // changes their addresses, so pointers to items must not be taken before this pass.
        if (items.capacity() > items.size())
            std::vector<T>(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())).swap(items);
    }
    static void Shrink(std::string& text) { text.shrink_to_fit(); }

    void Symbols(std::vector<TCodeSymbol>& symbols) {
        Shrink(symbols);
        for (TCodeSymbol& symbol : symbols) {
            Ref(symbol.Type);
            if (TPropertyParts* property = symbol.PropertyToChange())
                Params(property->Indexes);
            if (symbol.Definition)
                Type(*symbol.Definition);
            if (symbol.Routine)
                Routine(*symbol.Routine);
        }
    }

    void Params(std::vector<TCodeParam>& params) {
        Shrink(params);
        for (TCodeParam& param : params) {
            Ref(param.Type);
        }
    }

    void Routine(TCodeRoutine& routine) {
        // Null when the routine holds no parameter list of its own, and then there is nothing to
        // trim.
        if (std::vector<TCodeParam>* params = routine.OwnParams.Get())
            Params(*params);
        Ref(routine.Result);
    }

    void Ref(TTypeRef& ref) {
        // A named reference holds just text; only an inline type has lists to trim.
        if (ref.Inline)
            Type(*ref.Inline);
    }

    void Type(TCodeType& type) {
        if (!FVisited.insert(&type).second)
            return;
        Shrink(type.Text);
        Shrink(type.GenericParams);
        Shrink(type.Ranges);
        Ref(type.Ancestor);
        Ref(type.HelperFor);
        Ref(type.Target);
        if (type.Signature)
            Routine(*type.Signature);
        Symbols(type.Members);
    }

    std::unordered_set<const TCodeType*> FVisited;
};

}  // namespace

std::shared_ptr<TCodeUnit> TPpuUnitReader::Finish(const TNamesOf& namesOf) {
    // Takes the unit out of the reading state, so `Finish` is meant to be called once, after
    // `Read`.
    const std::shared_ptr<TCodeUnit> unit = std::move(F->Unit);
    if (!unit)
        return nullptr;
    // The dump names each source without its folder.
    std::vector<std::string> folders{ExtractFileDir(F->PpuFile)};
    folders.insert(folders.end(), F->SourceFolders.begin(), F->SourceFolders.end());
    std::unordered_map<std::string, std::string> sources;
    // Finds the full path of a source: the unit's own folder, then the source folders in their
    // order, then the finder. The first hit wins.
    auto sourcePath = [&](const std::string& name) -> const std::string& {
        // The name is entered as its own answer, so one that is not found stays bare and is not
        // searched for again. References into the map stay valid while it grows.
        auto [found, added] = sources.try_emplace(name, name);
        if (!added || name.empty())
            return found->second;
        for (const std::string& folder : folders)
            if (std::string path = JoinPath(folder, name); FileExists(path)) {
                found->second = std::move(path);
                return found->second;
            }
        if (FFindSource)
            if (std::string path = FFindSource(name); !path.empty())
                found->second = std::move(path);
        return found->second;
    };
    TResolver resolver(*F, *FNames, FReferencedUnits, namesOf);
    resolver.SpotResolver = [&](TSourceSpot& spot) { spot.File = sourcePath(spot.File); };
    // Must come before the forward mover, which needs absolute paths to open the sources.
    resolver.Symbols(unit->Interface.Symbols);
    TForwardMover().Symbols(unit->Interface.Symbols);

    unit->Kind = TUnitKind::Unit;
    // The first file that the dump names is the unit's own source; without any, the compiled file
    // stands in.
    unit->FileName = F->Files.empty() ? F->PpuFile : sourcePath(F->Files[0]);
    unit->Declared.File = unit->FileName;
    unit->Symbol.Kind = TSymbolKind::Unit;
    unit->Symbol.Name = unit->Name;
    unit->Symbol.Declared = unit->Declared;
    // Runs after the last change to the lists and before `Link`, as it moves the symbols in
    // memory.
    TCompactor().Scope(unit->Interface);
    unit->Link();
    // Frees the definitions and tables that only resolving needed. `FNames` is held outside this
    // state, so other units can still ask for this unit's type names.
    F = std::make_unique<TState>();
    return unit;
}

}  // namespace ormic::ppu
