#pragma once

class QWidget;

namespace drossel {

class TAddressBreakpoint;
class TDebugger;

/// "Add Address Breakpoint": asks for an address and the breakpoint's properties and adds an enabled code breakpoint
/// to the debugger's address breakpoints.
void AddAddressBreakpoint(TDebugger& debugger);
/// "Address Breakpoint Properties": changes the breakpoint, or keeps it and adds another. Without `allowKeyChanges`
/// the address stays as it is.
void EditAddressBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges);

/// Shows a code breakpoint's address in the disassembly, a data breakpoint's in the memory dump.
void ViewAddressBreakpoint(TAddressBreakpoint& breakpoint, QWidget* form);

/// Makes the address breakpoints' Edit open the properties dialog and their view show them, and undoes that.
void InitAdrBP();
void DoneAdrBP();

}  // namespace drossel
