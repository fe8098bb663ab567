/*
 * Holds the shared name pools, the name indexes, the linking of a filled unit and the one-line
 * texts for hints. Names are pooled for the life of the process, behind locks that small
 * per-thread caches mostly avoid. Link walks a unit's symbols, types and routines, sets their back
 * pointers and builds the indexes; FindMembers, FindAll and Find find nothing before that. Lookups
 * go by a hash of the lower-case name and then compare the names themselves. The text functions
 * call one another, from DeclarationText through SignatureText to TypeText.
 */
#include "compiler/insight/CodeSymbols.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace ormic::insight {

namespace {

// Transparent, so that the pool can be searched by a view without building a string first. The
// standard makes a string and a view of the same characters hash alike, which this relies on.
struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

/// The pool's only copy of `name`, never freed, so that a name stays valid for whatever holds it.
const std::string* Pooled(std::string_view name) {
    // Left undestroyed on purpose of lifetime: names stay readable even while other statics are
    // torn down. The set keeps each string in a node of its own, so growing it moves none of them
    // and their addresses hold.
    static auto& pool = *new std::unordered_set<std::string, TNameHash, std::equal_to<>>;
    static std::mutex lock;
    std::lock_guard guard(lock);
    auto found = pool.find(name);
    if (found == pool.end())
        found = pool.emplace(name).first;
    return &*found;
}

}  // namespace

namespace {

/// The pool's names of files by number from 1, in blocks that never move, so that a name is read by its number
/// without a lock: a number is handed out only once its name is in place, under the lock of the pool.
class TFileNumbers {
public:
    // Gives a known name its old number and a new one the next number, counting from 1 because 0
    // means no file. Throws when the blocks are used up.
    uint32_t NumberOf(std::string_view name) {
        std::lock_guard guard(FLock);
        auto found = FNumbers.find(name);
        if (found != FNumbers.end())
            return found->second;
        const auto number = uint32_t(FNumbers.size() + 1);
        // Number 1 is slot 1 of block 0, and number 4096 is slot 0 of block 1. Slot 0 of block 0
        // stays null, and the highest number is 4096 * 4096 - 1 = 16777215.
        const size_t block = number / BlockSize;
        if (block >= Blocks)
            throw std::length_error("Too many files for code insight");
        // Only holders of the lock store blocks, so a relaxed load is enough here. The release
        // store pairs with the acquire in NameOf, which reads without the lock and must see the
        // block's contents.
        if (!FBlocks[block].load(std::memory_order_relaxed))
            FBlocks[block].store(new const std::string*[BlockSize](), std::memory_order_release);
        // Takes the pool's lock while holding this one. Pooled never asks for a file number, so
        // the two locks are always taken in this order.
        const std::string* pooled = Pooled(name);
        FBlocks[block].load(std::memory_order_relaxed)[number % BlockSize] = pooled;
        // The key is a view of the pooled string, not of the caller's, which may be gone by the
        // next lookup.
        FNumbers.emplace(*pooled, number);
        return number;
    }
    // Takes only a number that NumberOf returned; 0 would lead to a null pointer, so callers test
    // for it first.
    const std::string& NameOf(uint32_t number) const {
        return *FBlocks[number / BlockSize].load(std::memory_order_acquire)[number % BlockSize];
    }

private:
    static constexpr size_t BlockSize = 4096, Blocks = 4096;
    std::mutex FLock;
    std::unordered_map<std::string_view, uint32_t> FNumbers;
    std::atomic<const std::string**> FBlocks[Blocks] = {};
};

TFileNumbers& FileNumbers() {
    static auto& numbers = *new TFileNumbers;
    return numbers;
}

}  // namespace

TSpotFile::TSpotFile(std::string_view name) {
    if (name.empty())
        return;
    // Spots are made a unit at a time, so the last name made is nearly always the next one asked for: it is found
    // without the pool's lock. The files that code insight reads are few beside their spots.
    thread_local uint32_t last = 0;
    // Zero is tested first, since it has no name to compare with.
    if (!last || FileNumbers().NameOf(last) != name)
        last = FileNumbers().NumberOf(name);
    FNumber = last;
}

TPooledName::TPooledName(std::string_view name) {
    if (name.empty())
        return;
    // A unit's headings name few types, mostly one after another alike: the last few names made are found without
    // the pool's lock.
    thread_local const std::string* recent[4] = {};
    thread_local size_t next = 0;
    for (const std::string* known : recent)
        if (known && *known == name) {
            FName = known;
            return;
        }
    FName = Pooled(name);
    // The slots are refilled in turn: a fifth different name takes the place of the first.
    recent[next++ % std::size(recent)] = FName;
}

