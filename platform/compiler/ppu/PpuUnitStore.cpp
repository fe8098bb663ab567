/*
 * Turns a unit's declarations into a compact byte text and back, and puts such texts on disk.
 * `StoreUnit` walks the unit with `TWriter`, and `LoadUnit` walks the text with `TReader`, taking
 * the same fields in the same order. The text holds no field names, so a field added, dropped or
 * moved on one side has to change on the other, together with `Signature`. Types, routines and
 * scopes that several places share are numbered as they first appear, which keeps the sharing and
 * lets declarations refer back to each other.
 */
#include "compiler/ppu/PpuUnitStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/Files.h"
#include "base/Paths.h"

namespace ormic::ppu {

using namespace insight;

namespace {

/// Changes whenever the form does: a text of another version is not read, and the unit is dumped again.
constexpr std::string_view Signature = "Lintera compiled unit 4\n";
/// Deeper nesting than any unit has means a damaged text.
constexpr int DeepestNesting = 256;

/// A shared object or a file name is written whole the first time (mark `New`) and by its number after that
/// (mark `First` + number); `None` is a null pointer or an empty name.
constexpr uint64_t None = 0, New = 1, First = 2;

/// The bools of a declaration, as one number.
template <class... TBools>
uint64_t Flags(TBools... flags) {
    // The first argument takes bit 0, the next bit 1, and so on: `Flags(true, false, true)` gives
    // 5. The reader picks the bits out by position with `Flag`, so the order of the arguments is
    // part of the form.
    uint64_t value = 0, bit = 1;
    ((value |= flags ? bit : 0, bit <<= 1), ...);
    return value;
}

// Builds one text, front to back. The numbers given to shared objects count from the start of that
// text, so each text needs a writer of its own. Objects are known by address, and must stay alive
// until the writing is done.
class TWriter {
public:
    std::string Text{Signature};

    // Seven bits to a byte, the lowest first, with the high bit set while more bytes follow: 300
    // becomes 0xAC 0x02. Values below 128 take one byte, and the largest 64-bit value takes ten.
    void Number(uint64_t value) {
        while (value >= 0x80) {
            Text += static_cast<char>((value & 0x7F) | 0x80);
            value >>= 7;
        }
        Text += static_cast<char>(value);
    }
    // Moves the sign to the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Without it, -1 would take ten bytes.
    void Signed(int64_t value) { Number((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63)); }
    template <class TEnum>
    void Enum(TEnum value) {
        // The enumerator is kept by its number, so inserting or reordering enumerators changes
        // what stored texts mean and calls for a new `Signature`.
        Number(static_cast<uint64_t>(value));
    }
    // The length in bytes comes first, so the text itself needs no escaping and may hold line
    // breaks or zero bytes.
    void Text_(std::string_view text) {
        Number(text.size());
        Text += text;
    }

    void Spot(const TSourceSpot& spot) {
        FileName(spot.File);
        Signed(spot.Line);
        Signed(spot.Column);
    }

    void TypeRef(const TTypeRef& ref) {
        Text_(ref.Name);
        Type(ref.Inline);
    }

    void Param(const TCodeParam& param) {
        Text_(param.Name);
        Enum(param.Mode);
        TypeRef(param.Type);
        Number(Flags(param.OpenArray));
        Text_(param.Default);
        Spot(param.Declared);
    }

    void Params(const std::vector<TCodeParam>& params) {
        Number(params.size());
        for (const TCodeParam& param : params)
            Param(param);
    }

    void Routine(const std::shared_ptr<TCodeRoutine>& routine) {
        if (!Shared(FRoutines, routine.get()))
            return;
        const TCodeRoutine& r = *routine;
        Enum(r.Kind);
        Params(r.OwnParams);
        TypeRef(r.Result);
        Enum(r.Dispatch);
        // `TReader::Routine` reads these by position, `Abstract` as bit 0 up to `ClassMethod` as
        // bit 7.
        Number(Flags(r.Abstract, r.Overload, r.Reintroduce, r.Static, r.Inline, r.External, r.Forward, r.ClassMethod));
        Text_(r.CallingConvention());
        Text_(r.Message());
        Text_(r.ClassPath());
        Spot(r.Implementation);
        Number(r.BodyBegin);
        Number(r.BodyEnd);
        Number(r.DeclBegin);
        Scope(r.Locals);
    }

