#include <climits>
#include <optional>
#include <tuple>

#include "base/Format.h"
#include "base/Text.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/PascalValues.h"

namespace vorn::gdb {
namespace {

constexpr uint32_t CanChange = 0x1, CanInspect = 0x2;
constexpr uint32_t StatusHasRange = 0x2, StatusCanModify = 0x8, StatusRangeLimited = 0x10;
constexpr uint32_t KindWithMembers = 0, KindPlain = 1, KindFailed = 3;
constexpr uint32_t SortByName = 0x40;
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

/// The walk over one value of a stopped thread, or over the local variables of one of its frames.
class TInspect : public IVornInspect {
public:
    TInspect(TProc& proc, TThread& thread, std::string expr, uint32_t frame, bool locals)
        : FProc(&proc), FThread(&thread), FExpr(std::move(expr)), FFrame(frame), FLocals(locals) {
        Load();
    }

    TResult GetLastResult() override { return FLastResult; }
    uint32_t GetKind() override {
        if (!FError.empty())
            return KindFailed;
        return FLocals || FParts.Structured ? KindWithMembers : KindPlain;
    }
    uint32_t GetStatus() override {
        if (!FError.empty() || FLocals)
            return 0;
        if (FParts.Array)
            return StatusHasRange | (FRangeCount ? StatusRangeLimited : 0);
        return FParts.Structured ? 0 : StatusCanModify;
    }
    bool GetError() override { return !FError.empty(); }
    std::string GetExpression() override { return FExpr; }
    std::string GetFullExpression() override { return FExpr; }
    std::string GetTypeName() override {
        if (FShownType.empty() && !FLocals && FError.empty())
            FShownType = TypeOf(FExpr);
        return FShownType;
    }
    std::string GetAddress() override {
        if (FAddress.empty() && !FLocals && FError.empty()) {
            std::string value, type, error;
            if (IsOk(FThread->EvaluateRaw("@(" + FExpr + ")", FFrame, value, type, error)) && error.empty())
                if (const auto address = ParseNumber(value))
                    FAddress = AddrToString(GetNativeProcAddr(*address));
        }
        return FAddress;
    }
    std::string GetValue() override { return FValue; }
    std::string GetErrorText() override { return FError; }

    uint32_t GetMemberCount(TMemberList list) override {
        return list == TMemberList::Data ? static_cast<uint32_t>(FParts.Parts.size()) : 0;
    }
    uint32_t GetAncestorCount() override { return static_cast<uint32_t>(FParts.Ancestors.size()); }
    TResult GetAncestor(uint32_t index, TInspectAncestor& ancestor) override {
        if (index >= FParts.Ancestors.size())
            return FProc->Fail(TKernelError::InvalidRequest, Format("There is no ancestor %d", index));
        ancestor = {.Name = FParts.Ancestors[index]};
        bool found = false;
        for (size_t i = 0; i < FParts.Parts.size(); ++i)
            if (FParts.Parts[i].Ancestor == static_cast<int>(index)) {
                if (!found)
                    ancestor.MemberStart = static_cast<int32_t>(i);
                found = true;
                ++ancestor.MemberCount;
            }
        return Ok;
    }
    TResult GetMember(TMemberList list, uint32_t index, TInspectMember& member) override {
        if (list != TMemberList::Data || index >= FParts.Parts.size())
            return FProc->Fail(TKernelError::InvalidRequest, Format("There is no member %d", index));
        const auto& part = FParts.Parts[index];
        member = {.Name = part.Name,
                  .Type = TypeOf(MemberExpr(index)),
                  .Value = part.Value,
                  .Flags = part.Structured ? CanInspect : CanChange};
        return Ok;
    }
    TResult Refresh() override {
        Load();
        return FLastResult;
    }
    uint32_t SetDisplayFlags(uint32_t flags) override {
        const uint32_t previous = std::exchange(FDisplayFlags, flags);
        // Back to declaration order needs the value read again.
        if ((previous ^ flags) & SortByName)
            Load();
        return previous;
    }
    TResult Inspect(TMemberList list, uint32_t index, Ref<IVornInspect>& inspect) override {
        if (list != TMemberList::Data || index >= FParts.Parts.size())
            return FProc->Fail(TKernelError::InvalidRequest, Format("There is no member %d", index));
        inspect = New<TInspect>(*FProc, *FThread, MemberExpr(index), FFrame, false);
        return Ok;
    }
    TResult SetRange(int32_t start, uint32_t count) override {
        if (FLocals || !FError.empty() || !FParts.Array || count == 0)
            return FProc->Fail(TKernelError::InvalidRequest, "The value has no range of elements");
        if (FBounds && (start < FBounds->first || start > FBounds->second))
            return FProc->Fail(TKernelError::InvalidRequest,
                               Format("The array has no element %d", static_cast<int64_t>(start)));
        // Never past the last element: gdb would read whatever memory follows.
        int64_t most = MaxRangeElements;
        if (FBounds)
            most = std::min(most, FBounds->second - start + 1);
        const auto previous = std::pair(FRangeStart, FRangeCount);
        FRangeStart = start;
        FRangeCount = static_cast<uint32_t>(std::min<int64_t>(count, most));
        Load();
        if (FError.empty())
            return FLastResult;
        const std::string error = FError;
        std::tie(FRangeStart, FRangeCount) = previous;
        Load();
        return FProc->Fail(TKernelError::EvaluateFailed, error);
    }
    int32_t GetRangeStart() override { return FRangeCount ? FRangeStart : FLow; }
    void Close() override {
        FParts = {};
        FValue.clear();
    }

private:
    std::string MemberExpr(uint32_t index) const {
        const std::string& name = FParts.Parts[index].Name;
        if (FLocals)
            return name;
        if (!FParts.Array)
            return Format("(%s).%s", FExpr, name);
        // gdb indexes a dynamic array only through its pointer.
        return FDynamic ? Format("(%s)^%s", FExpr, name) : Format("(%s)%s", FExpr, name);
    }

