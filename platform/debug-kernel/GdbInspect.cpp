#include <atomic>
#include <climits>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "compiler/PascalProperties.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/PascalNames.h"
#include "debug-kernel/PascalValues.h"

namespace vorn::gdb {
namespace {

/// What gdb's Python answers of the array `_e` names: the bounds of each of its dimensions, outermost first, as the
/// program declares them ('a'..'c', TColor, Green..Blue, 1..3), separated by tabs, as a type answer.
constexpr std::string_view ArrayBoundsScript = R"(
def _vorn_char(c):
    return "'%s'" % chr(c) if 32 <= c < 127 and c != 39 else '#%d' % c
_t = gdb.parse_and_eval(_e).type.strip_typedefs()
_bounds = []
while _t.code == gdb.TYPE_CODE_ARRAY:
    _low, _high = _t.range()
    _range = _t.fields()[0].type if _t.fields() else None
    _index = _range.target() if _range is not None and _range.code == gdb.TYPE_CODE_RANGE else _range
    _kind = _index.strip_typedefs() if _index is not None else None
    _bound = '%d..%d' % (_low, _high)
    if _kind is None:
        pass
    elif _kind.code == gdb.TYPE_CODE_ENUM and _kind.fields():
        _names = {int(f.enumval): f.name for f in _kind.fields()}
        if _index.name and (_low, _high) == (min(_names), max(_names)):
            _bound = _index.name
        elif _low in _names and _high in _names:
            _bound = _names[_low] + '..' + _names[_high]
    elif _kind.code == gdb.TYPE_CODE_CHAR or (_kind.name or '').lower() in ('char', 'ansichar', 'widechar'):
        _whole = (_low, _high) in ((0, 255), (0, 65535)) and _index.name
        _bound = _index.name if _whole else _vorn_char(_low) + '..' + _vorn_char(_high)
    elif _kind.code == gdb.TYPE_CODE_BOOL and _index.name and (_low, _high) == (0, 1):
        _bound = _index.name
    _bounds.append(_bound)
    _t = _t.target().strip_typedefs()
print('type = ' + '\t'.join(_bounds))
)";

constexpr uint32_t CanChange = 0x1, CanInspect = 0x2, OnRequest = 0x800;
constexpr uint32_t StatusHasRange = 0x2, StatusCanModify = 0x8, StatusRangeLimited = 0x10;
constexpr uint32_t KindWithMembers = 0, KindPlain = 1, KindFailed = 3;
constexpr uint32_t GetterProperties = 0x10, SortByName = 0x40;
/// gdb prints no more elements of an array than this.
constexpr uint32_t MaxRangeElements = 200;

std::optional<int64_t> ParseInteger(std::string_view text) {
    text = TrimView(text);
    const bool negative = text.starts_with('-');
    const auto value = ParseNumber(negative ? text.substr(1) : text);
    if (!value || *value > 0x7FFFFFFF)
        return std::nullopt;
    return negative ? -static_cast<int64_t>(*value) : static_cast<int64_t>(*value);
}

/// The walk over one value of a stopped thread, or over the local variables of one of its frames. gdb is asked on
/// the process's thread aside, never on the caller's: a walk answers deferred until what it reads is there, and then
/// completes as an inspection of its own (InspectResult, its own call number). Until then it shows nothing.
class TInspect : public IVornInspect {
public:
    /// Of an expression as gdb reads it, in a frame.
    TInspect(TProc& proc, TThread& thread, std::string expr, uint32_t frame)
        : FProc(&proc), FThread(&thread), FAsked(expr), FExpr(std::move(expr)), FFrame(frame), FLocals(false) {}
    /// Of an expression as the user wrote it, in the frame that the place names, which is found aside.
    TInspect(TProc& proc, TThread& thread, std::string_view expr, const TCodePos& place)
        : FProc(&proc), FThread(&thread), FAsked(expr), FFrame(0), FLocals(false), FPlace(place) {}
    /// Of the local variables of a frame, counted from 1 as the call stack counts them.
    TInspect(TProc& proc, TThread& thread, uint32_t frame)
        : FProc(&proc), FThread(&thread), FFrame(0), FLocals(true), FCallFrame(frame) {}

    /// Reads the value aside; answers what GetLastResult answers meanwhile.
    TResult Start() {
        if (FLoading)
            return FPending;
        FLoading = true;
        FLoadedAt = FThread->Standing();
        const TResult pending = FProc->WorkAside().Run(
            TErrInfoKind::InspectResult, this,
            [this](TErrInfo& info) {
                ReadValue();
                info.ErrVal = FReadResult;
            },
            [this](bool done) { Arrived(done); });
        if (!IsDeferred(pending)) {
            FLoading = false;
            FLastResult = pending;
            return pending;
        }
        FPending = pending;
        return pending;
    }

    TResult GetLastResult() override { return FLoading ? FPending : FLastResult; }
    uint32_t GetKind() override {
        if (FLoading)
            return KindPlain;
        if (!FError.empty())
            return KindFailed;
        return FLocals || FParts.Structured ? KindWithMembers : KindPlain;
    }
    uint32_t GetStatus() override {
        if (FLoading || !FError.empty() || FLocals)
            return 0;
        if (FParts.Array)
            return StatusHasRange | (FRangeCount ? StatusRangeLimited : 0);
        return FParts.Structured ? 0 : StatusCanModify;
    }
    bool GetError() override { return !FLoading && !FError.empty(); }
    // Named as asked ("Items[1]", "EFoo($7FF0)^"), not as gdb reads it ("Items^[1]", "EFoo(0x7FF0)^"); what is built on
    // it, such as a watch of a member, takes what gdb reads.
    std::string GetExpression() override { return FLoading || !FLocals ? FAsked : FExpr; }
    std::string GetFullExpression() override { return FLoading ? FAsked : FExpr; }
    std::string GetTypeName() override { return FLoading ? std::string() : FShownType; }
    std::string GetAddress() override { return FLoading ? std::string() : FAddress; }
    std::string GetValue() override { return FLoading ? std::string() : FValue; }
    std::string GetErrorText() override { return FLoading ? std::string() : FError; }

