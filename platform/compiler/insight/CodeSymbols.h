#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ormic::insight {

/// The declarations of Pascal units, as code insight needs them: what a name is, where it was declared, what its type
/// holds. Plain data, filled either from a unit's source text or from a compiled unit, then read by the resolver.
///
/// Invariants:
/// - Names are kept as declared; every lookup compares them as Pascal does, without regard to ASCII case
///   (`SameIdent`, `IdentKey`).
/// - A type is referred to by the text that names it (`TTypeRef::Name`, as written, dots included) and resolved late,
///   in the scope of the reference, since it may live in another unit. A type written in place (`array of T`, a
///   record inside a variable, a procedural type of a parameter) is owned by the reference (`TTypeRef::Inline`).
/// - Once filled, a unit is `Link`ed and then never changed: back pointers (`Owner`, `Unit`) and the name indexes
///   point into its vectors. Share it as `std::shared_ptr<const TCodeUnit>`; a symbol's address stays valid for as
///   long as its unit is held.
/// - Lines and columns are 1-based, columns count bytes; 0 is "unknown" (a compiled unit may not know its columns).
/// - Members and symbols keep their order of declaration, so "scope order" is the order of these vectors.
/// - Several routines of one name in one scope form an overload set: `TCodeScope::FindAll` gives them in order.
/// - Nothing here throws on bad data: an empty name, an unresolved type or a missing unit is a partial answer.

/// Pascal's comparison of identifiers: ASCII letters without regard to case, any other byte as it stands.
bool SameIdent(std::string_view a, std::string_view b);
/// The identifier in ASCII lower case, to key maps with.
std::string IdentKey(std::string_view name);

/// The name of the file that a spot lies in, in four bytes. Every name is kept once for the life of the process, in one
/// pool that all threads share, and numbered: the thousands of spots of a unit hold its name's number, and two spots
/// of one file compare by it.
class TSpotFile {
public:
    TSpotFile() = default;
    TSpotFile(std::string_view name);
    TSpotFile(const std::string& name) : TSpotFile(std::string_view(name)) {}
    TSpotFile(const char* name) : TSpotFile(std::string_view(name)) {}

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !FNumber; }
    size_t size() const { return str().size(); }

    friend bool operator==(const TSpotFile& a, const TSpotFile& b) { return a.FNumber == b.FNumber; }
    friend std::string operator+(std::string a, const TSpotFile& b) { return a.append(b.str()); }
    friend std::string operator+(const TSpotFile& a, std::string_view b) { return std::string(a.str()).append(b); }
    friend std::ostream& operator<<(std::ostream& out, const TSpotFile& file) { return out << file.str(); }

private:
    /// 0 for no file; else the number of the pool's only copy of the name.
    uint32_t FNumber = 0;
};
static_assert(sizeof(TSpotFile) == 4);

/// A name that many declarations write alike, such as a type's at a use ("Integer", "string") or a parameter's, the
/// size of a pointer. Each name is kept once for the life of the process, in one pool that all threads share: a unit
/// of a million lines names a handful of types in its headings, and each name of the pool is short.
class TPooledName {
public:
    TPooledName() = default;
    TPooledName(std::string_view name);
    TPooledName(const std::string& name) : TPooledName(std::string_view(name)) {}
    TPooledName(const char* name) : TPooledName(std::string_view(name)) {}

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !FName; }
    size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    char operator[](size_t at) const { return str()[at]; }
    size_t find(std::string_view what, size_t from = 0) const { return str().find(what, from); }
    size_t find(char what, size_t from = 0) const { return str().find(what, from); }
    size_t rfind(char what, size_t from = std::string::npos) const { return str().rfind(what, from); }
    size_t find_first_of(std::string_view what, size_t from = 0) const { return str().find_first_of(what, from); }
    std::string substr(size_t from, size_t count = std::string::npos) const { return str().substr(from, count); }
    bool starts_with(std::string_view start) const { return str().starts_with(start); }
    bool ends_with(std::string_view end) const { return str().ends_with(end); }

    friend bool operator==(const TPooledName& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const TPooledName& a, const char* b) { return a.str() == b; }
    friend std::string operator+(std::string a, const TPooledName& b) { return a.append(b.str()); }
    friend std::string operator+(const char* a, const TPooledName& b) { return std::string(a).append(b.str()); }
    friend std::string operator+(const TPooledName& a, std::string_view b) { return std::string(a.str()).append(b); }
    friend std::string operator+(const TPooledName& a, const char* b) { return std::string(a.str()).append(b); }
    friend std::ostream& operator<<(std::ostream& out, const TPooledName& name) { return out << name.str(); }