const std::string& TPooledName::str() const {
    static const std::string none;
    return FName ? *FName : none;
}

// Keeps the low 32 bits only, so different names may share a hash.
uint32_t TNameIndex::Hash(std::string_view key) { return uint32_t(std::hash<std::string_view>{}(key)); }

void TNameIndex::emplace(std::string_view key, size_t place) {
    const std::pair entry{Hash(key), uint32_t(place)};
    // Inserting after equal entries keeps the order that Candidates searches by. Each insertion
    // may shift the entries behind it, so a whole list is better given to Assign, which sorts
    // once.
    FEntries.insert(std::upper_bound(FEntries.begin(), FEntries.end(), entry), entry);
}

void TNameIndex::Assign(size_t count, const std::function<std::string_view(size_t place)>& nameAt) {
    FEntries.clear();
    FEntries.reserve(count);
    for (size_t i = 0; i < count; ++i) FEntries.emplace_back(Hash(IdentKey(nameAt(i))), uint32_t(i));
    // Pairs sort by hash and then by place, which is what puts overloads of one name in
    // declaration order.
    std::sort(FEntries.begin(), FEntries.end());
    FEntries.shrink_to_fit();
}

std::vector<size_t> TNameIndex::Candidates(std::string_view key) const {
    const uint32_t hash = Hash(key);
    // Place 0 is the smallest, so this finds the first entry of the hash, whatever its place.
    auto from = std::lower_bound(FEntries.begin(), FEntries.end(), std::pair{hash, uint32_t(0)});
    std::vector<size_t> places;
    for (; from != FEntries.end() && from->first == hash; ++from) places.push_back(from->second);
    return places;
}

const std::string& TSparseText::str() const {
    static const std::string none;
    return FText ? *FText : none;
}

const std::string& TSpotFile::str() const {
    static const std::string none;
    return FNumber ? FileNumbers().NameOf(FNumber) : none;
}

namespace {

// Independent of the locale, and leaves bytes outside A to Z alone, so UTF-8 sequences are not
// altered.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

void LinkSymbols(std::vector<TCodeSymbol>& symbols, TNameIndex& index, const TCodeType* owner, const TCodeUnit* unit);

void LinkType(TCodeType& type, const TCodeSymbol* symbol, const TCodeUnit* unit);

// Follows only a type written in place, which no symbol names, hence the null. A reference by name
// is left to be resolved later.
void LinkRef(TTypeRef& ref, const TCodeUnit* unit) {
    if (ref.Inline) LinkType(*ref.Inline, nullptr, unit);
}

void LinkRoutine(TCodeRoutine& routine, const TCodeUnit* unit) {
    for (auto& p : routine.OwnParams)
        LinkRef(p.Type, unit);
    LinkRef(routine.Result, unit);
    if (routine.Locals) LinkSymbols(routine.Locals->Symbols, routine.Locals->Index, nullptr, unit);
}

// Recurses through everything that the type owns. The members are given this type's address as
// their owner, so it must not move afterwards.
void LinkType(TCodeType& type, const TCodeSymbol* symbol, const TCodeUnit* unit) {
    type.Symbol = symbol;
    LinkRef(type.Ancestor, unit);
    LinkRef(type.HelperFor, unit);
    LinkRef(type.Target, unit);
    if (type.Signature) LinkRoutine(*type.Signature, unit);
    LinkSymbols(type.Members, type.MemberIndex, &type, unit);
}

void LinkSymbols(std::vector<TCodeSymbol>& symbols, TNameIndex& index, const TCodeType* owner, const TCodeUnit* unit) {
    // Straight from the symbols, rather than from a list of their names that a large unit would hold at its peak.
    index.Assign(symbols.size(), [&](size_t place) { return symbols[place].Name.view(); });
    for (auto& s : symbols) {
        s.Owner = owner;
        s.Unit = unit;
        LinkRef(s.Type, unit);
        if (TPropertyParts* property = s.PropertyToChange())
            for (auto& p : property->Indexes) LinkRef(p.Type, unit);
        // A forward declaration may share its definition with the full one, which comes later and so wins.
        if (s.Definition) LinkType(*s.Definition, &s, unit);
        if (s.Routine) LinkRoutine(*s.Routine, unit);
    }
}

// The index may offer names that merely share a hash, so each is compared again. The bound on the
// place guards against an index that is longer than the list.
std::vector<const TCodeSymbol*> Collect(const TNameIndex& index, const std::vector<TCodeSymbol>& symbols,
                                        std::string_view name) {
    std::vector<const TCodeSymbol*> found;
    for (size_t i : index.Candidates(IdentKey(name)))
        if (i < symbols.size() && SameIdent(symbols[i].Name, name)) found.push_back(&symbols[i]);
    return found;
}

// Each word ends in a space, so that it can be put straight before a name; a value parameter gets
// nothing.
const char* ModeText(TParamMode mode) {
    switch (mode) {
        case TParamMode::Const: return "const ";
        case TParamMode::Var: return "var ";
        case TParamMode::Out: return "out ";
        case TParamMode::ConstRef: return "constref ";
        case TParamMode::Value: break;
    }
    return "";
}

const char* RoutineWord(TRoutineKind kind) {
    switch (kind) {
        case TRoutineKind::Function: return "function";
        case TRoutineKind::Constructor: return "constructor";
        case TRoutineKind::Destructor: return "destructor";
        case TRoutineKind::Operator: return "operator";
        case TRoutineKind::Procedure: break;
    }
    return "procedure";
}

}  // namespace

