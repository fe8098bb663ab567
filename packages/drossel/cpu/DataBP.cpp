/*
 * Lets the user add and edit data breakpoints in a dialog and toggles breakpoints on what a watch
 * names. Place is the path for what the dialog returns: an address written as a number becomes a
 * breakpoint at once, while an expression has to be evaluated first and its breakpoint arrives in
 * a callback. Callbacks that may run late keep weak references and their own copies of texts.
 * InitDataBP registers both services as one extension, and DoneDataBP removes it.
 */
#include "drossel/cpu/DataBP.h"

#include "base/Errors.h"
#include "drossel/cpu/CpuDebugger.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "tavrin/debugger/BreakpointDlg.h"
#include "tavrin/debugger/BreakpointMgr.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

/// The text as an address where it is written as one ("$404000", "0x404000"); an expression otherwise.
std::optional<vorn::TProcAddr> PlainAddress(std::string_view text) {
    // "0x404000" is rewritten as "$404000" before it is parsed. A text without either prefix, even
    // one of digits alone, is left to be evaluated as an expression.
    std::string number(text);
    if (number.starts_with("0x") || number.starts_with("0X"))
        number = "$" + number.substr(2);
    if (!number.starts_with('$'))
        return std::nullopt;
    try {
        const vorn::TProcAddr address = vorn::StringToAddr(number);
        return vorn::IsValidAddr(address) ? std::optional(address) : std::nullopt;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Only switches off: with `enabled` true the breakpoint keeps the state that it has. The
// properties are set inside the update bracket.
void Apply(TAddressBreakpoint& breakpoint, const TOTABreakpointProperties& properties, bool enabled) {
    breakpoint.BeginUpdate();
    breakpoint.SetProperties(properties);
    breakpoint.EndUpdate();
    if (!enabled)
        breakpoint.SetEnabled(false);
}

/// A data breakpoint as the dialog gives it, on an address at once or on an expression once the debugger has read
/// its address; `made` hears it, or nothing where none was made.
void Place(TDebugger& debugger, const tavrin::TDataBreakpointData& data, bool enabled,
           std::function<void(TAddressBreakpoint&)> made = {}) {
    // Shared by both ways of adding. It holds copies of the properties and of `made`, because for
    // an expression it may run after Place has returned and the dialog's data is gone.
    const auto then = [properties = data.Properties, enabled, made](TAddressBreakpoint* breakpoint) {
        if (!breakpoint)
            return;
        Apply(*breakpoint, properties, enabled);
        if (made)
            made(*breakpoint);
    };
    if (const auto address = PlainAddress(data.Address))
        return then(debugger.Owning().BkptAddressList().AddUser(*address, data.Length, vorn::TAccessType::Write));
    debugger.Owning().BkptAddressList().AddDataWatch(data.Address, data.Length, vorn::TAccessType::Write, then);
}

}  // namespace

void AddDataBreakpoint(TDebugger& debugger) {
    TOTABreakpointProperties defaults;
    defaults.DoBreak = true;
    // The dialog opens with no address and a length of 4 bytes.
    const auto answer = tavrin::ShowDataBreakpointDialog({"", 4, defaults}, tavrin::TBreakpointDialogMode::Add);
    if (answer && answer->Result == tavrin::TBreakpointDialogResult::Add)
        Place(debugger, answer->Data, true);
}

void EditDataBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges) {
    TDebugger* debugger = EngineDebugger(breakpoint.OwningDebugger());
    if (!debugger)
        return;
    // A breakpoint made from an expression is shown with that expression, otherwise with its
    // address, so that the comparison with `after` is made on the text that the user saw.
    const std::string& expression = breakpoint.GetDataExpr();
    const tavrin::TDataBreakpointData before{expression.empty() ? breakpoint.GetAddressString() : expression,
                                             breakpoint.Length(), breakpoint.GetProperties()};
    const auto answer = tavrin::ShowDataBreakpointDialog(
        before, allowKeyChanges ? tavrin::TBreakpointDialogMode::Modify : tavrin::TBreakpointDialogMode::Locked);
    if (!answer)
        return;
    const tavrin::TDataBreakpointData& after = answer->Data;
    // Adding leaves the edited breakpoint alone, so it is allowed even where the keys of that one
    // are locked.
    if (answer->Result == tavrin::TBreakpointDialogResult::Add)
        return Place(*debugger, after, true);
    if (after == before)
        return;
    if (allowKeyChanges && after.Address != before.Address) {
        // Another place to watch is another breakpoint; the old one goes once the new one is there, and stays where
        // the new text names nothing.
        Place(*debugger, after, breakpoint.GetEnabled(),
              [old = TWeak<TAddressBreakpoint>(&breakpoint)](TAddressBreakpoint& made) {
                  TAddressBreakpoint* breakpoint = old.Get();
                  // This may run later, so the old breakpoint and its debugger are looked up
                  // again. If the list gave back the old breakpoint itself, removing it would take
                  // away the one just made.
                  if (TDebugger* debugger = breakpoint ? EngineDebugger(breakpoint->OwningDebugger()) : nullptr;
                      debugger && breakpoint != &made)
                      debugger->Owning().BkptAddressList().Remove(*breakpoint);
              });
        return;
    }
    // A new length alone is set on the existing breakpoint; only a new address leads to another
    // one.
    if (allowKeyChanges)
        breakpoint.SetLength(after.Length);
    Apply(breakpoint, after.Properties, breakpoint.GetEnabled());
}