private:
    /// Null for the empty name; else the pool's only copy of the name.
    const std::string* FName = nullptr;
};

/// A declared name, in sixteen bytes: a name of up to fifteen bytes is held in place, a longer one in a block of its
/// own. A unit of a million lines declares some hundred thousand names, nearly all short. It reads as the text that it
/// holds, which always ends in a null byte.
class TSymbolName {
public:
    TSymbolName() { Clear(); }
    TSymbolName(std::string_view name) { Assign(name); }
    TSymbolName(const std::string& name) : TSymbolName(std::string_view(name)) {}
    TSymbolName(const char* name) : TSymbolName(std::string_view(name)) {}
    TSymbolName(const TSymbolName& other) : TSymbolName(other.view()) {}
    TSymbolName(TSymbolName&& other) noexcept {
        std::memcpy(FBytes, other.FBytes, sizeof FBytes);
        other.Clear();
    }
    ~TSymbolName() { Free(); }
    TSymbolName& operator=(const TSymbolName& other) {
        if (this != &other)
            *this = other.view();
        return *this;
    }
    TSymbolName& operator=(TSymbolName&& other) noexcept {
        if (this != &other) {
            Free();
            std::memcpy(FBytes, other.FBytes, sizeof FBytes);
            other.Clear();
        }
        return *this;
    }
    TSymbolName& operator=(std::string_view name) {
        // A name assigned from part of itself is copied before the old one goes.
        TSymbolName made(name);
        return *this = std::move(made);
    }
    TSymbolName& operator=(const std::string& name) { return *this = std::string_view(name); }
    TSymbolName& operator=(const char* name) { return *this = std::string_view(name); }

    std::string_view view() const { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }
    const char* data() const { return InPlace() ? FBytes : Held(); }
    const char* c_str() const { return data(); }
    size_t size() const {
        if (InPlace())
            return InPlaceCapacity - size_t(FBytes[InPlaceCapacity]);
        uint32_t size;
        std::memcpy(&size, FBytes + sizeof(char*), sizeof size);
        return size;
    }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    char operator[](size_t at) const { return data()[at]; }
    char front() const { return data()[0]; }
    char back() const { return data()[size() - 1]; }
    size_t find(std::string_view what, size_t from = 0) const { return view().find(what, from); }
    size_t find(char what, size_t from = 0) const { return view().find(what, from); }
    size_t rfind(char what, size_t from = std::string::npos) const { return view().rfind(what, from); }
    std::string substr(size_t from, size_t count = std::string::npos) const {
        return std::string(view().substr(from, count));
    }
    bool starts_with(std::string_view start) const { return view().starts_with(start); }
    bool ends_with(std::string_view end) const { return view().ends_with(end); }

