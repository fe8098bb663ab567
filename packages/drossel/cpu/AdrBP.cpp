#include "drossel/cpu/AdrBP.h"

#include "base/Errors.h"
#include "drossel/cpu/DisViewEditView.h"
#include "base/Text.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/SourceLocations.h"
#include "tavrin/debugger/BreakpointDlg.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

/// The address that the text stands for, evaluated aside: as the debugger evaluates it, else the text read as a
/// number.
void AddressOf(TDebugger& debugger, std::string_view text, std::function<void(std::optional<vorn::TProcAddr>)> done) {
    debugger.Aside().EvaluateGotoAddressLater(
        text, [text = std::string(text), done = std::move(done)](std::optional<vorn::TProcAddr> address, std::string) {
            if (address)
                return done(address);
            try {
                done(vorn::StringToAddr(text));
            } catch (const Exception&) {
                done(std::nullopt);
            }
        });
}

/// The address that the dialog's check last found valid, and the text it was found for.
struct TAddressCheck {
    std::string Text;
    vorn::TProcAddr Address;
};

/// Checks the dialog's address aside, and keeps the one found valid: the dialog's answer needs no second evaluation.
tavrin::TAddressValidator Validator(TDebugger& debugger, const std::shared_ptr<std::optional<TAddressCheck>>& found) {
    return [&debugger, found](std::string_view text, std::function<void(bool)> answer) {
        AddressOf(
            debugger, text,
            [found, text = std::string(text), answer = std::move(answer)](std::optional<vorn::TProcAddr> address) {
                const bool valid = address && vorn::IsValidAddr(*address) && address->Form == vorn::TAddrForm::Flat;
                if (valid)
                    *found = TAddressCheck{text, *address};
                answer(valid);
            });
    };
}

/// The address that the dialog found valid for its answer's text.
std::optional<vorn::TProcAddr> CheckedAddress(const std::optional<TAddressCheck>& found, std::string_view text) {
    if (found && found->Text == Trim(text))
        return found->Address;
    return std::nullopt;
}

/// The properties, condition first, inside one update so that the breakpoint is placed once.
void Apply(TAddressBreakpoint& breakpoint, const TOTABreakpointProperties& properties) {
    breakpoint.BeginUpdate();
    breakpoint.SetProperties(properties);
    breakpoint.EndUpdate();
}

/// The source line whose code starts at the address in the current process, when its file is known.
std::optional<std::pair<std::string, int>> LineStartingAt(TDebugger& debugger, const vorn::TProcAddr& address) {
    TProcess* process = debugger.ProcessList().Current();
    if (!process)
        return std::nullopt;
    vorn::TProcAddr lineStart;
    uint32_t lineSize = 0;
    const vorn::TCodePos pos = process->FindSourceLine(address, lineStart, lineSize);
    if (pos.FileIndex == 0 || !vorn::SameAddr(lineStart, address))
        return std::nullopt;
    std::string file = FindSourceFile(*process, pos);
    if (file.empty())
        return std::nullopt;
    return std::pair{std::move(file), static_cast<int>(pos.LineNo)};
}

/// A code breakpoint with these properties at the address, under the debugger's rules for the user's breakpoints:
/// one already there takes them, and where a source line starts the line's source breakpoint stands for it.
void AddCodeBreakpoint(TDebugger& debugger, const vorn::TProcAddr& address, const TOTABreakpointProperties& properties,
                       bool enabled = true) {
    if (const auto line = LineStartingAt(debugger, address); line && DebuggerManagerServices) {
        Ref<IOTASourceBreakpoint> source = DebuggerManagerServices->FindBreakpoint(line->first, line->second);
        if (!source) {
            debugger.Owning().BkptAddressList().AddUser(address, 1, vorn::TAccessType::Execute, nullptr, !enabled);
            source = DebuggerManagerServices->FindBreakpoint(line->first, line->second);
        }
        if (source) {
            source->SetProperties(properties);
            source->SetEnabled(enabled);
        }
        return;
    }
    if (TAddressBreakpoint* breakpoint =
            debugger.Owning().BkptAddressList().AddUser(address, 1, vorn::TAccessType::Execute, nullptr, !enabled))
        Apply(*breakpoint, properties);
}

}  // namespace

void AddAddressBreakpoint(TDebugger& debugger) {
    TOTABreakpointProperties defaults;
    defaults.DoBreak = true;
    const auto found = std::make_shared<std::optional<TAddressCheck>>();
    const auto answer = tavrin::ShowAddressBreakpointDialog({"$0", defaults}, tavrin::TBreakpointDialogMode::Add,
                                                            Validator(debugger, found));
    if (!answer || answer->Result != tavrin::TBreakpointDialogResult::Add)
        return;
    const auto address = CheckedAddress(*found, answer->Data.Address);
    if (!address)
        return;
    AddCodeBreakpoint(debugger, *address, answer->Data.Properties);
}

void EditAddressBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges) {
    TDebugger* debugger = EngineDebugger(breakpoint.OwningDebugger());
    if (!debugger)
        return;
    const tavrin::TAddressBreakpointData before{vorn::AddrToString(breakpoint.ProcAddress()),
                                                breakpoint.GetProperties()};
    const auto found = std::make_shared<std::optional<TAddressCheck>>();
    const auto answer = tavrin::ShowAddressBreakpointDialog(
        before, allowKeyChanges ? tavrin::TBreakpointDialogMode::Modify : tavrin::TBreakpointDialogMode::Locked,
        Validator(*debugger, found));
    if (!answer || answer->Data == before)
        return;
    const auto address =
        allowKeyChanges ? CheckedAddress(*found, answer->Data.Address) : std::optional(breakpoint.ProcAddress());
    if (!address)
        return;
    if (answer->Result == tavrin::TBreakpointDialogResult::Add || !vorn::SameAddr(*address, breakpoint.ProcAddress())) {
        // A new address is a new breakpoint; the old one goes unless the user keeps it.
        AddCodeBreakpoint(*debugger, *address, answer->Data.Properties, breakpoint.GetEnabled());
        if (answer->Result != tavrin::TBreakpointDialogResult::Add)
            debugger->Owning().BkptAddressList().Remove(breakpoint);
        return;
    }
    Apply(breakpoint, answer->Data.Properties);
}

void ViewAddressBreakpoint(TAddressBreakpoint& breakpoint, QWidget* form) {
    TDebugger* debugger = EngineDebugger(breakpoint.OwningDebugger());
    TProcess* process = debugger ? debugger->ProcessList().Current() : nullptr;
    if (!process)
        return;
    const vorn::TProcAddr address = breakpoint.AddressInProcess(*process);
    if (breakpoint.IsDataBreakpoint())
        return ShowDumpView(vorn::GetFlatAddr(address), form);
    ShowDisassemblyView(address, form, TShowDisassemblyStyle::Explicit);
}

namespace {

class TAddressBreakpointWindows : public IAddressBreakpointWindows {
public:
    void EditAddressBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges) override {
        drossel::EditAddressBreakpoint(breakpoint, allowKeyChanges);
    }
    void ViewAddressBreakpoint(TAddressBreakpoint& breakpoint, QWidget* form) override {
        drossel::ViewAddressBreakpoint(breakpoint, form);
    }
};

tavrin::TOTAExtensionSlot FWindowsSlot;

}  // namespace

void InitAdrBP() {
    if (!FWindowsSlot.Added())
        FWindowsSlot.Add(New<TAddressBreakpointWindows>());
}
void DoneAdrBP() {
    FWindowsSlot.Remove();
}

}  // namespace drossel
