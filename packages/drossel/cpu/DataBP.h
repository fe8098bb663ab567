#pragma once

namespace drossel {

class TAddressBreakpoint;
class TDebugger;

/// "Add Data Breakpoint": asks for an expression or an address, a length and the breakpoint's properties, and watches
/// those bytes for writes once the debugger has read where the expression points, which nothing waits for.
void AddDataBreakpoint(TDebugger& debugger);
/// "Data Breakpoint Properties": changes the breakpoint, or keeps it and adds another. Without `allowKeyChanges`
/// what it watches stays as it is.
void EditDataBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges);

/// Makes the data breakpoints' Edit open the properties dialog, and undoes that.
void InitDataBP();
void DoneDataBP();

}  // namespace drossel