    friend bool operator==(const TSymbolName& a, const TSymbolName& b) { return a.view() == b.view(); }
    friend bool operator==(const TSymbolName& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TSymbolName& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const TSymbolName& a, const char* b) { return a.view() == b; }
    friend auto operator<=>(const TSymbolName& a, const TSymbolName& b) { return a.view() <=> b.view(); }
    friend auto operator<=>(const TSymbolName& a, std::string_view b) { return a.view() <=> b; }
    friend std::string operator+(std::string a, const TSymbolName& b) { return a.append(b.view()); }
    friend std::string operator+(const char* a, const TSymbolName& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(char a, const TSymbolName& b) { return std::string(1, a).append(b.view()); }
    friend std::string operator+(const TSymbolName& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const TSymbolName& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(const TSymbolName& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const TSymbolName& a, char b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& out, const TSymbolName& name) { return out << name.view(); }

private:
    /// In place, the last byte counts the room left, so that a name of fifteen bytes ends in the null that it is;
    /// held, the bytes start with the block's address and its size, and the last is `HeldMark`.
    static constexpr size_t InPlaceCapacity = 15;
    static constexpr char HeldMark = char(0xFF);
    bool InPlace() const { return FBytes[InPlaceCapacity] != HeldMark; }
    const char* Held() const {
        const char* held;
        std::memcpy(&held, FBytes, sizeof held);
        return held;
    }
    void Clear() {
        FBytes[0] = 0;
        FBytes[InPlaceCapacity] = char(InPlaceCapacity);
    }
    void Free() {
        if (!InPlace())
            delete[] Held();
    }
    void Assign(std::string_view name) {
        if (name.size() <= InPlaceCapacity) {
            std::copy(name.begin(), name.end(), FBytes);
            FBytes[name.size()] = 0;
            FBytes[InPlaceCapacity] = char(InPlaceCapacity - name.size());
            return;
        }
        char* held = new char[name.size() + 1];
        std::copy(name.begin(), name.end(), held);
        held[name.size()] = 0;
        const auto size = uint32_t(name.size());
        std::memcpy(FBytes, &held, sizeof held);
        std::memcpy(FBytes + sizeof held, &size, sizeof size);
        FBytes[InPlaceCapacity] = HeldMark;
    }
    /// Bytes alone, so that a record may hold the name beside its small fields.
    char FBytes[InPlaceCapacity + 1];
};
static_assert(sizeof(TSymbolName) == 16);

/// A text that most symbols leave empty, such as a property's accessors: the size of a pointer while it is empty.
class TSparseText {
public:
    TSparseText() = default;
    TSparseText(std::string_view text) { Assign(text); }
    TSparseText(const std::string& text) : TSparseText(std::string_view(text)) {}
    TSparseText(std::string&& text) : FText(text.empty() ? nullptr : std::make_unique<std::string>(std::move(text))) {}
    TSparseText(const char* text) : TSparseText(std::string_view(text)) {}
    TSparseText(const TSparseText& other) : TSparseText(other.str()) {}
    TSparseText(TSparseText&&) noexcept = default;
    TSparseText& operator=(const TSparseText& other) {
        Assign(other.str());
        return *this;
    }
    TSparseText& operator=(TSparseText&&) noexcept = default;

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !FText; }
    size_t size() const { return str().size(); }

    friend bool operator==(const TSparseText& a, std::string_view b) { return a.str() == b; }
    friend std::string operator+(std::string a, const TSparseText& b) { return a.append(b.str()); }
    friend std::string operator+(const TSparseText& a, std::string_view b) { return std::string(a.str()).append(b); }
    friend std::ostream& operator<<(std::ostream& out, const TSparseText& text) { return out << text.str(); }

private:
    void Assign(std::string_view text) {
        FText = text.empty() ? nullptr : std::make_unique<std::string>(text);
    }
    std::unique_ptr<std::string> FText;
};

/// A part that most symbols leave out, such as what only a property has: the size of a pointer while it is out.
/// Copies are deep, as a symbol's are.
template <class T>
class TSparse {
public:
    TSparse() = default;
    TSparse(const TSparse& other) : FPart(other.FPart ? std::make_unique<T>(*other.FPart) : nullptr) {}
    TSparse(TSparse&&) noexcept = default;
    TSparse& operator=(const TSparse& other) {
        FPart = other.FPart ? std::make_unique<T>(*other.FPart) : nullptr;
        return *this;
    }
    TSparse& operator=(TSparse&&) noexcept = default;

