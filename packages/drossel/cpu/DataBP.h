#pragma once

#include <cstdint>
#include <string_view>

namespace drossel {

class TAddressBreakpoint;
class TDebugger;

/// "Add Data Breakpoint": asks for an expression or an address, a length and the breakpoint's properties, and watches
/// those bytes for writes once the debugger has read where the expression points, which nothing waits for.
void AddDataBreakpoint(TDebugger& debugger);
/// "Data Breakpoint Properties": changes the breakpoint, or keeps it and adds another. Without `allowKeyChanges`
/// what it watches stays as it is.
void EditDataBreakpoint(TAddressBreakpoint& breakpoint, bool allowKeyChanges);

/// "Break When Changed" of a watch: whether the current debugger has a data breakpoint on the expression, and sets
/// one of the watch's size or takes it away.
bool IsDataWatchSet(std::string_view expression);
void ToggleDataWatch(std::string_view expression, uint64_t size);

/// Makes the data breakpoints' Edit open the properties dialog and the watches offer to break when they change, and
/// undoes that.
void InitDataBP();
void DoneDataBP();

}  // namespace drossel