    uint32_t GetMemberCount(TMemberList list) override {
        if (FLoading)
            return 0;
        if (list == TMemberList::Data)
            return static_cast<uint32_t>(FRows.size());
        return static_cast<uint32_t>(ClassRows(list).size());
    }
    uint32_t GetAncestorCount() override { return FLoading ? 0 : static_cast<uint32_t>(FParts.Ancestors.size()); }
    TResult GetAncestor(uint32_t index, TInspectAncestor& ancestor) override {
        if (FLoading || index >= FParts.Ancestors.size())
            return FProc->Fail(TKernelError::InvalidRequest, Format("There is no ancestor %d", index));
        ancestor = {.Name = FParts.Ancestors[index]};
        const auto place = [index](const auto& rows, const auto& ancestorOf, int32_t& start, int32_t& count) {
            bool found = false;
            for (size_t i = 0; i < rows.size(); ++i)
                if (std::invoke(ancestorOf, rows[i]) == static_cast<int>(index)) {
                    if (!found)
                        start = static_cast<int32_t>(i);
                    found = true;
                    ++count;
                }
        };
        place(FRows, [](const TRow& row) { return row.Part.Ancestor; }, ancestor.MemberStart, ancestor.MemberCount);
        place(FMethodRows, &TClassRow::Ancestor, ancestor.MethodStart, ancestor.MethodCount);
        place(FPropertyRows, &TClassRow::Ancestor, ancestor.PropertyStart, ancestor.PropertyCount);
        return Ok;
    }
    TResult GetMember(TMemberList list, uint32_t index, TInspectMember& member) override {
        if (index >= GetMemberCount(list))
            return FProc->Fail(TKernelError::InvalidRequest, Format("There is no member %d", index));
        if (list != TMemberList::Data) {
            const TClassRow& row = ClassRows(list)[index];
            // Asked with getters to be read, a property that its reader has to be called for is read aside.
            if (list == TMemberList::Properties && (row.Flags & OnRequest) && !row.Read &&
                ((FDisplayFlags & GetterProperties) || FReading.contains(UpperCase(row.Name)))) {
                // The row is named while its value is read.
                member = {.Name = row.Name, .Type = row.Type, .Flags = row.Flags};
                return ReadOnRequest(row);
            }
            member = {.Name = row.Name,
                      .Type = row.Type,
                      .Value = row.Value,
                      .Address = GetNativeProcAddr(row.Address),
                      .Flags = row.Flags,
                      .Error = row.Error ? 1 : 0};
            return Ok;
        }
        const TRow& row = FRows[index];
        member = {.Name = row.Part.Name,
                  .Type = row.Type,
                  .Value = row.Part.Value,
                  .Flags = row.Part.Structured ? CanInspect : CanChange};
        return Ok;
    }
    TResult Refresh() override { return Start(); }
    uint32_t SetDisplayFlags(uint32_t flags) override {
        const uint32_t previous = std::exchange(FDisplayFlags, flags);
        if (!FLoading)
            Arrange();
        return previous;
    }
    TResult Inspect(TMemberList list, uint32_t index, Ref<IVornInspect>& inspect) override {
        if (index >= GetMemberCount(list) || list == TMemberList::Methods ||
            (list == TMemberList::Properties && !(FPropertyRows[index].Flags & CanInspect)))
            return FProc->Fail(TKernelError::InvalidRequest, Format("There is no member %d to inspect", index));
        const std::string expr =
            list == TMemberList::Data ? MemberExpr(FRows[index].Part.Name) : FPropertyRows[index].Expr;
        const auto member = New<TInspect>(*FProc, *FThread, expr, FFrame);
        inspect = member;
        return member->Start();
    }
    TResult SetRange(int32_t start, uint32_t count) override {
        if (FLoading)
            return FProc->Fail(TKernelError::InvalidRequest, "The value is still being read");
        if (FLocals || !FError.empty() || !FParts.Array || count == 0)
            return FProc->Fail(TKernelError::InvalidRequest, "The value has no range of elements");
        if (FBounds && (start < FBounds->first || start > FBounds->second))
            return FProc->Fail(TKernelError::InvalidRequest,
                               Format("The array has no element %d", static_cast<int64_t>(start)));
        // Never past the last element: gdb would read whatever memory follows.
        int64_t most = MaxRangeElements;
        if (FBounds)
            most = std::min(most, FBounds->second - start + 1);
        FPreviousRange = std::pair(FRangeStart, FRangeCount);
        FRangeStart = start;
        FRangeCount = static_cast<uint32_t>(std::min<int64_t>(count, most));
        return Start();
    }
    TResult Bind() override {
        if (FLoading)
            return FProc->Fail(TKernelError::InvalidRequest, "The value is still being read");
        if (FLocals || !FError.empty() || FAddress.empty())
            return FProc->Fail(TKernelError::InvalidRequest, "The value is no object in memory");
        FBinding = true;
        return Start();
    }
    int32_t GetRangeStart() override {
        if (FLoading)
            return 0;
        return FRangeCount ? FRangeStart : FLow;
    }
    void Close() override {
        FClosed = true;
        if (FLoading)
            return;
        FParts = {};
        FDeclared.clear();
        FRows.clear();
        FMethods.clear();
        FProperties.clear();
        FMethodRows.clear();
        FPropertyRows.clear();
        FRequested.clear();
        FValue.clear();
    }

private:
    /// A member of the value, with the type that the program names it by.
    struct TRow {
        TValueParts::TPart Part;
        std::string Type;
    };
    /// A method or a property of an object's class, as its class declares it.
    struct TClassRow {
        std::string Name, Type, Value;
        uint64_t Address = 0;
        uint32_t Flags = 0;
        bool Error = false;
        /// As for a field: the index into the ancestors of the class that declares it, -1 for the object's own.
        int Ancestor = -1;
        /// What a property that can be walked down to is read as: its field, or the object that its reader gave.
        std::string Expr;
        /// A property read on request has been read since the value was.
        bool Read = false;
    };