    /// The part, or an empty one while it is out.
    const T& operator*() const { return FPart ? *FPart : None(); }
    const T* operator->() const { return &**this; }
    /// The part to change, null while it is out.
    T* Get() { return FPart.get(); }
    /// The part to fill, made if it is out.
    T& Edit() {
        if (!FPart)
            FPart = std::make_unique<T>();
        return *FPart;
    }

private:
    static const T& None() {
        static const T none;
        return none;
    }
    std::unique_ptr<T> FPart;
};

/// A shared part that most holders leave out, such as a type written in place: the size of a pointer while it is out,
/// and a small block of its own beside the part while it is in. It reads as the `std::shared_ptr` that it holds, and
/// copies share the part as that pointer's do.
template <class T>
class TSparseShared {
public:
    TSparseShared() = default;
    TSparseShared(std::nullptr_t) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    TSparseShared(std::shared_ptr<U> part)
        : FPart(part ? std::make_unique<std::shared_ptr<T>>(std::move(part)) : nullptr) {}
    TSparseShared(const TSparseShared& other) : TSparseShared(other.Shared()) {}
    TSparseShared(TSparseShared&&) noexcept = default;
    TSparseShared& operator=(const TSparseShared& other) {
        if (this != &other)
            FPart = other.FPart ? std::make_unique<std::shared_ptr<T>>(*other.FPart) : nullptr;
        return *this;
    }
    TSparseShared& operator=(TSparseShared&&) noexcept = default;