    /// The type as the sources spell it: Pascal's names ignore case, and so do those that compare them.
    std::string TypeOf(const std::string& expr) { return FThread->Respell(FThread->TypeName(expr, FFrame), FFrame); }

    void Load() {
        ReadValue();
        // Sorted within the fields of each class, so that each ancestor's fields stay together.
        if ((FDisplayFlags & SortByName) && !FParts.Array)
            std::ranges::stable_sort(FParts.Parts, [](const TValueParts::TPart& a, const TValueParts::TPart& b) {
                const auto group = [](int ancestor) { return ancestor < 0 ? INT_MAX : ancestor; };
                if (a.Ancestor != b.Ancestor)
                    return group(a.Ancestor) < group(b.Ancestor);
                return CompareText(a.Name, b.Name) < 0;
            });
    }

    void ReadValue() {
        FError.clear();
        FAddress.clear();
        FLastResult = Ok;
        if (FProc->Running()) {
            FError = "Debug process is already running";
            return;
        }
        if (FLocals) {
            LoadLocals();
            return;
        }
        std::string raw;
        if (!FThread->PrepareEvaluation(FExpr, TSideEffects::None, FError))
            return;
        FLastResult = FThread->EvaluateRaw(FExpr, FFrame, raw, FType, FError);
        if (!IsOk(FLastResult) && FError.empty())
            FError = FProc->LastErrorText();
        if (!FError.empty() && IsOk(FLastResult)) {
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
            const auto reply = FProc->Send(Format("-data-evaluate-expression %s %s", FThread->Select(FFrame),
                                                  mi::Quote(Format("%s[%d]@%d", base, FRangeStart, count))),
                                           TKernelError::EvaluateFailed, &FLastResult);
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
        const auto low = IntegerInC(
            Format("(long long)((char*)&(%s) - (char*)&(%s)[0]) / (long long)sizeof((%s)[0])", expr, expr, expr));
        const auto count = IntegerInC(Format("(long long)(sizeof(%s) / sizeof((%s)[0]))", expr, expr));
        if (!low || !count || *count < 1)
            return std::nullopt;
        return std::pair(*low, *low + *count - 1);
    }

    /// Names and values of the parts as the sources spell them.
    void RespellParts() {
        for (auto& part : FParts.Parts) {
            part.Name = FThread->Respell(part.Name, FFrame);
            part.Value = FThread->Respell(part.Value, FFrame);
        }
    }

    std::optional<int64_t> IntegerInC(const std::string& expr) {
        FProc->Send("-gdb-set language c");
        const auto reply =
            FProc->Send(Format("-data-evaluate-expression %s %s", FThread->Select(FFrame), mi::Quote(expr)));
        FProc->Send("-gdb-set language auto");
        return reply ? ParseInteger(reply->Result.Results.Get("value")) : std::nullopt;
    }

    void LoadLocals() {
        FParts = {};
        FParts.Structured = true;
        TResult result;
        const auto reply = FProc->Send(Format("-stack-list-variables %s --all-values", FThread->Select(FFrame)),
                                       TKernelError::InvalidRequest, &result);
        FLastResult = result;
        if (!reply) {
            FError = FProc->LastErrorText();
            return;
        }
        if (const mi::TValue* variables = reply->Result.Results.Find("variables"))
            for (const auto& [key, variable] : variables->Items()) {
                std::string value, type, error;
                // Strings, objects and arrays show as what they stand for, as everywhere.
                FThread->EvaluateRaw(variable.Get("name"), FFrame, value, type, error);
                if (!error.empty())
                    value = variable.Get("value");
                FParts.Parts.push_back({FThread->Respell(variable.Get("name"), FFrame),
                                        FThread->Respell(PascalValue(value), FFrame), value.starts_with("{"), -1});
            }
    }

    Ref<TProc> FProc;
    Ref<TThread> FThread;
    std::string FExpr;
    uint32_t FFrame;
    bool FLocals;
    TResult FLastResult = Ok;
    std::string FValue, FType, FError, FAddress;
    /// The type as the program names it.
    std::string FShownType;
    TValueParts FParts;
    uint32_t FDisplayFlags = 0;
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
    const uint32_t frame = FrameAt(place);
    inspect = New<TInspect>(FProc, *this, IndexDynamicArrays(GdbExpression(expr), frame), frame, false);
    return Ok;
}

TResult TThread::InspectLocals(const TCodePos&, uint32_t frame, Ref<IVornInspect>& inspect) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    if (frame < 1 || frame > GetCallCount())
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    inspect = New<TInspect>(FProc, *this, std::string(), frame - 1, true);
    return Ok;
}

}  // namespace vorn::gdb