    /// Calls the reader of a property aside, once for each request however often it is asked meanwhile; what it
    /// answers stays with the property while the program stands where it was called, also where the value is read
    /// again meanwhile: a reader with side effects is called once there, however often the value is read.
    TResult ReadOnRequest(const TClassRow& row) {
        const std::string key = UpperCase(row.Name);
        if (const auto going = FReading.find(key); going != FReading.end())
            return going->second;
        auto read = std::make_shared<TClassRow>();
        const TResult pending = FProc->WorkAside().Run(
            TErrInfoKind::InspectMember, this,
            [this, read, expr = MemberExpr(row.Name), type = row.Type](TErrInfo& info) {
                std::string error;
                uint64_t held = TThread::NoObject;
                if (auto shown = FThread->ReadProperty(expr, FFrame, TSideEffects::Allowed, error, &held))
                    read->Value = error.empty() ? *std::move(shown) : error;
                if (!error.empty() && read->Value.empty())
                    read->Value = error;
                read->Error = !error.empty();
                if (error.empty() && held != TThread::NoObject && held != 0 && !type.empty()) {
                    read->Flags = CanInspect;
                    read->Expr = Format("%s(%s)^", type, Hex(held));
                }
                info.ErrVal = Ok;
            },
            [this, key, read, at = FThread->Standing()](bool done) {
                FReading.erase(key);
                // The program went on or was written to meanwhile: the answer holds no more.
                if (!done || at != FThread->Standing())
                    return;
                if (std::exchange(FRequestedAt, at) != at)
                    FRequested.clear();
                FRequested.insert_or_assign(key, *read);
                // A reading of the value under way takes it once it is over.
                if (!FLoading)
                    TakeRequested({&FProperties, &FPropertyRows});
            });
        if (IsDeferred(pending))
            FReading.emplace(key, pending);
        return pending;
    }

    /// Gives the properties read on request at this standing what their readers answered.
    void TakeRequested(std::initializer_list<std::vector<TClassRow>*> lists) {
        for (const auto& [key, read] : FRequested)
            for (auto* rows : lists)
                for (TClassRow& each : *rows)
                    if ((each.Flags & OnRequest) && SameText(each.Name, key)) {
                        each.Value = read.Value;
                        each.Error = read.Error;
                        each.Flags |= read.Flags;
                        each.Expr = read.Expr;
                        each.Read = true;
                    }
    }

    const std::vector<TClassRow>& ClassRows(TMemberList list) const {
        return list == TMemberList::Methods ? FMethodRows : FPropertyRows;
    }

    std::string MemberExpr(const std::string& name) const {
        if (FLocals)
            return name;
        if (!FParts.Array)
            return Format("(%s).%s", FExpr, name);
        // gdb indexes a dynamic array only through its pointer.
        return FDynamic ? Format("(%s)^%s", FExpr, name) : Format("(%s)%s", FExpr, name);
    }

    /// The type as the sources spell it: Pascal's names ignore case, and so do those that compare them. An array
    /// that has no name of its own is written as Pascal declares it, not as gdb's C does: one of fixed bounds with the
    /// lowest bound of each dimension, read from where its element 0 would lie.
    std::string TypeOf(const std::string& expr) {
        const std::string type = FThread->Respell(FThread->TypeName(expr, FFrame), FFrame);
        const size_t dimensions = FixedArrayDimensions(type);
        if (dimensions == 0)
            return PascalArrayType(type);
        // gdb names the bounds by number only; its Python reads the types of the indexes, where it has one.
        const auto bounds = FThread->TypeAnswer(
            "python exec(" + PythonString("_e = " + PythonString(expr) + std::string(ArrayBoundsScript)) + ")", FFrame);
        if (const TStrings named = bounds ? Split(FThread->Respell(*bounds, FFrame), "\t") : TStrings();
            named.size() == dimensions && std::ranges::none_of(named, &std::string::empty))
            return PascalArrayType(type, named);
        std::vector<int64_t> lows;
        std::string dimension = FThread->InC(expr, FFrame);
        for (size_t i = dimensions; i > 0; --i) {
            const auto low = LowInC(dimension);
            if (!low)
                return type;
            lows.push_back(*low);
            dimension = Format("(%s)[%d]", dimension, *low);
        }
        return PascalArrayType(type, lows);
    }

    /// A field's type as its class declares it, from one look at the declaration of each class that the value's
    /// fields come from, where gdb's C prints the field plainly ("ANSISTRING FCAPTION;"); nothing where it does not,
    /// as for an array's or a routine's declarator, which gdb is then asked of the field alone.
    std::optional<std::string> DeclaredType(const TValueParts::TPart& part,
                                            std::map<int, TTextMap<std::string>>& declared) {
        if (FLocals || FParts.Array)
            return std::nullopt;
        auto [fields, added] = declared.try_emplace(part.Ancestor);
        if (added) {
            const bool own = part.Ancestor < 0 || part.Ancestor >= static_cast<int>(FParts.Ancestors.size());
            FProc->Send("-gdb-set language c");
            const auto declaration =
                FThread->TypeAnswer(own ? "ptype/m " + FThread->InC(FExpr, FFrame)
                                        : "ptype/m struct " + UpperCase(FParts.Ancestors[part.Ancestor]),
                                    FFrame);
            FProc->Send("-gdb-set language auto");
            const auto isName = [](std::string_view word) {
                return !word.empty() &&
                       std::ranges::all_of(word, [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; });
            };
            for (const auto& line : declaration ? Split(*declaration, "\n") : TStrings()) {
                const std::string_view field = TrimView(line);
                const size_t blank = field.find(' ');
                if (blank == std::string_view::npos || !field.ends_with(';'))
                    continue;
                const std::string_view type = field.substr(0, blank),
                                       name = field.substr(blank + 1, field.size() - blank - 2);
                if (isName(type) && isName(name))
                    fields->second.emplace(name, type);
            }
        }
        const auto found = fields->second.find(part.Name);
        return found != fields->second.end() ? std::optional(found->second) : std::nullopt;
    }