    /// The pointer held, a null one while the part is out.
    const std::shared_ptr<T>& Shared() const { return FPart ? *FPart : None(); }
    operator const std::shared_ptr<T>&() const { return Shared(); }
    T* get() const { return FPart ? FPart->get() : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    static const std::shared_ptr<T>& None() {
        static const std::shared_ptr<T> none;
        return none;
    }
    std::unique_ptr<std::shared_ptr<T>> FPart;
};

struct TSourceSpot {
    TSpotFile File;
    int Line = 0, Column = 0;
    bool Known() const { return Line > 0; }
};
static_assert(sizeof(TSourceSpot) == 12);

enum class TSymbolKind : uint8_t {
    Unit,
    Constant,      ///< also a typed constant (with a `Type`) and a resource string (`TCodeSymbol::ResourceString`)
    Type,
    Variable,      ///< also a thread variable
    Field,
    Property,
    Routine,       ///< procedure, function, constructor, destructor, operator, method
    EnumValue,
    Parameter,
    Label,
};

/// Ordered from the narrowest to the widest. `Default` is a symbol outside any class (or a record's member before any
/// visibility section), which counts as public.
enum class TVisibility : uint8_t { StrictPrivate, Private, StrictProtected, Protected, Default, Public, Published, Automated };

enum class TTypeKind {
    Unknown,       ///< not understood; a partial answer
    Alias,         ///< `TFoo = TBar` or `type TBar` (`Target`)
    Ordinal,       ///< an integer, character or Boolean type, or a subrange (`Low`, `High`)
    Float,
    String,        ///< any string type; `Low`/`High` hold a short string's length
    Enumeration,   ///< its values are `Members` of kind EnumValue
    Set,           ///< `set of Element`
    Array,         ///< `array[Ranges] of Element`; no ranges is a dynamic array (`Dynamic`)
    Pointer,       ///< `^Target`; an untyped pointer has no target
    ClassRef,      ///< `class of Target`
    Record,
    Object,
    Class,
    Interface,     ///< also a dispatch interface
    ClassHelper,   ///< `class helper for HelperFor`
    RecordHelper,  ///< `record helper` / `type helper for HelperFor`
    Procedural,    ///< `Signature`; `OfObject`, `Reference`
    File,          ///< `file of Element` or `text`
    Variant,
    GenericParam,  ///< a type parameter of a generic, inside it
};

enum class TParamMode : uint8_t { Value, Const, Var, Out, ConstRef };

/// The places of a list's symbols by name, without regard to case: a hash of each name's `IdentKey` and its place,
/// ordered by both, so that the names of one hash come in declaration order. Eight bytes a symbol: a list holds fewer
/// than 2^32 symbols, and names whose hashes agree in their low 32 bits are compared by the caller anyway.
class TNameIndex {
public:
    void clear() { FEntries.clear(); }
    void reserve(size_t count) { FEntries.reserve(count); }
    /// Keeps the order; the key is the name's `IdentKey`.
    void emplace(std::string_view key, size_t place);
    /// Replaces all entries with those of the `count` names that `nameAt` gives, each at its place in the list.
    void Assign(size_t count, const std::function<std::string_view(size_t place)>& nameAt);
    /// The places whose names may be the one of this key, in declaration order; a caller compares the names.
    std::vector<size_t> Candidates(std::string_view key) const;

private:
    static uint32_t Hash(std::string_view key);
    std::vector<std::pair<uint32_t, uint32_t>> FEntries;
};

struct TCodeType;
struct TCodeRoutine;
struct TCodeSymbol;
struct TCodeUnit;

/// A type as it is written at a use.
struct TTypeRef {
    /// The name, as written: "Integer", "Classes.TStringList", "TList<Integer>". Empty for a type written in place.
    TPooledName Name;
    TSparseShared<TCodeType> Inline;
    bool Empty() const { return Name.empty() && !Inline; }
};
static_assert(sizeof(TTypeRef) == 16);

/// A routine's parameter. The small fields come last, so that they share the tail of the record: a unit of a million
/// lines holds some hundred thousand of these.
struct TCodeParam {
    TPooledName Name;
    /// Empty for an untyped `var`, `const` or `out` parameter.
    TTypeRef Type;
    /// The default value's text, empty for none.
    TSparseText Default;
    TSourceSpot Declared;
    TParamMode Mode = TParamMode::Value;
    /// `array of` in front of the type.
    bool OpenArray = false;
};
static_assert(sizeof(TCodeParam) == 48);

enum class TRoutineKind : uint8_t { Procedure, Function, Constructor, Destructor, Operator };
enum class TDispatch : uint8_t { Static, Virtual, Dynamic, Override, Message };

struct TCodeScope;

/// What only a property has: its accessors, as written, and an array property's indexes.
struct TPropertyParts {
    TSparseText Reader, Writer, Stored, DefaultValue;
    std::vector<TCodeParam> Indexes;
};

/// A list of parameters that most holders leave empty, such as the parameters a routine of a source keeps itself,
/// which stay in the unit's text: the size of a pointer while it is empty. It reads as the vector that it holds;
/// copies are deep.
class TParamList {
public:
    TParamList() = default;
    TParamList(std::vector<TCodeParam> params) { *this = std::move(params); }
    TParamList(const TParamList& other) : TParamList(other.Items()) {}
    TParamList(TParamList&&) noexcept = default;
    TParamList& operator=(const TParamList& other) {
        if (this != &other)
            *this = other.Items();
        return *this;
    }
    TParamList& operator=(TParamList&&) noexcept = default;
    TParamList& operator=(std::vector<TCodeParam> params) {
        FParams = params.empty() ? nullptr : std::make_unique<std::vector<TCodeParam>>(std::move(params));
        return *this;
    }

    const std::vector<TCodeParam>& Items() const { return FParams ? *FParams : None(); }
    operator const std::vector<TCodeParam>&() const { return Items(); }
    /// The list to change in place, null while it is empty.
    std::vector<TCodeParam>* Get() { return FParams.get(); }
    /// The list as it stands, which this one no longer holds.
    std::vector<TCodeParam> Take() && { return FParams ? std::move(*std::exchange(FParams, nullptr)) : None(); }

