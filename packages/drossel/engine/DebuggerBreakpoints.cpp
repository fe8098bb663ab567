/*
 * Carries breakpoint requests from the debugger manager, the plug-ins and the call stack to two
 * lists reached through FHost: Source mirrors the manager's source breakpoints, Address holds the
 * debugger's own. Nothing is kept here between calls, so the current thread and the processes are
 * asked for afresh when they are needed. The frame methods first turn a frame number into a code
 * address, then search by it. The toggles remove what their lookup finds and otherwise add a new
 * entry.
 */
#include "drossel/engine/DebuggerBreakpoints.h"

#include <algorithm>

#include "base/Paths.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "tavrin/projects/documents/ShowSource.h"

namespace drossel {

// Frames

bool TDebuggerBreakpoints::CanToggleBreakpointOnFrame(int frame) {
    TThread* thread = FHost.CurrentThread();
    // Frame 1 and anything below it, such as 0 or -1, is refused before the thread is asked; frame
    // 2 is the first that can pass.
    if (!thread || frame <= 1)
        return false;
    vorn::TProcAddr addr;
    vorn::TCodePos pos;
    // The address is judged only after GetCallPos has succeeded; pos is filled because the call
    // demands it and is not used.
    return vorn::IsOk(thread->VornThread().GetCallPos(frame, addr, pos)) && vorn::IsValidAddr(addr);
}

void TDebuggerBreakpoints::ToggleBreakpointOnFrame(int frame) {
    if (!CanToggleBreakpointOnFrame(frame))
        return;
    vorn::TProcAddr addr;
    vorn::TCodePos pos;
    // The thread needs no null check and the result is not tested, because
    // CanToggleBreakpointOnFrame has just made the same call with success. Both rest on that test
    // staying first.
    FHost.CurrentThread()->VornThread().GetCallPos(frame, addr, pos);
    if (TAddressBreakpoint* existing = FHost.Address.Find(addr))
        FHost.Address.Remove(*existing);
    else
        FHost.Address.Add(TAddressBreakpointKind::User, addr, 1, vorn::TAccessType::Execute);
}

Ref<IOTABreakpoint> TDebuggerBreakpoints::GetFrameBreakpoint(int frame) {
    TThread* thread = FHost.CurrentThread();
    if (!thread || frame <= 1)
        return nullptr;
    vorn::TProcAddr addr;
    vorn::TCodePos pos;
    if (!vorn::IsOk(thread->VornThread().GetCallPos(frame, addr, pos)))
        return nullptr;
    // An address breakpoint wins over a source breakpoint on the same frame; the source list is
    // searched only when no address matches.
    if (TAddressBreakpoint* breakpoint = FHost.Address.Find(addr))
        return Ref<IOTABreakpoint>(breakpoint);
    // The frame's line is numbered as the program was built; a source breakpoint's, as the text stands now.
    const std::string file = FHost.FileFromIndex(pos.SymtabNo, pos.FileIndex);
    TBreakpoint* breakpoint = FHost.Source.Find(file, tavrin::ShownLine(file, static_cast<int>(pos.LineNo)));
    return breakpoint ? Ref<IOTABreakpoint>(breakpoint) : nullptr;
}

// Breakpoints of the manager

void TDebuggerBreakpoints::SourceBreakpointAdded(const Ref<IOTASourceBreakpoint>& breakpoint) {
    FHost.Source.Add(breakpoint);
}

void TDebuggerBreakpoints::SourceBreakpointChanged(const Ref<IOTASourceBreakpoint>& breakpoint) {
    TBreakpoint* own = FHost.Source.Find(breakpoint);
    // A breakpoint that has no mirror in Source is ignored, not added.
    if (!own)
        return;
    // BeginUpdate and EndUpdate must stay paired, so no early return belongs between the setters.
    own->BeginUpdate();
    own->SetFileName(breakpoint->GetFileName());
    own->SetLineNumber(breakpoint->GetLineNumber());
    own->SetProperties(breakpoint->GetProperties());
    own->SetEnabled(breakpoint->GetEnabled());
    own->EndUpdate();
}

void TDebuggerBreakpoints::SourceBreakpointDeleted(const Ref<IOTASourceBreakpoint>& breakpoint) {
    FHost.Source.Delete(breakpoint);
}

std::vector<Ref<IOTABreakpoint>> TDebuggerBreakpoints::GetAdditionalBreakpoints() {
    std::vector<Ref<IOTABreakpoint>> list;
    for (const auto& breakpoint : FHost.Address.Items())
        if (breakpoint->Kind() == TAddressBreakpointKind::User)
            list.emplace_back(breakpoint.Get());
    return list;
}

Ref<IOTABreakpoint> TDebuggerBreakpoints::NewAddressBreakpoint(TOTAAddress address, size_t length,
                                                               TOTAAccessType accessType,
                                                               const Ref<IOTAProcess>& process) {
    // Indexed by the numeric value of accessType, so the entries must follow the order of
    // TOTAAccessType.
    static constexpr vorn::TAccessType Access[] = {vorn::TAccessType::Read, vorn::TAccessType::Write,
                                                   vorn::TAccessType::Execute};
    TProcess* own = nullptr;
    // Finds the debugger's own object behind the interface; a process that is not in the list
    // leaves own null, and AddUser receives that null.
    for (const auto& candidate : FHost.Processes())
        if (candidate == process)
            own = candidate.Get();
    // A length of 0 is raised to 1, while 4 stays 4.
    return Ref<IOTABreakpoint>(FHost.Address.AddUser(vorn::GetNativeProcAddr(address),
                                                         static_cast<uint32_t>(std::max<size_t>(length, 1)),
                                                         Access[static_cast<size_t>(accessType)], own));
}

TStrings TDebuggerBreakpoints::GetModuleLoadBreakpoints() {
    TStrings names;
    for (const auto& breakpoint : FHost.Address.Items())
        if (breakpoint->IsModuleLoadBreakpoint())
            names.push_back(breakpoint->FModuleName);
    return names;
}

bool TDebuggerBreakpoints::HasModuleLoadBreakpoint(std::string_view moduleName) {
    return FHost.Address.FindModuleLoad(moduleName);
}

void TDebuggerBreakpoints::ToggleModuleLoadBreakpoint(std::string_view moduleName) {
    if (TAddressBreakpoint* existing = FHost.Address.FindModuleLoad(moduleName))
        return FHost.Address.Remove(*existing);
    // The entry starts with an empty address, as the module may not be loaded yet; its name
    // identifies it instead.
    TAddressBreakpoint& breakpoint = FHost.Address.Add(TAddressBreakpointKind::ModuleLoad, vorn::EmptyProcAddr,
                                                           1, vorn::TAccessType::Execute);
    // The full name is stored, but the loop below compares file names without their folders, so
    // "C:\bin\a.dll" also matches an "a.dll" loaded from elsewhere.
    breakpoint.FModuleName = std::string(moduleName);
    // Placed where the module's entry point lies once it is loaded.
    for (const auto& process : FHost.Processes())
        for (const auto& unit : process->LinkUnits())
            if (SameFileName(ExtractFileName(unit->GetModName()), ExtractFileName(moduleName)))
                breakpoint.AddToProcess(*process);
}

}  // namespace drossel