    /// What the work aside read becomes what the walk shows, on the thread that asked; a walk whose reading was
    /// cut short (its program or gdb ended) shows why.
    void Arrived(bool done) {
        FLoading = false;
        FLastResult = FReadResult;
        if (!done) {
            FError = "The value was not read: the program went on or ended first";
            FLastResult = FProc->Fail(TKernelError::AlreadyRunning, FError);
        }
        if (FClosed) {
            Close();
            return;
        }
        // Read again where the program stands as it stood, the value keeps what the readers called there answered.
        if (FRequestedAt == FLoadedAt && FLoadedAt == FThread->Standing())
            TakeRequested({&FProperties});
        else
            FRequested.clear();
        Arrange();
    }

    /// The members in the order asked for: sorted within the fields of each class, so that each ancestor's fields
    /// stay together, or as declared.
    void Arrange() {
        FRows = FDeclared;
        FMethodRows = FMethods;
        FPropertyRows = FProperties;
        if (!(FDisplayFlags & SortByName) || FParts.Array)
            return;
        const auto group = [](int ancestor) { return ancestor < 0 ? INT_MAX : ancestor; };
        std::ranges::stable_sort(FRows, [&](const TRow& a, const TRow& b) {
            if (a.Part.Ancestor != b.Part.Ancestor)
                return group(a.Part.Ancestor) < group(b.Part.Ancestor);
            return CompareText(a.Part.Name, b.Part.Name) < 0;
        });
        for (auto* rows : {&FMethodRows, &FPropertyRows})
            std::ranges::stable_sort(*rows, [&](const TClassRow& a, const TClassRow& b) {
                if (a.Ancestor != b.Ancestor)
                    return group(a.Ancestor) < group(b.Ancestor);
                return CompareText(a.Name, b.Name) < 0;
            });
    }

    /// On the thread aside: reads the value, with the range it was given; a range that cannot be read gives way to
    /// the one before it, and the walk answers why.
    void ReadValue() {
        Resolve();
        if (std::exchange(FBinding, false))
            if (std::string error = BindHere(); !error.empty()) {
                Load();
                FReadResult = FProc->Fail(TKernelError::EvaluateFailed, error);
                return;
            }
        Load();
        if (FError.empty() || !FPreviousRange)
            return;
        const std::string error = FError;
        std::tie(FRangeStart, FRangeCount) = *std::exchange(FPreviousRange, std::nullopt);
        Load();
        FReadResult = FProc->Fail(TKernelError::EvaluateFailed, error);
    }

    /// On the thread aside: keeps where the value's object is now in a variable of gdb's own, which the walk reads
    /// from now on in place of its expression; such a variable outlives the frame and every stop of the session. An
    /// object reference keeps its object, anything else its own memory. Answers why it cannot.
    std::string BindHere() {
        static std::atomic<int> bound = 0;
        const std::string variable = Format("$bound%d", ++bound);
        // An object reference is a pointer to its class ("type = ^TITEM = class ...").
        const auto shape = FProc->Send(FThread->ConsoleAt("ptype " + FExpr, FFrame));
        const std::string_view type = shape ? TrimView(shape->Console) : std::string_view();
        const std::string_view firstLine = type.substr(0, type.find('\n'));
        const bool reference = FParts.Structured && !FParts.Array && firstLine.starts_with("type = ^") &&
                               firstLine.find("= class") != std::string_view::npos;
        const auto reply =
            FProc->Send(FThread->EvaluationAt(Format(reference ? "%s := %s" : "%s := @(%s)", variable, FExpr), FFrame));
        if (!reply)
            return FProc->LastErrorText();
        FExpr = reference ? variable : Format("(%s)^", variable);
        FAsked = FExpr;
        FFrame = 0;
        return {};
    }

    /// The frame and the expression that gdb reads, which the walk learns aside the first time it reads.
    void Resolve() {
        if (FPlace) {
            FFrame = FThread->FrameAt(*FPlace);
            FNoFrame = FThread->UnreadableFrame(FFrame);
            if (FNoFrame.empty())
                FExpr = FThread->IndexDynamicArrays(GdbExpression(FAsked), FFrame, &FNoFrame);
            FPlace.reset();
        }
        if (FCallFrame) {
            const uint32_t frame = std::exchange(FCallFrame, 0);
            if (frame > FThread->GetCallCount())
                FNoFrame = Format("There is no call frame %d", frame);
            else
                FNoFrame = FThread->UnreadableFrame(FFrame = frame - 1);
        }
    }