    bool empty() const { return !FParams; }
    size_t size() const { return Items().size(); }
    const TCodeParam& operator[](size_t at) const { return Items()[at]; }
    const TCodeParam* begin() const { return FParams ? FParams->data() : nullptr; }
    const TCodeParam* end() const { return begin() + size(); }
    TCodeParam* begin() { return FParams ? FParams->data() : nullptr; }
    TCodeParam* end() { return begin() + size(); }
    void push_back(TCodeParam param) {
        if (!FParams)
            FParams = std::make_unique<std::vector<TCodeParam>>();
        FParams->push_back(std::move(param));
    }
    void clear() { FParams.reset(); }

private:
    static const std::vector<TCodeParam>& None() {
        static const std::vector<TCodeParam> none;
        return none;
    }
    std::unique_ptr<std::vector<TCodeParam>> FParams;
};
static_assert(sizeof(TParamList) == 8);

/// The texts of a heading that most routines leave empty: the size of a pointer while all are empty.
struct TRoutineTexts {
    std::string CallingConvention, Message, ClassPath;
};

/// What few symbols have: the comment above the declaration, a value, a property's accessors and indexes.
struct TSymbolParts {
    TSparseText Comment, Value;
    TSparse<TPropertyParts> Property;
};

/// A routine's heading and, from source, where its body lies and what it declares. A unit of a million lines holds
/// some hundred thousand of these, side by side: its small fields are bits, and what most routines leave empty is
/// held behind one pointer.
struct TCodeRoutine {
    TRoutineKind Kind = TRoutineKind::Procedure;
    TDispatch Dispatch = TDispatch::Static;
    bool Abstract : 1 = false, Overload : 1 = false, Reintroduce : 1 = false, Static : 1 = false, Inline : 1 = false;
    bool External : 1 = false, Forward : 1 = false;
    /// `class procedure`, `class function`, ... (with `Static` a static class method).
    bool ClassMethod : 1 = false;
    /// Source only: `OwnParams` is empty, for the parameters are read from the unit's text where they are asked
    /// (`ParamsOf`), as the declaration writes them.
    bool ParamsInText : 1 = false;
    /// Source only: the byte offsets of the body's `begin` and of its closing `end`, 0 when there is no body, and
    /// where the routine's declarations start (after its heading). A source's text is read as such only below 2 GB:
    /// its tokens' places are `int`s.
    uint32_t BodyBegin = 0, BodyEnd = 0, DeclBegin = 0;
    /// The parameters the routine holds itself: all of them from a compiled unit, none where `ParamsInText` is set.
    /// What fills, walks or stores the routine uses this list; what asks for the parameters reads `ParamsOf`.
    TParamList OwnParams;
    /// Empty for a procedure, constructor or destructor.
    TTypeRef Result;
    /// Where the implementation's heading stands (source only; for a declaration inside a class, filled when the
    /// implementation was found).
    TSourceSpot Implementation;
    /// Source only, where `ParamsInText` is set: the byte offset of the "(" that opens the parameters; 0 otherwise.
    uint32_t ParamsAt = 0;
    /// Source only: what the routine's declarations (from `DeclBegin`) declare, null for nothing. Its parameters,
    /// `Result` and `Self` are not among them: they come from the heading.
    TSparseShared<TCodeScope> Locals;