    void Symbol(const TCodeSymbol& s) {
        Enum(s.Kind);
        Text_(s.Name);
        Spot(s.Declared);
        Text_(s.Comment());
        Enum(s.Visibility);
        Number(Flags(s.ClassMember, s.ResourceString, s.DefaultProperty));
        TypeRef(s.Type);
        Text_(s.Value());
        Type(s.Definition);
        // The property parts are written for a symbol that has none too. They then cost five zero
        // bytes, four empty texts and an empty list, and the reader needs no mark to tell whether
        // they follow.
        const TPropertyParts& property = s.Property();
        for (const TSparseText* text : {&property.Reader, &property.Writer, &property.Stored, &property.DefaultValue})
            Text_(*text);
        Params(property.Indexes);
        Routine(s.Routine);
        Enum(s.Mode);
    }

    void Symbols(const std::vector<TCodeSymbol>& symbols) {
        Number(symbols.size());
        for (const TCodeSymbol& symbol : symbols)
            Symbol(symbol);
    }

    void Texts(const std::vector<std::string>& texts) {
        Number(texts.size());
        for (const std::string& text : texts)
            Text_(text);
    }

    // `Shared` gives the type its number before its members are written. A member that leads back
    // to the same type therefore writes only that number, and the recursion ends.
    void Type(const std::shared_ptr<TCodeType>& type) {
        if (!Shared(FTypes, type.get()))
            return;
        const TCodeType& t = *type;
        Enum(t.Kind);
        Text_(t.Name);
        Text_(t.Text);
        Texts(t.GenericParams);
        TypeRef(t.Ancestor);
        Number(t.Interfaces.size());
        for (const TTypeRef& ref : t.Interfaces)
            TypeRef(ref);
        TypeRef(t.HelperFor);
        Number(Flags(t.Abstract, t.Sealed, t.Packed, t.Forward, t.OfObject, t.Reference));
        Symbols(t.Members);
        TypeRef(t.Target);
        Texts(t.Ranges);
        Text_(t.Low);
        Text_(t.High);
        Routine(t.Signature);
    }

    void Scope(const TCodeScope& scope) {
        Number(scope.Uses.size());
        for (const TUsedUnit& used : scope.Uses) {
            Text_(used.Name);
            Text_(used.InFile);
            Spot(used.Declared);
        }
        Symbols(scope.Symbols);
    }

    // For scopes held by pointer, such as a routine's locals: a mark goes before the contents. The
    // unit's interface and implementation parts use the overload above and have no mark.
    void Scope(const std::shared_ptr<TCodeScope>& scope) {
        if (Shared(FScopes, scope.get()))
            Scope(*scope);
    }

private:
    /// Writes the mark of a shared object; true when it is new, and is to be written whole now.
    template <class T>
    bool Shared(std::unordered_map<const T*, uint64_t>& known, const T* object) {
        if (!object) {
            Number(None);
            return false;
        }
        // The size is taken before the object is added, so numbers run from 0. The first type
        // writes 1 (`New`), and a later mention of it writes 2 (`First` + 0); the second type is
        // mentioned again as 3.
        const auto [found, added] = known.try_emplace(object, known.size());
        Number(added ? New : First + found->second);
        return added;
    }

    // The same marks as for shared objects, but a name is known by its text and not by its
    // address. An empty name takes no number.
    void FileName(const std::string& name) {
        if (name.empty())
            return Number(None);
        const auto [found, added] = FFiles.try_emplace(name, FFiles.size());
        Number(added ? New : First + found->second);
        if (added)
            Text_(name);
    }

    // Each kind counts on its own, so type 0 and routine 0 do not clash. The reader keeps matching
    // lists, where an object's position is its number.
    std::unordered_map<const TCodeType*, uint64_t> FTypes;
    std::unordered_map<const TCodeRoutine*, uint64_t> FRoutines;
    std::unordered_map<const TCodeScope*, uint64_t> FScopes;
    std::unordered_map<std::string, uint64_t> FFiles;
};

/// Thrown where the text breaks off or holds what the writer never writes; `LoadUnit` answers null for it.
struct EDamaged {};

// Reads what `TWriter` wrote. It only views the text, which must outlive it, and it starts behind
// the signature without looking at it: `LoadUnit` checks that first.
class TReader {
public:
    explicit TReader(std::string_view text) : FText(text) {}