    void Load() {
        FError.clear();
        FAddress.clear();
        FShownType.clear();
        FValue.clear();
        FReadResult = Ok;
        FParts = {};
        FDeclared.clear();
        FMethods.clear();
        FProperties.clear();
        if (FProc->Running()) {
            FError = "Debug process is already running";
            return;
        }
        if (!FNoFrame.empty()) {
            FError = FNoFrame;
            FReadResult = FProc->Fail(TKernelError::InvalidRequest, FError);
            return;
        }
        if (FLocals)
            LoadLocals();
        else
            LoadValue();
        if (!FError.empty())
            return;
        // What a member's row shows comes with the value: nobody asks gdb for it afterwards.
        std::optional<std::string> elementType;
        std::map<int, TTextMap<std::string>> declared;
        for (auto& part : FParts.Parts) {
            std::string type;
            if (FParts.Array && elementType)
                type = *elementType;
            else if (auto field = DeclaredType(part, declared))
                type = FThread->Respell(*field, FFrame);
            else
                type = TypeOf(MemberExpr(part.Name));
            if (FParts.Array)
                elementType = type;
            // A field that holds an object or a typed pointer shows as its address inside the value around it, as
            // the value evaluated does, and is walked down to what it points at; an untyped pointer leads nowhere,
            // and neither does nil.
            else if (!part.Structured && IsAddressValue(part.Value) && !SameText(type, "Pointer"))
                part.Structured = true;
            FDeclared.push_back({std::move(part), std::move(type)});
        }
        FParts.Parts.clear();
        // gdb names the ancestors in the compiler's upper case; the declarations' spelling is what the user reads.
        for (auto& ancestor : FParts.Ancestors)
            ancestor = FThread->Respell(ancestor, FFrame);
        if (FLocals)
            return;
        LoadClassMembers();
        FShownType = TypeOf(FExpr);
        // A global's address stays where its routine does: one named alone, or with constant indexes, which no
        // pointer leads to.
        const std::string question = "address of " + FExpr;
        const bool global = IsPlainName(FExpr);
        if (const auto kept = global ? FThread->KeptInScope(FFrame, question) : std::nullopt) {
            FAddress = *kept;
            return;
        }
        std::string value, type, error;
        if (IsOk(FThread->EvaluateRaw("@(" + FExpr + ")", FFrame, value, type, error)) && error.empty())
            if (const auto address = ParseNumber(value)) {
                FAddress = AddrToString(GetNativeProcAddr(*address));
                // Its memory is the variable's own, not a field of an object that a method is called for.
                const std::string symbol = UpperCase(FThread->SymbolAt(*address)),
                                  name = UpperCase(FExpr.substr(0, FExpr.find('[')));
                if (global && (symbol == name || symbol.ends_with("_" + name)))
                    FThread->KeepInScope(FFrame, question, FAddress);
            }
    }

    /// "$00007FFFFFFFE320" as Pascal writes an address; not nil.
    static bool IsAddressValue(std::string_view value) {
        return value.size() > 1 && value.starts_with('$') &&
               std::all_of(value.begin() + 1, value.end(), [](char c) { return IsHexDigit(c); }) &&
               value.find_first_not_of("$0") != std::string_view::npos;
    }

    /// A name alone, or an element of it by constant indexes: "Entries[1]", not "Items[I]" nor "List^[1]".
    static bool IsPlainName(std::string_view expr) {
        if (expr.empty() || !(IsAsciiLetter(expr[0]) || expr[0] == '_'))
            return false;
        bool index = false;
        for (const char c : expr)
            if (c == '[' || c == ']')
                index = c == '[';
            else if (index ? !(IsDigit(c) || c == ',' || c == ' ' || c == '-')
                           : !(IsAsciiLetter(c) || IsDigit(c) || c == '_'))
                return false;
        return !index;
    }

    /// On the thread aside: an object's methods and properties, from the declarations of its class and of each of its
    /// ancestors in their sources, grouped by the class that declares them as the fields are. gdb is asked once,
    /// for the object's address: a method's address comes from the program's symbol table, a property that a field
    /// stands behind shows the field as read with the value, and one that a method reads is read by calling it only
    /// where getters are to be read, else on request.
    void LoadClassMembers() {
        if (FParts.Array || !FParts.Structured || !ormic::HasClassMembersReader())
            return;
        FProc->Send("-gdb-set language c");
        const auto reply =
            FProc->Send(FThread->EvaluationAt(Format("(unsigned long long)(%s)", FThread->InC(FExpr, FFrame)), FFrame));
        FProc->Send("-gdb-set language auto");
        const auto object = reply ? ParseNumber(reply->Result.Results.Get("value")) : std::nullopt;
        if (!object || !*object)
            return;
        // An object's class's table stands at its start. Its members are listed as its fields are, from the class
        // that the expression names it by: gdb's nearest ancestor of the value is the one above that class.
        auto classes = FThread->ClassChain(FThread->ReadWord(*object));
        if (!FParts.Ancestors.empty()) {
            const auto above = std::ranges::find_if(
                classes, [&](const auto& each) { return SameText(each.Name, FParts.Ancestors.back()); });
            if (above != classes.end() && above != classes.begin())
                classes.erase(classes.begin(), above - 1);
        } else if (!classes.empty())
            classes.erase(classes.begin(), classes.end() - 1);
        if (classes.empty())
            return;
        const std::vector<int> groups = GroupClasses(classes);

        struct TDeclared {
            size_t Class;
            ormic::TClassMember Member;
        };
        std::vector<TDeclared> methods, properties;
        for (size_t i = 0; i < classes.size(); ++i) {
            std::string unit = classes[i].LinkerUnit;
            if (unit.starts_with("P$"))
                unit.erase(0, 2);
            const std::string& source = FProc->Sources().UnitSource(unit);
            const auto members = source.empty() ? std::nullopt : ormic::FindClassMembers(source, classes[i].Name);
            if (!members)
                continue;
            for (const auto& method : members->Methods)
                methods.push_back({i, method});
            for (const auto& property : members->Properties)
                properties.push_back({i, property});
        }
        // The root's members first, as the fields are listed, each class's in the order it declares them.
        const auto rootFirst = [](const TDeclared& a, const TDeclared& b) { return a.Class > b.Class; };
        std::ranges::stable_sort(methods, rootFirst);
        std::ranges::stable_sort(properties, rootFirst);

        const auto& addresses = MethodAddresses(classes);
        for (const auto& [owner, method] : methods) {
            const auto at = addresses.find(Format("%s$_$%s_$__$$_%s", classes[owner].LinkerUnit,
                                                  UpperCase(classes[owner].Name), UpperCase(method.Name)));
            const uint64_t address = at != addresses.end() ? at->second : 0;
            FMethods.push_back({.Name = method.Name,
                                .Type = method.Visibility + " " + method.Declaration,
                                .Value = address ? AddrToString(GetNativeProcAddr(address)) : std::string(),
                                .Address = address,
                                .Ancestor = groups[owner]});
        }
        // A property declared again lower down ("property Text;" to publish it) is listed once, where the object's
        // class declares it last; its type and reader are those of the declaration that gives them.
        std::set<std::string> listed;
        std::vector<bool> hidden(properties.size());
        for (size_t i = properties.size(); i > 0; --i)
            hidden[i - 1] = !listed.insert(UpperCase(properties[i - 1].Member.Name)).second;
        for (size_t i = 0; i < properties.size(); ++i) {
            const auto& [owner, property] = properties[i];
            if (hidden[i])
                continue;
            std::string type = property.Type;
            ormic::TPropertyDecl decl = property.Property;
            for (const auto& [above, other] : properties)
                if (above > owner && SameText(other.Name, property.Name)) {
                    if (type.empty())
                        type = other.Type;
                    if (decl.Reader.empty())
                        decl = other.Property;
                }
            FProperties.push_back(PropertyRow(property, std::move(type), decl, groups[owner]));
        }
    }