    /// "cdecl", "stdcall", ...; empty for the default.
    const std::string& CallingConvention() const { return FTexts->CallingConvention; }
    /// The message of a message method, as written.
    const std::string& Message() const { return FTexts->Message; }
    /// For a method implemented outside its class ("TFoo.TBar.Baz"), the class path "TFoo.TBar"; empty otherwise.
    const std::string& ClassPath() const { return FTexts->ClassPath; }
    void SetCallingConvention(std::string_view text) { SetText(&TRoutineTexts::CallingConvention, text); }
    void SetMessage(std::string_view text) { SetText(&TRoutineTexts::Message, text); }
    void SetClassPath(std::string_view text) { SetText(&TRoutineTexts::ClassPath, text); }

private:
    void SetText(std::string TRoutineTexts::*which, std::string_view text) {
        if (!text.empty() || FTexts.Get())
            FTexts.Edit().*which = text;
    }
    TSparse<TRoutineTexts> FTexts;
};
static_assert(sizeof(TCodeRoutine) == 72);

/// One declared name. A unit of a million lines holds some hundred thousand of these side by side: the small fields,
/// the name and where it is declared share the first 32 bytes, and what most symbols leave out is behind a pointer.
struct TCodeSymbol {
    TSymbolKind Kind = TSymbolKind::Variable;
    /// A parameter's mode, when this is a parameter in a routine's locals.
    TParamMode Mode = TParamMode::Value;
    TVisibility Visibility = TVisibility::Default;
    /// A `class var`, a `class property`, a class method.
    bool ClassMember : 1 = false;
    bool ResourceString : 1 = false;
    /// `default` on an array property.
    bool DefaultProperty : 1 = false;
    TSymbolName Name;
    TSourceSpot Declared;
    /// The type of a constant, variable, field, property, parameter or enumeration value; a function's is in
    /// `Routine->Result`. Empty for an untyped constant.
    TTypeRef Type;
    /// A type symbol's definition; for `TFoo = class;` (forward) the full declaration found later, when there is one.
    TSparseShared<TCodeType> Definition;

    /// What most symbols leave out: their comment, value and property parts (`Comment`, `Value`, `Property`).
    TSparse<TSymbolParts> Parts;

    std::shared_ptr<TCodeRoutine> Routine;

    /// Set by `TCodeUnit::Link`: the type that declares this member (null outside a type) and the unit.
    const TCodeType* Owner = nullptr;
    const TCodeUnit* Unit = nullptr;

    bool IsType() const { return Kind == TSymbolKind::Type; }
    bool IsFunction() const { return Routine && Routine->Kind == TRoutineKind::Function; }

    /// The comment right above the declaration (or at its end, on the same line), without its delimiters.
    const std::string& Comment() const { return Parts->Comment; }
    /// A constant's value, an enumeration value's ordinal or a parameter's default, as written.
    const std::string& Value() const { return Parts->Value; }
    /// A property's accessors and indexes; empty for any other symbol, which holds none.
    const TPropertyParts& Property() const { return *Parts->Property; }
    void SetComment(std::string_view text) {
        if (!text.empty() || Parts.Get())
            Parts.Edit().Comment = text;
    }
    void SetValue(std::string_view text) {
        if (!text.empty() || Parts.Get())
            Parts.Edit().Value = text;
    }
    /// A property's parts to fill, made if they are out.
    TPropertyParts& EditProperty() { return Parts.Edit().Property.Edit(); }
    /// A property's parts to change, null while they are out.
    TPropertyParts* PropertyToChange() {
        TSymbolParts* parts = Parts.Get();
        return parts ? parts->Property.Get() : nullptr;
    }
};
static_assert(sizeof(TCodeSymbol) == 96);

/// A type's definition.
struct TCodeType {
    TTypeKind Kind = TTypeKind::Unknown;
    /// The declared name, empty for a type written in place.
    std::string Name;
    /// The text of the definition as written, for a hint ("array of Integer", "class(TObject)").
    std::string Text;
    /// Type parameters of a generic ("T", "K"), in order.
    std::vector<std::string> GenericParams;

    /// A class, object or interface: its ancestor (empty: the language's root), the interfaces it implements.
    TTypeRef Ancestor;
    std::vector<TTypeRef> Interfaces;
    /// A helper: the type it helps.
    TTypeRef HelperFor;
    bool Abstract = false, Sealed = false, Packed = false;
    /// `TFoo = class;` with its body elsewhere.
    bool Forward = false;

    /// Fields, methods, properties, nested types and constants of a structured type; the values of an enumeration.
    std::vector<TCodeSymbol> Members;

