#include "drossel/cpu/AdrBP.h"

#include "base/Errors.h"
#include "drossel/engine/Breakpoints.h"
#include "tavrin/debugger/BreakpointDlg.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

/// The address that the text stands for: as the debugger evaluates it, else the text read as a number.
std::optional<vorn::TProcAddr> AddressOf(TDebugger& debugger, std::string_view text) {
    std::string error;
    if (auto address = debugger.EvaluateGotoAddress(text, error))
        return address;
    try {
        return vorn::StringToAddr(text);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

tavrin::TAddressValidator Validator(TDebugger& debugger) {
    return [&debugger](std::string_view text) {
        const auto address = AddressOf(debugger, text);
        if (address && vorn::IsValidAddr(*address) && address->Form == vorn::TAddrForm::Flat)
            return true;
        ShowError("Invalid address");
        return false;
    };
}

/// The properties, condition first, inside one update so that the breakpoint is placed once.
void Apply(TAddressBreakpoint& breakpoint, const TOTABreakpointProperties& properties) {
    breakpoint.BeginUpdate();
    breakpoint.SetProperties(properties);
    breakpoint.EndUpdate();
}

}  // namespace

void AddAddressBreakpoint(TDebugger& debugger) {
    TOTABreakpointProperties defaults;
    defaults.DoBreak = true;
    const auto answer = tavrin::ShowAddressBreakpointDialog({"$0", defaults}, tavrin::TBreakpointDialogMode::Add,
                                                           Validator(debugger));
    if (!answer || answer->Result != tavrin::TBreakpointDialogResult::Add)
        return;
    const auto address = AddressOf(debugger, answer->Data.Address);
    if (!address)
        return;
    Apply(debugger.BkptAddressList().Add(TAddressBreakpointKind::User, *address, 1, vorn::TAccessType::Execute),
          answer->Data.Properties);
}

void EditAddressBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges) {
    TDebugger* debugger = breakpoint.OwningDebugger();
    if (!debugger)
        return;
    const tavrin::TAddressBreakpointData before{vorn::AddrToString(breakpoint.ProcAddress()), breakpoint.GetProperties()};
    const auto answer = tavrin::ShowAddressBreakpointDialog(
        before, allowKeyChanges ? tavrin::TBreakpointDialogMode::Modify : tavrin::TBreakpointDialogMode::Locked,
        Validator(*debugger));
    if (!answer || answer->Data == before)
        return;
    const auto address = allowKeyChanges ? AddressOf(*debugger, answer->Data.Address) : breakpoint.ProcAddress();
    if (!address)
        return;
    if (answer->Result == tavrin::TBreakpointDialogResult::Add || !vorn::SameAddr(*address, breakpoint.ProcAddress())) {
        // A new address is a new breakpoint; the old one goes unless the user keeps it.
        TAddressBreakpoint& added = debugger->BkptAddressList().Add(TAddressBreakpointKind::User, *address,
                                                                    breakpoint.Length(), breakpoint.Access());
        added.SetEnabled(breakpoint.GetEnabled());
        Apply(added, answer->Data.Properties);
        if (answer->Result != tavrin::TBreakpointDialogResult::Add)
            debugger->BkptAddressList().Remove(breakpoint);
        return;
    }
    Apply(breakpoint, answer->Data.Properties);
}

void InitAdrBP() { OnEditAddressBreakpoint = EditAddressBreakpoint; }
void DoneAdrBP() { OnEditAddressBreakpoint = nullptr; }

}  // namespace drossel