    /// The ancestors' group of each class of the object, its own first (-1); a class that no field named is added
    /// to them, so that the ancestors stay root first.
    std::vector<int> GroupClasses(const std::vector<TThread::TClassEntry>& classes) {
        std::vector<std::string> ancestors;
        for (size_t i = classes.size(); i > 1; --i)
            ancestors.push_back(FThread->Respell(classes[i - 1].Name, FFrame));
        std::vector<int> moved(FParts.Ancestors.size(), -1);
        for (size_t i = 0; i < FParts.Ancestors.size(); ++i)
            for (size_t j = 0; j < ancestors.size(); ++j)
                if (SameText(FParts.Ancestors[i], ancestors[j]))
                    moved[i] = static_cast<int>(j);
        std::vector<int> groups{-1};
        if (std::ranges::find(moved, -1) == moved.end()) {
            for (auto& row : FDeclared)
                if (row.Part.Ancestor >= 0)
                    row.Part.Ancestor = moved[row.Part.Ancestor];
            FParts.Ancestors = ancestors;
            for (size_t i = 1; i < classes.size(); ++i)
                groups.push_back(static_cast<int>(classes.size() - 1 - i));
            return groups;
        }
        // gdb named an ancestor that the class's table does not: its fields' groups stay as they are.
        for (size_t i = 1; i < classes.size(); ++i) {
            const std::string& name = ancestors[classes.size() - 1 - i];
            auto found = std::ranges::find_if(FParts.Ancestors, [&](const auto& a) { return SameText(a, name); });
            if (found == FParts.Ancestors.end())
                found = FParts.Ancestors.insert(FParts.Ancestors.end(), name);
            groups.push_back(static_cast<int>(found - FParts.Ancestors.begin()));
        }
        return groups;
    }

    /// Where the methods of the object's classes start, by the linker's name less its parameters
    /// ("P$PROPS$_$TPART_$__$$_GETTEXT"): the first of a method's overloads. Looked up once for the walk's classes,
    /// and again only when the value is of other classes.
    const std::map<std::string, uint64_t>& MethodAddresses(const std::vector<TThread::TClassEntry>& classes) {
        std::set<std::string> prefixes;
        for (const auto& each : classes)
            prefixes.insert(Format("%s$_$%s_$__$$_", each.LinkerUnit, UpperCase(each.Name)));
        if (prefixes == FAddressesOf)
            return FAddresses;
        FAddressesOf = prefixes;
        auto& addresses = FAddresses;
        addresses.clear();
        std::vector<TFuncEntry> entries;
        for (const auto& unit : FProc->Units().All()) {
            if (!unit->GetHasDebug() || !IsOk(unit->GetFuncEntries(entries)))
                continue;
            for (const auto& entry : entries) {
                const size_t methodAt = entry.Name.find("_$__$$_");
                if (methodAt == std::string::npos || !prefixes.contains(entry.Name.substr(0, methodAt + 7)))
                    continue;
                const size_t end = entry.Name.find('$', methodAt + 7);
                addresses.try_emplace(entry.Name.substr(0, end), GetFlatAddr(entry.Address));
            }
        }
        return addresses;
    }

    TClassRow PropertyRow(const ormic::TClassMember& property, std::string type, const ormic::TPropertyDecl& decl,
                          int group) {
        TClassRow row{.Name = property.Name, .Type = std::move(type), .Ancestor = group};
        if (decl.Reader.empty() || decl.HasParameters)
            return row;
        // A field that the value holds: as it was read with it.
        if (const auto field = std::ranges::find_if(
                FDeclared, [&](const TRow& each) { return SameText(each.Part.Name, decl.Reader); });
            field != FDeclared.end()) {
            row.Value = field->Part.Value;
            row.Flags = field->Part.Structured ? CanInspect : 0;
            row.Expr = MemberExpr(field->Part.Name);
            return row;
        }
        // Any other reader, a method or a field's field, is read only on request, where it may call the program.
        row.Flags = OnRequest;
        if (!(FDisplayFlags & GetterProperties))
            return row;
        std::string error;
        uint64_t held = TThread::NoObject;
        if (auto shown = FThread->ReadProperty(MemberExpr(property.Name), FFrame, TSideEffects::Allowed, error, &held))
            row.Value = error.empty() ? *std::move(shown) : error;
        row.Error = !error.empty();
        row.Read = true;
        if (error.empty() && held != TThread::NoObject && held != 0 && !row.Type.empty()) {
            row.Flags |= CanInspect;
            row.Expr = Format("%s(%s)^", row.Type, Hex(held));
        }
        return row;
    }