    /// Alias, pointer, class reference: the named type; set, array, file: the element.
    TTypeRef Target;
    /// An array's index ranges as written ("0..9", "Boolean"); empty for a dynamic array.
    std::vector<std::string> Ranges;
    /// An ordinal's subrange, as written.
    TSparseText Low, High;
    /// A procedural type's heading.
    std::shared_ptr<TCodeRoutine> Signature;
    bool OfObject = false, Reference = false;

    /// Set by `TCodeUnit::Link`: the symbol that names this type, null for one written in place.
    const TCodeSymbol* Symbol = nullptr;

    bool IsStructured() const {
        return Kind == TTypeKind::Record || Kind == TTypeKind::Object || Kind == TTypeKind::Class ||
               Kind == TTypeKind::Interface || Kind == TTypeKind::ClassHelper || Kind == TTypeKind::RecordHelper;
    }
    bool IsDynamicArray() const { return Kind == TTypeKind::Array && Ranges.empty(); }
    /// Members of that name, in declaration order (more than one for overloads). Usable after `Link`.
    std::vector<const TCodeSymbol*> FindMembers(std::string_view name) const;

    /// Set by `Link`: members by `IdentKey`, in declaration order.
    TNameIndex MemberIndex;
};

struct TUsedUnit {
    std::string Name;
    /// The file of an `in 'file'` clause, empty for none.
    std::string InFile;
    TSourceSpot Declared;
};

/// The declarations of one section of a unit (or of a routine, as its locals), with the units it uses.
struct TCodeScope {
    std::vector<TUsedUnit> Uses;
    std::vector<TCodeSymbol> Symbols;

    /// The symbols of that name in declaration order; several for an overload set. Usable after `Link`.
    std::vector<const TCodeSymbol*> FindAll(std::string_view name) const;
    /// The last declared of that name (a later declaration hides an earlier one), null for none.
    const TCodeSymbol* Find(std::string_view name) const;

    /// Set by `Link`: symbols by `IdentKey`, in declaration order.
    TNameIndex Index;
};

enum class TUnitKind { Unit, Program, Library, Package };

/// What reads the parameters of a unit's routines from its text (`TCodeRoutine::ParamsInText`), for as long as the
/// unit is held. Read from any thread.
class THeadingText {
public:
    virtual ~THeadingText() = default;
    /// The parameters of one of the unit's routines.
    virtual std::vector<TCodeParam> Params(const TCodeRoutine& routine) const = 0;
};

struct TCodeUnit {
    TUnitKind Kind = TUnitKind::Unit;
    std::string Name;
    std::string FileName;
    TSourceSpot Declared;
    std::string Comment;
    /// A program's or library's declarations and uses are in `Interface`; its `Implementation` stays empty.
    TCodeScope Interface, Implementation;
    /// The first error met in reading the declarations, empty for none; a source's reading goes on after it.
    std::string Error;
    TSourceSpot ErrorAt;

    /// The unit as a symbol (kind Unit), so that `SysUtils.` can be resolved like any other name.
    TCodeSymbol Symbol;
    /// Reads the parameters that its routines leave in the text; null where they hold all their own.
    std::shared_ptr<const THeadingText> Headings;

    /// Sets the back pointers and the name indexes, recursively. Call once, after filling and before sharing.
    void Link();
};

/// The type text of a reference for a hint: its name, or the written text of a type in place.
std::string TypeText(const TTypeRef&);
/// The parameters of a routine of `unit` (null for one of no unit), those that stand in its text too.
std::vector<TCodeParam> ParamsOf(const TCodeRoutine& routine, const TCodeUnit* unit);
/// The parameter list and result of a heading of `unit`: "(const S: string; Index: Integer = 0): Boolean".
std::string SignatureText(const TCodeRoutine&, const TCodeUnit* unit = nullptr);
/// A declaration in one line, as the hint of a symbol shows it: "function Add(const S: string): Integer",
/// "property Count: Integer read GetCount", "const MaxSize = 10", "type TFoo = class(TObject)".
std::string DeclarationText(const TCodeSymbol&);

}  // namespace ormic::insight
