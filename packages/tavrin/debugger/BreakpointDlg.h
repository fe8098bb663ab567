#pragma once

#include <functional>
#include <optional>

#include "plugin-api/Breakpoints.h"

/// The dialogs that add a source breakpoint and show its properties.
namespace tavrin {

class TManagedBreakpoint;

struct TBreakpointData {
    std::string FileName;
    int Line = 0;
    TOTABreakpointProperties Properties;
    bool operator==(const TBreakpointData&) const = default;
};

enum class TBreakpointDialogMode {
    /// "Add Source Breakpoint".
    Add,
    /// File and line may change, and the old breakpoint may be kept beside the new one.
    Modify,
    /// File and line stay as they are.
    Locked,
};

enum class TBreakpointDialogResult { Change, Add };

struct TBreakpointDialogAnswer {
    TBreakpointDialogResult Result;
    TBreakpointData Data;
};

/// Nothing when cancelled. Bad input keeps the dialog open.
std::optional<TBreakpointDialogAnswer> ShowBreakpointDialog(const TBreakpointData& data, TBreakpointDialogMode mode);

/// A code breakpoint at an address that the debugger evaluates from the text.
struct TAddressBreakpointData {
    std::string Address;
    TOTABreakpointProperties Properties;
    bool operator==(const TAddressBreakpointData&) const = default;
};
struct TAddressBreakpointAnswer {
    TBreakpointDialogResult Result;
    TAddressBreakpointData Data;
};
/// Checks whether the text names an address: `answer` hears it, at once or once the debugger has evaluated the text.
using TAddressValidator = std::function<void(std::string_view text, std::function<void(bool valid)> answer)>;

/// "Add Address Breakpoint", or the properties of one that is set. Nothing when cancelled; an address that
/// `validAddress` refuses keeps the dialog open, and while it checks one the dialog waits for its answer to close.
std::optional<TAddressBreakpointAnswer> ShowAddressBreakpointDialog(const TAddressBreakpointData& data,
                                                                    TBreakpointDialogMode mode,
                                                                    const TAddressValidator& validAddress);

/// A data breakpoint on the memory that an expression names, or on an address, over a number of bytes.
struct TDataBreakpointData {
    std::string Address;
    uint32_t Length = 4;
    TOTABreakpointProperties Properties;
    bool operator==(const TDataBreakpointData&) const = default;
};
struct TDataBreakpointAnswer {
    TBreakpointDialogResult Result;
    TDataBreakpointData Data;
};
/// "Add Data Breakpoint", or the properties of one that is set. Nothing when cancelled. The dialog asks only for an
/// address text and a length of at least one byte: what the text names is for the debugger to read afterwards.
std::optional<TDataBreakpointAnswer> ShowDataBreakpointDialog(const TDataBreakpointData& data,
                                                              TBreakpointDialogMode mode);

/// The actions are shown from the start when any of them differs from what a new breakpoint does.
bool ShowsActionsAtFirst(const TOTABreakpointProperties& properties);

/// The properties dialog of a breakpoint that is set: changes it, or adds another beside it.
void EditSourceBreakpoint(TManagedBreakpoint& breakpoint, bool allowKeyChanges);
/// "Add Source Breakpoint" at the caret of the topmost editor.
void AddSourceBreakpoint();

}  // namespace tavrin