    void LoadValue() {
        std::string raw;
        const uint32_t own = FFrame;
        // A name of a routine around a nested one hides a global of that name, which gdb would read.
        if (!FLocals)
            if (const auto outer = FThread->FrameHidingGlobal(FAsked, FFrame)) {
                FFrame = *outer;
                FExpr = FThread->IndexDynamicArrays(GdbExpression(FAsked), FFrame, &FError);
                if (!FError.empty())
                    return;
            }
        if (!FThread->PrepareEvaluation(FExpr, TSideEffects::None, FError))
            return;
        FReadResult = FThread->EvaluateRaw(FExpr, FFrame, raw, FType, FError);
        if (!IsOk(FReadResult) && FError.empty())
            FError = FProc->LastErrorText();
        // A nested routine reads the names of the routines around it in their frames, and so do the value's members.
        if (const std::string missing = IsOk(FReadResult) ? MissingSymbolOf(FError) : std::string(); !missing.empty()) {
            std::string why;
            if (const auto outer = FThread->FrameDeclaring(missing, FFrame, why)) {
                FFrame = *outer;
                std::string outOfRange;
                FExpr = FThread->IndexDynamicArrays(GdbExpression(FAsked), FFrame, &outOfRange);
                if (!outOfRange.empty()) {
                    FError = std::move(outOfRange);
                    return;
                }
                FReadResult = FThread->EvaluateRaw(FExpr, FFrame, raw, FType, FError);
            }
            if (!why.empty())
                FError = std::move(why);
        }
        // Names of several routines, or of routines around mixed with the nested routine's own, are each read in the
        // frame of the routine that declares them.
        if (IsOk(FReadResult) && !MissingSymbolOf(FError).empty())
            if (const auto text = FThread->WithOuterNames(GdbExpression(FAsked), own)) {
                FFrame = own;
                std::string outOfRange;
                FExpr = FThread->IndexDynamicArrays(*text, FFrame, &outOfRange);
                FError = std::move(outOfRange);
                if (!FError.empty())
                    return;
                FReadResult = FThread->EvaluateRaw(FExpr, FFrame, raw, FType, FError);
            }
        if (!FError.empty() && IsOk(FReadResult)) {
            // A property, which gdb does not know, shows as a plain value where it can be read without a call.
            std::string propertyError;
            if (auto shown = FThread->ReadProperty(FExpr, FFrame, TSideEffects::None, propertyError)) {
                FError = propertyError;
                FValue = *std::move(shown);
                FParts = {};
                return;
            }
        }
        if (!FError.empty())
            return;
        FValue = FThread->Respell(PascalValue(raw), FFrame);
        FParts = ValueParts(raw);
        RespellParts();
        if (FParts.Array)
            LoadElements();
    }

    /// Names the elements by their own index, and with a range set reads just those elements.
    void LoadElements() {
        FDynamic = IsDynamicArrayType(FType);
        FBounds = Bounds();
        FLow = FBounds ? static_cast<int32_t>(FBounds->first) : 0;
        int32_t first = FLow;
        if (FRangeCount && FBounds && FRangeStart > FBounds->second) {
            // The array shrank below the range: list it whole again.
            FRangeCount = 0;
        }
        if (FRangeCount) {
            int64_t count = FRangeCount;
            if (FBounds)
                count = std::min(count, FBounds->second - FRangeStart + 1);
            // Only gdb's C reads a slice of memory as an array.
            FProc->Send("-gdb-set language c");
            const std::string base = Format(FDynamic ? "(*(%s))" : "(%s)", FThread->InC(FExpr, FFrame));
            const auto reply = FProc->Send(FThread->EvaluationAt(Format("%s[%d]@%d", base, FRangeStart, count), FFrame),
                                           TKernelError::EvaluateFailed, &FReadResult);
            FProc->Send("-gdb-set language auto");
            if (!reply) {
                FError = FProc->LastErrorText();
                FParts = {};
                return;
            }
            FParts = ValueParts(reply->Result.Results.Get("value"));
            RespellParts();
            FParts.Array = FParts.Structured = true;
            first = FRangeStart;
        }
        for (size_t i = 0; i < FParts.Parts.size(); ++i)
            FParts.Parts[i].Name = Format("[%d]", first + static_cast<int64_t>(i));
    }

    /// The bounds of the array. A dynamic array keeps its highest index just before its first element; a static
    /// one's low bound is where element 0 would lie before it. gdb's C reads both safely, and its element
    /// addresses keep the Pascal bounds.
    std::optional<std::pair<int64_t, int64_t>> Bounds() {
        FProc->Send("-gdb-set language c");
        const std::string expr = FThread->InC(FExpr, FFrame);
        if (FDynamic) {
            const auto high = IntegerInC(Format("*((long long*)(%s) - 1)", expr));
            return high ? std::optional(std::pair(int64_t{0}, *high)) : std::nullopt;
        }
        // A static array's bounds are its type's: kept for the routine.
        const std::string question = "bounds of " + expr;
        if (const auto kept = FThread->KeptInScope(FFrame, question)) {
            const size_t blank = kept->find(' ');
            const auto low = TryStrToInt64(kept->substr(0, blank)), high = TryStrToInt64(kept->substr(blank + 1));
            if (low && high)
                return std::pair(*low, *high);
        }
        const auto low = LowInC(expr);
        const auto count = IntegerInC(Format("(long long)(sizeof(%s) / sizeof((%s)[0]))", expr, expr));
        if (!low || !count || *count < 1)
            return std::nullopt;
        FThread->KeepInScope(FFrame, question, Format("%d %d", *low, *low + *count - 1));
        return std::pair(*low, *low + *count - 1);
    }

