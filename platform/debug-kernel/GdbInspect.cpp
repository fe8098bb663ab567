/*
 * Carries one inspected value from the request to what callers read out of it. Start hands the
 * reading to the process's aside worker, where ReadValue settles the frame, binds if asked and
 * fills FDeclared, FMethods and FProperties. Arrived then takes the result over on the asking
 * thread, and Arrange copies those lists into the rows that are shown. FLoading divides the two
 * sides: while it is set, the lists belong to the worker and the calls here hold back what is
 * being read. SetRange, Bind and Refresh go through Start again, while Inspect opens a member as a
 * walk of its own.
 */
#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "debug-kernel/GdbInspect.h"

namespace vorn::gdb {

// A call while a reading is under way starts nothing and gets that reading's deferred answer, so a
// walk has at most one reading at a time.
TResult TInspect::Start() {
    if (FLoading)
        return FPending;
    FLoading = true;
    // Noted before the work is handed over, so that Arrived can tell whether the thread has moved
    // between the request and its completion.
    FLoadedAt = FThread->Standing();
    const TResult pending = FProc->WorkAside().Run(
        TErrInfoKind::InspectResult, this,
        [this](TErrInfo& info) {
            ReadValue();
            info.ErrVal = FReadResult;
        },
        [this](bool done) { Arrived(done); });
    // Without a deferred answer nothing is pending. The flag has to drop here, or each later Start
    // would return an old FPending and the getters would stay empty.
    if (!IsDeferred(pending)) {
        FLoading = false;
        FLastResult = pending;
        return pending;
    }
    FPending = pending;
    return pending;
}

uint32_t TInspect::GetKind() {
    if (FLoading)
        return KindPlain;
    if (!FError.empty())
        return KindFailed;
    return FLocals || FParts.Structured ? KindWithMembers : KindPlain;
}

uint32_t TInspect::GetStatus() {
    if (FLoading || !FError.empty() || FLocals)
        return 0;
    if (FParts.Array)
        return StatusHasRange | (FRangeCount ? StatusRangeLimited : 0);
    return FParts.Structured ? 0 : StatusCanModify;
}

// The zero while loading is also what guards GetMember and Inspect: their index checks then refuse
// every index before a row is touched.
uint32_t TInspect::GetMemberCount(TMemberList list) {
    if (FLoading)
        return 0;
    if (list == TMemberList::Data)
        return static_cast<uint32_t>(FRows.size());
    return static_cast<uint32_t>(ClassRows(list).size());
}

TResult TInspect::GetAncestor(uint32_t index, TInspectAncestor& ancestor) {
    if (FLoading || index >= FParts.Ancestors.size())
        return FProc->Fail(TKernelError::InvalidRequest, Format("There is no ancestor %d", index));
    ancestor = {.Name = FParts.Ancestors[index]};
    // Gives the first row and the number of rows that an ancestor declares. A start and a count
    // describe them only because the rows of one class stand together: for rows of ancestors 0, 0,
    // 1, -1, ancestor 0 gets start 0 and count 2, ancestor 1 start 2 and count 1. With no such
    // row, the start is left as it was.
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

TResult TInspect::GetMember(TMemberList list, uint32_t index, TInspectMember& member) {
    if (index >= GetMemberCount(list))
        return FProc->Fail(TKernelError::InvalidRequest, Format("There is no member %d", index));
    if (list != TMemberList::Data) {
        const TClassRow& row = ClassRows(list)[index];
        // Asked with getters to be read, a property that its reader has to be called for is read aside.
        if (list == TMemberList::Properties && (row.Flags & OnRequest) && !row.Read &&
            ((FDisplayFlags & GetterProperties) || FReading.contains(UpperCase(row.Name)))) {
            // The row is named while its value is read.
            member = {.Name = row.Name, .Type = row.Type, .Flags = row.Flags};
            // A property whose reader is already being called gets that call's deferred answer
            // again, also when the getter flag has been cleared since.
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

uint32_t TInspect::SetDisplayFlags(uint32_t flags) {
    const uint32_t previous = std::exchange(FDisplayFlags, flags);
    // Only the order of the rows changes, so gdb is not asked again. During a reading the lists
    // are the worker's, and Arrived arranges them with the new flags.
    if (!FLoading)
        Arrange();
    return previous;
}

TResult TInspect::Inspect(TMemberList list, uint32_t index, Ref<IVornInspect>& inspect) {
    if (index >= GetMemberCount(list) || list == TMemberList::Methods ||
        (list == TMemberList::Properties && !(FPropertyRows[index].Flags & CanInspect)))
        return FProc->Fail(TKernelError::InvalidRequest, Format("There is no member %d to inspect", index));
    // A field is reached through this walk's own expression, a property through what it was read
    // as. The child walk gets finished gdb text and the frame, so it has no place to resolve.
    const std::string expr = list == TMemberList::Data ? MemberExpr(FRows[index].Part.Name) : FPropertyRows[index].Expr;
    const auto member = New<TInspect>(*FProc, *FThread, expr, FFrame);
    inspect = member;
    return member->Start();
}

TResult TInspect::SetRange(int32_t start, uint32_t count) {
    if (FLoading)
        return FProc->Fail(TKernelError::InvalidRequest, "The value is still being read");
    if (FLocals || !FError.empty() || !FParts.Array || count == 0)
        return FProc->Fail(TKernelError::InvalidRequest, "The value has no range of elements");
    if (FBounds && (start < FBounds->first || start > FBounds->second))
        return FProc->Fail(TKernelError::InvalidRequest,
                           Format("The array has no element %d", static_cast<int64_t>(start)));
    // Never past the last element: gdb would read whatever memory follows.
    int64_t most = MaxRangeElements;
    // For bounds 0 to 9, start 7 and count 100, most becomes 9 - 7 + 1 = 3, and elements 7 to 9
    // are listed. Where the bounds are unknown, MaxRangeElements is the only limit.
    if (FBounds)
        most = std::min(most, FBounds->second - start + 1);
    FPreviousRange = std::pair(FRangeStart, FRangeCount);
    FRangeStart = start;
    FRangeCount = static_cast<uint32_t>(std::min<int64_t>(count, most));
    return Start();
}

TResult TInspect::Bind() {
    if (FLoading)
        return FProc->Fail(TKernelError::InvalidRequest, "The value is still being read");
    if (FLocals || !FError.empty() || FAddress.empty())
        return FProc->Fail(TKernelError::InvalidRequest, "The value is no object in memory");
    // Only a mark for ReadValue, since binding has to ask gdb and that is done aside. The address
    // required above comes from the last reading, which found the value in memory.
    FBinding = true;
    return Start();
}

int32_t TInspect::GetRangeStart() {
    if (FLoading)
        return 0;
    return FRangeCount ? FRangeStart : FLow;
}

void TInspect::Close() {
    // During a reading the worker is still filling these lists, so they are not cleared yet:
    // Arrived sees FClosed and calls Close again once the reading is over.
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

// Builds what gdb evaluates for one member: "(Node).Next" for a field, "(Entries)[3]" for an
// element of a static array, "(Items)^[3]" for one of a dynamic array. An element's name carries
// its brackets; the parentheses keep a compound expression whole.
std::string TInspect::MemberExpr(const std::string& name) const {
    if (FLocals)
        return name;
    if (!FParts.Array)
        return Format("(%s).%s", FExpr, name);
    // gdb indexes a dynamic array only through its pointer.
    return FDynamic ? Format("(%s)^%s", FExpr, name) : Format("(%s)%s", FExpr, name);
}

void TInspect::Arrived(bool done) {
    // Has to come before Close below, which clears nothing while the flag is set.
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
    // Comes after TakeRequested, which has filled FProperties only: the copy made here brings
    // those answers into the shown rows.
    Arrange();
}

void TInspect::Arrange() {
    // Each arrangement starts from the lists as read, so clearing SortByName brings the declared
    // order back. Array elements are never sorted: compared as text, "[10]" would come before
    // "[2]".
    FRows = FDeclared;
    FMethodRows = FMethods;
    FPropertyRows = FProperties;
    if (!(FDisplayFlags & SortByName) || FParts.Array)
        return;
    // The object's own class has ancestor -1, which would sort first. As INT_MAX it comes after
    // all its ancestors, as in the unsorted root-first order.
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

void TInspect::ReadValue() {
    Resolve();
    // Binding comes before Load because BindHere needs the FParts of the reading before, which
    // Load clears. If it fails, FExpr is unchanged and the value is still loaded as before; only
    // the answer reports the failure.
    if (std::exchange(FBinding, false))
        if (std::string error = BindHere(); !error.empty()) {
            Load();
            FReadResult = FProc->Fail(TKernelError::EvaluateFailed, error);
            return;
        }
    Load();
    if (FError.empty() || !FPreviousRange)
        return;
    // Copied because the second Load clears FError. The walk then shows the value with the earlier
    // range, while its result tells why the new one failed.
    const std::string error = FError;
    std::tie(FRangeStart, FRangeCount) = *std::exchange(FPreviousRange, std::nullopt);
    Load();
    FReadResult = FProc->Fail(TKernelError::EvaluateFailed, error);
}

std::string TInspect::BindHere() {
    static std::atomic<int> bound = 0;
    // The counter is shared by all walks and only rises, so two bound walks never share a
    // variable: the first gets "$bound1", the next "$bound2".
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
    // For a reference the variable holds the object itself and reads as "$bound1"; otherwise it
    // holds an address and reads as "($bound1)^". Neither needs the old frame, so the walk moves
    // to frame 0.
    FExpr = reference ? variable : Format("(%s)^", variable);
    FAsked = FExpr;
    FFrame = 0;
    return {};
}

void TInspect::Resolve() {
    // Runs once, as the place is dropped below. A later Refresh keeps the frame and expression
    // found here, and also the reason in FNoFrame if there was one.
    if (FPlace) {
        FFrame = FThread->FrameAt(*FPlace);
        FNoFrame = FThread->UnreadableFrame(FFrame);
        if (FNoFrame.empty())
            FExpr = FThread->IndexDynamicArrays(GdbExpression(FAsked), FFrame, &FNoFrame);
        FPlace.reset();
    }
    if (FCallFrame) {
        // Callers count frames from 1 and FFrame from 0, so call frame 1 is read in frame 0. The
        // exchange leaves 0, so later readings skip this step.
        const uint32_t frame = std::exchange(FCallFrame, 0);
        if (frame > FThread->GetCallCount())
            FNoFrame = Format("There is no call frame %d", frame);
        else
            FNoFrame = FThread->UnreadableFrame(FFrame = frame - 1);
    }
}

void TInspect::Load() {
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
        // The elements of an array share one type, so only the first element has its type looked
        // up and the others reuse it. For fields, the declared map keeps what was found of each
        // class for the fields that follow.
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
    // The parts were moved into FDeclared and are spent. The Structured and Array flags and the
    // ancestors stay, since the class members, GetKind, GetStatus and the next BindHere rely on
    // them.
    FParts.Parts.clear();
    // gdb names the ancestors in the compiler's upper case; the declarations' spelling is what the user reads.
    for (auto& ancestor : FParts.Ancestors)
        ancestor = FThread->Respell(ancestor, FFrame);
    if (FLocals)
        return;
    // Needs FDeclared complete: a property backed by a field takes its value from there, and the
    // fields' ancestor indexes may be renumbered.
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
            // Kept only when the symbol at the address bears the variable's name, as "X_COUNTER"
            // does for "Counter[1]", cut to "COUNTER" and compared in upper case. A field named
            // without its object fails this test and is asked for each time.
            if (global && (symbol == name || symbol.ends_with("_" + name)))
                FThread->KeepInScope(FFrame, question, FAddress);
        }
}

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
    // Only the lower limit is checked here. A frame beyond the end of the call stack is found
    // aside by Resolve and becomes the walk's error.
    if (frame < 1)
        return FProc.Fail(TKernelError::InvalidRequest, Format("There is no call frame %d", frame));
    const auto walk = New<TInspect>(FProc, *this, frame);
    inspect = walk;
    return walk->Start();
}

}  // namespace vorn::gdb
