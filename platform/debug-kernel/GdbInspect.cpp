#include "base/Format.h"
#include "base/Text.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/PascalValues.h"

namespace vorn::gdb {
namespace {

constexpr uint32_t CanChange = 0x1, CanInspect = 0x2;
constexpr uint32_t KindWithMembers = 0, KindPlain = 1, KindFailed = 3;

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
    uint32_t GetStatus() override { return 0; }
    bool GetError() override { return !FError.empty(); }
    std::string GetExpression() override { return FExpr; }
    std::string GetFullExpression() override { return FExpr; }
    std::string GetTypeName() override {
        if (FType.empty() && !FLocals && FError.empty())
            FType = TypeOf(FExpr);
        return FType;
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
    uint32_t SetDisplayFlags(uint32_t flags) override { return std::exchange(FDisplayFlags, flags); }
    TResult Inspect(TMemberList list, uint32_t index, Ref<IVornInspect>& inspect) override {
        if (list != TMemberList::Data || index >= FParts.Parts.size())
            return FProc->Fail(TKernelError::InvalidRequest, Format("There is no member %d", index));
        inspect = New<TInspect>(*FProc, *FThread, MemberExpr(index), FFrame, false);
        return Ok;
    }
    void Close() override {
        FParts = {};
        FValue.clear();
    }

private:
    std::string MemberExpr(uint32_t index) const {
        const std::string& name = FParts.Parts[index].Name;
        if (FLocals)
            return name;
        return FParts.Array ? Format("(%s)%s", FExpr, name) : Format("(%s).%s", FExpr, name);
    }

    std::string TypeOf(const std::string& expr) {
        FProc->Send("-gdb-set language c");
        const auto reply = FProc->Send(Format("-interpreter-exec %s console %s", FThread->Select(FFrame),
                                              mi::Quote("whatis " + UpperCaseNames(expr))));
        FProc->Send("-gdb-set language auto");
        return reply && reply->Console.starts_with("type = ") ? std::string(TrimView(reply->Console.substr(7)))
                                                              : std::string();
    }

    void Load() {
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
        if (!FError.empty())
            return;
        FValue = PascalValue(raw);
        FParts = ValueParts(raw);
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
                FParts.Parts.push_back({variable.Get("name"), PascalValue(value), value.starts_with("{"), -1});
            }
    }

    Ref<TProc> FProc;
    Ref<TThread> FThread;
    std::string FExpr;
    uint32_t FFrame;
    bool FLocals;
    TResult FLastResult = Ok;
    std::string FValue, FType, FError, FAddress;
    TValueParts FParts;
    uint32_t FDisplayFlags = 0;
};

}  // namespace

TResult TThread::Inspect(std::string_view expr, const TCodePos&, Ref<IVornInspect>& inspect) {
    if (FProc.Running())
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    inspect = New<TInspect>(FProc, *this, GdbExpression(expr), 0, false);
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