    uint64_t Number() {
        uint64_t value = 0;
        // Shifts of 0, 7 and so on to 63 allow ten bytes, the most that the writer uses. A number
        // that still goes on after them is damage.
        for (int shift = 0; shift < 64; shift += 7) {
            if (FAt >= FText.size())
                throw EDamaged();
            const auto byte = static_cast<uint8_t>(FText[FAt++]);
            value |= uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80))
                return value;
        }
        throw EDamaged();
    }
    int64_t Signed() {
        const uint64_t value = Number();
        // Undoes the writer's folding: 3 gives 1 ^ -1, which is -2.
        return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
    }
    int Int() { return static_cast<int>(Signed()); }
    // `last` must be the enumerator with the highest number. When one is added behind it, the
    // calls here have to name the new one, or units that use it are taken for damaged.
    template <class TEnum>
    TEnum Enum(TEnum last) {
        const uint64_t value = Number();
        if (value > static_cast<uint64_t>(last))
            throw EDamaged();
        return static_cast<TEnum>(value);
    }
    std::string Text() {
        const uint64_t size = Number();
        // Compared with what is left of the text, since `FAt + size` could overflow for a damaged
        // size. `FAt` does not pass the end, so the subtraction cannot wrap.
        if (size > FText.size() - FAt)
            throw EDamaged();
        std::string text(FText.substr(FAt, size));
        FAt += size;
        return text;
    }
    /// A count of items that each take a byte at least.
    size_t Count() {
        // The callers size their vectors by this number at once, so a damaged count must be
        // refused before memory is asked for.
        const uint64_t count = Number();
        if (count > FText.size() - FAt)
            throw EDamaged();
        return count;
    }
    bool Flag(uint64_t flags, int bit) const { return (flags >> bit) & 1; }

    TSourceSpot Spot() {
        TSourceSpot spot;
        spot.File = FileName();
        spot.Line = Int();
        spot.Column = Int();
        return spot;
    }

    TTypeRef TypeRef() {
        TTypeRef ref;
        ref.Name = Text();
        ref.Inline = Type();
        return ref;
    }

    TCodeParam Param() {
        TCodeParam param;
        param.Name = Text();
        param.Mode = Enum(TParamMode::ConstRef);
        param.Type = TypeRef();
        param.OpenArray = Flag(Number(), 0);
        param.Default = Text();
        param.Declared = Spot();
        return param;
    }

    std::vector<TCodeParam> Params() {
        std::vector<TCodeParam> params(Count());
        for (TCodeParam& param : params)
            param = Param();
        return params;
    }

    std::shared_ptr<TCodeRoutine> Routine() {
        // Types, routines and local scopes share one depth counter, as they nest in each other: a
        // routine's locals hold symbols, which can hold types and further routines.
        const TNesting nesting(*this);
        auto routine = Shared(FRoutines);
        if (!routine.second)
            return routine.first;
        TCodeRoutine& r = *routine.first;
        r.Kind = Enum(TRoutineKind::Operator);
        r.OwnParams = Params();
        r.Result = TypeRef();
        r.Dispatch = Enum(TDispatch::Message);
        const uint64_t flags = Number();
        r.Abstract = Flag(flags, 0);
        r.Overload = Flag(flags, 1);
        r.Reintroduce = Flag(flags, 2);
        r.Static = Flag(flags, 3);
        r.Inline = Flag(flags, 4);
        r.External = Flag(flags, 5);
        r.Forward = Flag(flags, 6);
        r.ClassMethod = Flag(flags, 7);
        r.SetCallingConvention(Text());
        r.SetMessage(Text());
        r.SetClassPath(Text());
        r.Implementation = Spot();
        r.BodyBegin = Number();
        r.BodyEnd = Number();
        r.DeclBegin = Number();
        r.Locals = SharedScope();
        return routine.first;
    }

    void Symbol(TCodeSymbol& s) {
        s.Kind = Enum(TSymbolKind::Label);
        s.Name = Text();
        s.Declared = Spot();
        s.SetComment(Text());
        s.Visibility = Enum(TVisibility::Automated);
        const uint64_t flags = Number();
        s.ClassMember = Flag(flags, 0);
        s.ResourceString = Flag(flags, 1);
        s.DefaultProperty = Flag(flags, 2);
        s.Type = TypeRef();
        s.SetValue(Text());
        s.Definition = Type();
        TPropertyParts property;
        for (TSparseText* text : {&property.Reader, &property.Writer, &property.Stored, &property.DefaultValue})
            *text = Text();
        property.Indexes = Params();
        // `EditProperty` is called only when some part holds something, so symbols that are no
        // property are left as they were made.
        if (!property.Reader.empty() || !property.Writer.empty() || !property.Stored.empty() ||
            !property.DefaultValue.empty() || !property.Indexes.empty())
            s.EditProperty() = std::move(property);
        s.Routine = Routine();
        s.Mode = Enum(TParamMode::ConstRef);
    }