    /// Names and values of the parts as the sources spell them.
    void RespellParts() {
        for (auto& part : FParts.Parts) {
            part.Name = FThread->Respell(part.Name, FFrame);
            part.Value = FThread->Respell(part.Value, FFrame);
        }
    }

    /// The lowest index of an array of fixed bounds that gdb's C reads, whose element addresses keep the bounds.
    std::optional<int64_t> LowInC(const std::string& cExpr) {
        return IntegerInC(
            Format("(long long)((char*)&(%s) - (char*)&(%s)[0]) / (long long)sizeof((%s)[0])", cExpr, cExpr, cExpr));
    }

    std::optional<int64_t> IntegerInC(const std::string& expr) {
        FProc->Send("-gdb-set language c");
        const auto reply = FProc->Send(FThread->EvaluationAt(expr, FFrame));
        FProc->Send("-gdb-set language auto");
        return reply ? ParseInteger(reply->Result.Results.Get("value")) : std::nullopt;
    }

    void LoadLocals() {
        FParts = {};
        FParts.Structured = true;
        TResult result;
        const auto reply = FProc->Send(Format("-stack-list-variables %s --all-values", FThread->Select(FFrame)),
                                       TKernelError::InvalidRequest, &result);
        FReadResult = result;
        if (!reply) {
            FError = FProc->LastErrorText();
            return;
        }
        // The compiler names a function's result more than once ("result", "RESULT", "$result"): one Pascal name,
        // listed once, without the compiler's "$".
        std::set<std::string> listed;
        std::string before;
        if (const mi::TValue* variables = reply->Result.Results.Find("variables"))
            for (const auto& [key, variable] : variables->Items()) {
                const std::string name = variable.Get("name");
                const std::string previous = std::exchange(before, name);
                const bool added = IsCompilerAdded(name, previous) || IsOpenArrayHigh(name, previous);
                // The method's own object is Self, whatever the compiler calls it.
                const std::string_view bare = SameText(name, "this")  ? std::string_view("Self")
                                              : name.starts_with('$') ? std::string_view(name).substr(1)
                                                                      : std::string_view(name);
                if (added || !listed.insert(LowerCase(bare)).second)
                    continue;
                std::string value, type, error;
                // Strings, objects and arrays show as what they stand for, as everywhere; the object of a method is
                // read as Self, by which its type is found, where "this" read as a bare address.
                FThread->EvaluateRaw(bare == "Self" ? "Self" : name, FFrame, value, type, error);
                if (!error.empty())
                    value = variable.Get("value");
                // A typed pointer shows what it points at, after a "^", and is walked down to it as an object is.
                FParts.Parts.push_back({FThread->Respell(bare, FFrame), FThread->Respell(PascalValue(value), FFrame),
                                        ValueParts(value).Structured, -1});
            }
    }

    Ref<TProc> FProc;
    Ref<TThread> FThread;
    /// The expression as it was asked for, and as gdb reads it.
    std::string FAsked, FExpr;
    uint32_t FFrame;
    bool FLocals;
    /// Until the walk has read once: the place whose frame an expression is read in, or the call frame of locals.
    std::optional<TCodePos> FPlace;
    uint32_t FCallFrame = 0;
    /// Why the locals of the frame asked for cannot be read.
    std::string FNoFrame;
    /// What the walk answered last, and while it reads aside the deferred answer of that reading.
    TResult FLastResult = Ok, FPending = Ok;
    /// What the reading aside answers, handed over when it is over.
    TResult FReadResult = Ok;
    /// Read aside, not to be touched by the thread that asked until it is over.
    std::atomic<bool> FLoading = false;
    bool FClosed = false;
    /// The next reading binds the walk first.
    bool FBinding = false;
    std::string FValue, FType, FError, FAddress;
    /// The type as the program names it.
    std::string FShownType;
    /// The members' parts are taken into FDeclared as they are read, FRows lists them as shown.
    TValueParts FParts;
    std::vector<TRow> FDeclared, FRows;
    /// An object's methods and properties as read, and as shown; the ancestors' first, root first.
    std::vector<TClassRow> FMethods, FProperties, FMethodRows, FPropertyRows;
    /// The properties whose readers are being called aside, by name in upper case, with the answer deferred.
    std::map<std::string, TResult> FReading;
    /// Where the thread stood (TThread::Standing) when the value's reading began.
    uint64_t FLoadedAt = 0;
    /// What the readers of the properties read on request answered, by name in upper case, and where the thread stood
    /// then.
    std::map<std::string, TClassRow> FRequested;
    uint64_t FRequestedAt = 0;
    /// Where the methods of those classes start.
    std::set<std::string> FAddressesOf;
    std::map<std::string, uint64_t> FAddresses;
    uint32_t FDisplayFlags = 0;
    /// The range before SetRange gave another, which the walk goes back to when the new one cannot be read.
    std::optional<std::pair<int32_t, uint32_t>> FPreviousRange;
    /// The elements listed: all when the count is 0.
    int32_t FRangeStart = 0;
    uint32_t FRangeCount = 0;
    int32_t FLow = 0;
    bool FDynamic = false;
    std::optional<std::pair<int64_t, int64_t>> FBounds;
};

}  // namespace

TResult TThread::Inspect(std::string_view expr, const TCodePos& place, Ref<IVornInspect>& inspect) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    const auto walk = New<TInspect>(FProc, *this, expr, place);
    inspect = walk;
    return walk->Start();
}

TResult TThread::InspectLocals(const TCodePos&, uint32_t frame, Ref<IVornInspect>& inspect) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    if (frame < 1)
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    const auto walk = New<TInspect>(FProc, *this, frame);
    inspect = walk;
    return walk->Start();
}

}  // namespace vorn::gdb
