/*
 * Writes the debugger's own breakpoints to one section of the desktop file and builds them again
 * from it. A line holds a quoted kind, the fields of that kind, and a common tail with the
 * properties and the enabled state. The parser hands out fields in sequence, so saving and loading
 * must agree on their order and number for each kind. Loading adds to the Address list without
 * emptying it first.
 */
#include "base/Errors.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/DebuggerBreakpoints.h"
#include "drossel/engine/Process.h"
#include "tavrin/debugger/BreakpointLines.h"
#include "tavrin/services/utils/DesktopParser.h"

// The debugger's own breakpoints in the desktop file, one line each.
namespace drossel {
namespace {

// A debugger named "Abc" gets the section "Abc_AddressBreakpoints", so debuggers with different
// names keep separate lists.
std::string Section(const std::string& debuggerName) {
    return Format("%s_%s", debuggerName, "AddressBreakpoints");
}

// Call this only after the kind's own fields have been read, since the tail begins wherever the
// parser then stands. The enabled state comes back through the reference argument, so the
// properties must be read before SetEnabled.
void ReadCommonTail(tavrin::TDesktopParser& parser, TAddressBreakpoint& breakpoint) {
    bool enabled = false;
    breakpoint.SetProperties(tavrin::ReadBreakpointProperties(parser, enabled));
    breakpoint.SetEnabled(enabled);
}

}  // namespace

void TDebuggerBreakpoints::SaveAdditionalBreakpoints(TCustomIniFile& desktop) {
    const std::string section = Section(FHost.DebuggerName());
    // Without this, old keys would outlive a shorter list: going from three breakpoints to one
    // would leave Breakpoint1 and Breakpoint2 behind.
    desktop.EraseSection(section);
    int count = 0;
    for (const auto& breakpoint : FHost.Address.Items()) {
        std::string line;
        const std::string tail = tavrin::BreakpointPropertiesLine(breakpoint->Properties(), breakpoint->GetEnabled());
        // The order of the tests decides the format: a line-based breakpoint is written as
        // SrcAddress before its kind is compared with User.
        if (breakpoint->IsModuleLoadBreakpoint()) {
            line = Format("%s,%s,%s", QuotedStr("ModLoad"), QuotedStr(breakpoint->FModuleName), tail);
        } else if (breakpoint->IsLineBased()) {
            // A negative line number is written as 0, because the field is unsigned.
            line = Format("%s,%s,%u,%d,%d,%s,%s", QuotedStr("SrcAddress"), QuotedStr(breakpoint->GetFileName()),
                          static_cast<unsigned>(std::max(breakpoint->GetLineNumber(), 0)), breakpoint->GetLineSize(),
                          breakpoint->GetLineOffset(), QuotedStr(breakpoint->GetModuleName()), tail);
        } else if (breakpoint->Kind() == TAddressBreakpointKind::User) {
            const bool data = breakpoint->Access() != vorn::TAccessType::Execute;
            line = Format("%s,%s,%s,%u,%d,%s,%s", QuotedStr("Address"),
                          QuotedStr(vorn::AddrToString(breakpoint->ProcAddress())),
                          QuotedStr(breakpoint->GetDataExpr()), breakpoint->Length(),
                          data ? 1 : 0, QuotedStr(""), tail);
        } else {
            // Skips the numbering too, so the written keys run from Breakpoint0 to Count - 1
            // without gaps, as loading expects.
            continue;
        }
        desktop.WriteString(section, Format("Breakpoint%d", count++), line);
    }
    desktop.WriteInteger(section, "Count", count);
}

void TDebuggerBreakpoints::LoadAdditionalBreakpoints(const TCustomIniFile& desktop) {
    const std::string section = Section(FHost.DebuggerName());
    const int count = desktop.ReadInteger(section, "Count", 0);
    for (int i = 0; i < count; ++i) {
        tavrin::TDesktopParser parser(desktop.ReadString(section, Format("Breakpoint%d", i)));
        // The try block sits inside the loop so that an exception from one line still lets the
        // following ones load.
        try {
            const std::string kind = parser.GetString();
            if (SameText(kind, "ModLoad")) {
                const std::string module = parser.GetString();
                // Toggling a module that already has a breakpoint would remove it, hence the test.
                // A second line for the same module only sets the properties and enabled state
                // again.
                if (!HasModuleLoadBreakpoint(module))
                    ToggleModuleLoadBreakpoint(module);
                if (TAddressBreakpoint* breakpoint = FHost.Address.FindModuleLoad(module))
                    ReadCommonTail(parser, *breakpoint);
            } else if (SameText(kind, "SrcAddress")) {
                // Each field goes into its own variable because C++ does not fix the order in
                // which call arguments are evaluated, and the parser must be read from left to
                // right.
                const std::string file = parser.GetString();
                const int line = parser.GetInteger();
                const int lineSize = parser.GetInteger();
                const int lineOffset = parser.GetInteger();
                std::string module = parser.GetString();
                TAddressBreakpoint& breakpoint =
                    FHost.Address.AddLine(file, line, static_cast<uint32_t>(std::max(lineSize, 0)),
                                              static_cast<uint32_t>(std::max(lineOffset, 0)), std::move(module));
                ReadCommonTail(parser, breakpoint);
            } else if (SameText(kind, "Address")) {
                const vorn::TProcAddr address = vorn::StringToAddr(parser.GetString());
                const std::string expression = parser.GetString();
                // A stored length of 0 or less becomes 1 below, the same minimum that
                // NewAddressBreakpoint applies.
                const int length = parser.GetInteger();
                const bool data = parser.GetInteger() == 1;
                parser.GetString();  // The module name.
                TAddressBreakpoint& breakpoint = FHost.Address.Add(
                    TAddressBreakpointKind::User, address, static_cast<uint32_t>(std::max(length, 1)),
                    data ? vorn::TAccessType::Write : vorn::TAccessType::Execute, nullptr);
                // The expression is always read, to keep the parser in step, but only a data
                // breakpoint receives it.
                if (data)
                    breakpoint.SetDataExpr(expression);
                ReadCommonTail(parser, breakpoint);
            }
        } catch (const Exception&) {
            // A damaged line loses its own breakpoint only.
        }
    }
}

}  // namespace drossel