bool SameIdent(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string IdentKey(std::string_view name) {
    std::string key(name);
    for (auto& c : key) c = LowerAscii(c);
    return key;
}

std::vector<const TCodeSymbol*> TCodeType::FindMembers(std::string_view name) const {
    return Collect(MemberIndex, Members, name);
}

std::vector<const TCodeSymbol*> TCodeScope::FindAll(std::string_view name) const { return Collect(Index, Symbols, name); }

const TCodeSymbol* TCodeScope::Find(std::string_view name) const {
    auto all = FindAll(name);
    // The places come in ascending order, so the last one is the latest declaration.
    return all.empty() ? nullptr : all.back();
}

// Fills in the unit's own symbol where it is still blank, then links both sections. Symbols keep
// this unit's address, so the unit must already be where it will stay.
void TCodeUnit::Link() {
    Symbol.Kind = TSymbolKind::Unit;
    if (Symbol.Name.empty()) Symbol.Name = Name;
    if (!Symbol.Declared.Known()) Symbol.Declared = Declared;
    if (Symbol.Comment().empty()) Symbol.SetComment(Comment);
    Symbol.Unit = this;
    LinkSymbols(Interface.Symbols, Interface.Index, nullptr, this);
    LinkSymbols(Implementation.Symbols, Implementation.Index, nullptr, this);
}

// Prefers the name, then the text as written, and builds a text from the kind only when both are
// missing. A set without text whose target is named TColor becomes "set of TColor"; kinds without
// a case give an empty text.
std::string TypeText(const TTypeRef& ref) {
    if (!ref.Name.empty()) return ref.Name;
    if (!ref.Inline) return {};
    if (!ref.Inline->Text.empty()) return ref.Inline->Text;
    const auto& t = *ref.Inline;
    switch (t.Kind) {
        case TTypeKind::Array: return (t.Ranges.empty() ? "array of " : "array[...] of ") + TypeText(t.Target);
        case TTypeKind::Set: return "set of " + TypeText(t.Target);
        case TTypeKind::Pointer: return "^" + TypeText(t.Target);
        case TTypeKind::ClassRef: return "class of " + TypeText(t.Target);
        case TTypeKind::Record: return "record";
        case TTypeKind::Procedural:
            return t.Signature ? std::string(RoutineWord(t.Signature->Kind)) + SignatureText(*t.Signature)
                               : std::string("procedure");
        default: return {};
    }
}

std::vector<TCodeParam> ParamsOf(const TCodeRoutine& routine, const TCodeUnit* unit) {
    // Without a unit or its reader, the result is what the routine itself holds, which is empty
    // for parameters left in the text.
    if (routine.ParamsInText && unit && unit->Headings) return unit->Headings->Params(routine);
    return routine.OwnParams;
}

std::string SignatureText(const TCodeRoutine& routine, const TCodeUnit* unit) {
    std::string text;
    const std::vector<TCodeParam> params = ParamsOf(routine, unit);
    if (!params.empty()) {
        text += '(';
        // Parameters of one mode and type are written as one group, as they were most likely declared.
        auto sameGroup = [&](const TCodeParam& a, const TCodeParam& b) {
            // A default value keeps a parameter on its own, and so does a missing type or one
            // written in place, since only type names are compared.
            return a.Mode == b.Mode && a.OpenArray == b.OpenArray && a.Default.empty() && b.Default.empty() &&
                   !a.Type.Empty() && !a.Type.Name.empty() && SameIdent(a.Type.Name, b.Type.Name);
        };
        for (size_t i = 0; i < params.size(); ++i) {
            const auto& p = params[i];
            // A, B of type Integer and a const C of type string give "(A, B: Integer; const C:
            // string)": a comma inside a group, a semicolon between groups, the mode once at the
            // front.
            if (i) text += i && sameGroup(params[i - 1], p) ? ", " : "; ";
            if (!i || !sameGroup(params[i - 1], p)) text += ModeText(p.Mode);
            text += p.Name;
            // The type is left to the last parameter of the group.
            if (i + 1 < params.size() && sameGroup(p, params[i + 1])) continue;
            if (!p.Type.Empty()) {
                text += ": ";
                if (p.OpenArray) text += "array of ";
                text += TypeText(p.Type);
            }
            if (!p.Default.empty()) text += " = " + p.Default;
        }
        text += ')';
    }
    if (!routine.Result.Empty()) text += ": " + TypeText(routine.Result);
    return text;
}

std::string DeclarationText(const TCodeSymbol& s) {
    std::string prefix = s.ClassMember ? "class " : "";
    // Shared by variables, fields and parameters: a class variable Count gives "class var Count:
    // Integer", and an empty type drops the colon.
    auto typed = [&](const char* word) {
        std::string text = prefix + word + s.Name;
        if (!s.Type.Empty()) text += ": " + TypeText(s.Type);
        return text;
    };
    switch (s.Kind) {
        case TSymbolKind::Unit: return "unit " + s.Name;
        case TSymbolKind::Constant: {
            std::string text = (s.ResourceString ? "resourcestring " : "const ") + s.Name;
            if (!s.Type.Empty()) text += ": " + TypeText(s.Type);
            if (!s.Value().empty()) text += " = " + s.Value();
            return text;
        }
        case TSymbolKind::Type: {
            std::string text = "type " + s.Name;
            // Parameters K and V of TPair give "type TPair<K, V>".
            if (s.Definition && !s.Definition->GenericParams.empty()) {
                text += '<';
                for (size_t i = 0; i < s.Definition->GenericParams.size(); ++i)
                    text += (i ? ", " : "") + s.Definition->GenericParams[i];
                text += '>';
            }
            if (s.Definition && !s.Definition->Text.empty()) text += " = " + s.Definition->Text;
            return text;
        }
        case TSymbolKind::Variable: return typed("var ");
        case TSymbolKind::Field: return typed("var ");
        case TSymbolKind::Parameter: return std::string(ModeText(s.Mode)) + typed("");
        // The type's name is known only after Link, and only for an enumeration that a symbol
        // names; otherwise the value stands alone.
        case TSymbolKind::EnumValue: return s.Owner && s.Owner->Symbol ? s.Name + ": " + s.Owner->Symbol->Name : s.Name.str();
        case TSymbolKind::Label: return "label " + s.Name;
        case TSymbolKind::Property: {
            std::string text = prefix + "property " + s.Name;
            const TPropertyParts& property = s.Property();
            if (!property.Indexes.empty()) {
                text += '[';
                // Unlike a routine's parameters, indexes are not grouped: each one repeats its
                // mode and type, as in "property Cells[X: Integer; Y: Integer]: string read
                // GetCell".
                for (size_t i = 0; i < property.Indexes.size(); ++i) {
                    if (i) text += "; ";
                    const TCodeParam& index = property.Indexes[i];
                    text += ModeText(index.Mode) + index.Name + ": " + TypeText(index.Type);
                }
                text += ']';
            }
            if (!s.Type.Empty()) text += ": " + TypeText(s.Type);
            if (!property.Reader.empty()) text += " read " + property.Reader;
            if (!property.Writer.empty()) text += " write " + property.Writer;
            return text;
        }
        case TSymbolKind::Routine: {
            if (!s.Routine) return "procedure " + s.Name;
            // Passing the unit lets parameters that were left in its text be shown too; before
            // Link it is null.
            std::string text = prefix + RoutineWord(s.Routine->Kind) + " " + s.Name + SignatureText(*s.Routine, s.Unit);
            return text;
        }
    }
    // Reached only by a kind outside the enumeration, as each case above returns.
    return s.Name;
}

}  // namespace ormic::insight