    std::vector<TCodeSymbol> Symbols() {
        std::vector<TCodeSymbol> symbols(Count());
        for (TCodeSymbol& symbol : symbols)
            Symbol(symbol);
        return symbols;
    }

    std::vector<std::string> Texts() {
        std::vector<std::string> texts(Count());
        for (std::string& text : texts)
            text = Text();
        return texts;
    }

    // A type that refers back to itself gets the pointer to an object that is still being filled.
    // Code in the reader must therefore not rely on the contents of a type that it was just given;
    // work that needs them belongs after the whole text is read.
    std::shared_ptr<TCodeType> Type() {
        const TNesting nesting(*this);
        auto type = Shared(FTypes);
        if (!type.second)
            return type.first;
        TCodeType& t = *type.first;
        t.Kind = Enum(TTypeKind::GenericParam);
        t.Name = Text();
        t.Text = Text();
        t.GenericParams = Texts();
        t.Ancestor = TypeRef();
        t.Interfaces.resize(Count());
        for (TTypeRef& ref : t.Interfaces)
            ref = TypeRef();
        t.HelperFor = TypeRef();
        const uint64_t flags = Number();
        // The list repeats the order in `TWriter::Type`, from `Abstract` at bit 0 to `Reference`
        // at bit 5.
        for (int bit = 0; bool* flag : {&t.Abstract, &t.Sealed, &t.Packed, &t.Forward, &t.OfObject, &t.Reference})
            *flag = Flag(flags, bit++);
        t.Members = Symbols();
        t.Target = TypeRef();
        t.Ranges = Texts();
        t.Low = Text();
        t.High = Text();
        t.Signature = Routine();
        return type.first;
    }

    void Scope(TCodeScope& scope) {
        scope.Uses.resize(Count());
        for (TUsedUnit& used : scope.Uses) {
            used.Name = Text();
            used.InFile = Text();
            used.Declared = Spot();
        }
        scope.Symbols = Symbols();
    }

    std::shared_ptr<TCodeScope> SharedScope() {
        const TNesting nesting(*this);
        auto scope = Shared(FScopes);
        if (scope.second)
            Scope(*scope.first);
        return scope.first;
    }

    bool AtEnd() const { return FAt == FText.size(); }

private:
    class TNesting {
    public:
        explicit TNesting(TReader& reader) : FReader(reader) {
            // When this throws, the destructor does not run and the depth stays one too high. That
            // does not matter, as `LoadUnit` gives up the reader with the text.
            if (++FReader.FDepth > DeepestNesting)
                throw EDamaged();
        }
        ~TNesting() { --FReader.FDepth; }

    private:
        TReader& FReader;
    };

    /// The object that the mark names, and whether it is new and is to be read whole now. It is known by its number
    /// before it is read, as the writer numbered it.
    template <class T>
    std::pair<std::shared_ptr<T>, bool> Shared(std::vector<std::shared_ptr<T>>& known) {
        const uint64_t mark = Number();
        if (mark == None)
            return {nullptr, false};
        // The pointer is returned as a copy, because reading the object's own fields can add to
        // `known` and move its elements.
        if (mark == New)
            return {known.emplace_back(std::make_shared<T>()), true};
        // 0 and 1 are dealt with above, so the subtraction cannot wrap. With three objects known,
        // marks 2 to 4 are good and 5 is damage.
        if (mark - First >= known.size())
            throw EDamaged();
        return {known[mark - First], false};
    }

    std::string FileName() {
        const uint64_t mark = Number();
        if (mark == None)
            return {};
        if (mark == New)
            return FFiles.emplace_back(Text());
        if (mark - First >= FFiles.size())
            throw EDamaged();
        return FFiles[mark - First];
    }

    std::string_view FText;
    size_t FAt = Signature.size();
    int FDepth = 0;
    std::vector<std::shared_ptr<TCodeType>> FTypes;
    std::vector<std::shared_ptr<TCodeRoutine>> FRoutines;
    std::vector<std::shared_ptr<TCodeScope>> FScopes;
    std::vector<std::string> FFiles;
};

}  // namespace

// The file's time in nanoseconds and its size, or nothing for an empty path or a file that cannot
// be asked. `stat` follows links, so a link gives the stamp of its target.
std::optional<TUnitFileStamp> StampOf(const std::string& path) {
    struct stat info{};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return TUnitFileStamp{path, int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec, info.st_size};
}