bool IsDataWatchSet(std::string_view expression) {
    TDebugger* debugger = CurrentVornDebugger();
    return debugger && debugger->Owning().BkptAddressList().FindDataWatch(expression) >= 0;
}

void ToggleDataWatch(std::string_view expression, uint64_t size) {
    TDebugger* debugger = CurrentVornDebugger();
    if (!debugger)
        return;
    TBkptAddressList& list = debugger->Owning().BkptAddressList();
    if (list.FindDataWatch(expression) >= 0)
        return list.RemoveDataWatch(expression);
    // Holds the debugger weakly and the expression as its own string, since the view passed in may
    // no longer be valid when the size arrives.
    const auto watch = [owner = TWeak<TDebugger>(debugger), text = std::string(expression)](uint32_t length) {
        if (TDebugger* debugger = owner.Get())
            debugger->Owning().BkptAddressList().AddDataWatch(text, length, vorn::TAccessType::Write,
                                                     [](TAddressBreakpoint*) {});
    };
    // A size beyond 32 bits is cut to the largest length: 5000000000 becomes 4294967295. Without
    // the minimum the cast would keep only the low bits.
    if (size > 0)
        return watch(static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)));
    // A watch whose evaluation told no size: the debugger is asked for it, without waiting.
    list.ReadDataWatchSize(std::string(expression), [watch](std::optional<uint32_t> length) {
        // When no size could be found, no breakpoint is set and the watch stays as it was.
        if (length)
            watch(*length);
    });
}

namespace {

/// The data breakpoints' dialog, and the watches' breakpoints on what they name.
class TDataBreakpointServices : public IDataBreakpointDialog, public tavrin::IDataWatches {
public:
    void EditDataBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges) override {
        // The qualified name reaches the free function. Without it the call would find this method
        // and recurse without end.
        drossel::EditDataBreakpoint(breakpoint, allowKeyChanges);
    }
    bool IsDataWatchSet(std::string_view expression) override { return drossel::IsDataWatchSet(expression); }
    void ToggleDataWatch(std::string_view expression, uint64_t size) override {
        drossel::ToggleDataWatch(expression, size);
    }
};

tavrin::TOTAExtensionSlot FDialogSlot;

}  // namespace

void InitDataBP() {
    // A second call while the services are registered changes nothing.
    if (!FDialogSlot.Added())
        FDialogSlot.Add(New<TDataBreakpointServices>());
}
void DoneDataBP() {
    FDialogSlot.Remove();
}

}  // namespace drossel