// The stamps in `depends` come first, then the type names, then the unit. `names.Keys` is not
// written, since `LoadUnit` makes it again from the names.
std::string StoreUnit(const TCodeUnit& unit, const TPpuTypeNames& names, const std::vector<TUnitFileStamp>& depends) {
    TWriter out;
    out.Number(depends.size());
    for (const TUnitFileStamp& stamp : depends) {
        out.Text_(stamp.Path);
        out.Signed(stamp.Modified);
        out.Signed(stamp.Size);
    }
    out.Text_(names.Unit);
    // In the order of their numbers, so that the same unit always gives the same text.
    const std::map<int64_t, std::string> types(names.Types.begin(), names.Types.end());
    out.Number(types.size());
    for (const auto& [id, name] : types) {
        out.Signed(id);
        out.Text_(name);
    }
    // Sorted for the same reason as the types above.
    std::vector<int64_t> classes(names.Classes.begin(), names.Classes.end());
    std::ranges::sort(classes);
    out.Number(classes.size());
    for (const int64_t id : classes)
        out.Signed(id);

    out.Enum(unit.Kind);
    out.Text_(unit.Name);
    out.Text_(unit.FileName);
    out.Spot(unit.Declared);
    out.Text_(unit.Comment);
    out.Scope(unit.Interface);
    out.Scope(unit.Implementation);
    out.Text_(unit.Error);
    out.Spot(unit.ErrorAt);
    // A member is not moved by a plain `return`, which would copy the whole text.
    return std::move(out.Text);
}

// Answers nothing for a text of another signature, a damaged one, or one with bytes left over. The
// stamps are handed back in `Depends` and are not compared with the files here.
std::optional<TStoredUnit> LoadUnit(std::string_view text) {
    if (!text.starts_with(Signature))
        return std::nullopt;
    try {
        TReader in(text);
        TStoredUnit stored;
        stored.Depends.resize(in.Count());
        for (TUnitFileStamp& stamp : stored.Depends) {
            stamp.Path = in.Text();
            stamp.Modified = in.Signed();
            stamp.Size = in.Signed();
        }
        stored.Names = std::make_shared<TPpuTypeNames>();
        TPpuTypeNames& names = *stored.Names;
        names.Unit = in.Text();
        for (size_t count = in.Count(); count > 0; --count) {
            const int64_t id = in.Signed();
            std::string name = in.Text();
            // The key has to be made before the next line moves the name away.
            names.Keys.insert(IdentKey(name));
            names.Types.emplace(id, std::move(name));
        }
        for (size_t count = in.Count(); count > 0; --count)
            names.Classes.insert(in.Signed());

        stored.Unit = std::make_shared<TCodeUnit>();
        TCodeUnit& unit = *stored.Unit;
        unit.Kind = in.Enum(TUnitKind::Package);
        unit.Name = in.Text();
        unit.FileName = in.Text();
        unit.Declared = in.Spot();
        unit.Comment = in.Text();
        in.Scope(unit.Interface);
        in.Scope(unit.Implementation);
        unit.Error = in.Text();
        unit.ErrorAt = in.Spot();
        // Bytes left over mean that the reading went out of step with the writing somewhere, even
        // if each value looked possible.
        if (!in.AtEnd())
            return std::nullopt;
        // The unit's own symbol is not in the text; it is put together from the fields just read.
        // `Link` comes last, when the scopes and this symbol are filled.
        unit.Symbol.Kind = TSymbolKind::Unit;
        unit.Symbol.Name = unit.Name;
        unit.Symbol.Declared = unit.Declared;
        unit.Link();
        return stored;
    } catch (const EDamaged&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        // `Count` limits a list to the bytes left, but an item takes far more memory than one
        // byte, so a damaged count can still ask for too much.
        return std::nullopt;
    }
}

// Writes a file beside the target and then renames it, so that the final name does not stand for a
// half-written text. The process number keeps two processes from writing to the same part file. A
// failure is not reported: the caller goes on with the result it already has, and only the kept
// copy is missing.
void KeepStored(const std::string& file, const std::string& text) {
    const std::string part = file + "." + std::to_string(::getpid()) + ".part";
    try {
        ForceDirectories(ExtractFileDir(file));
        WriteFile(part, text);
        RenameFile(part, file, TOverwrite::Yes);
    } catch (const std::exception&) {
        DeleteFile(part);
    }
}

}  // namespace ormic::ppu
