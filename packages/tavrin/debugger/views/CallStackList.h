#pragma once

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "plugin-api/Debugger.h"

namespace tavrin {

enum class TCallItemBreakpointState { Unknown, None, Enabled, Disabled };
enum class TCallItemDebugInfoState { Unknown, NoDebug, HasDebug };

/// A row of the call stack, as last fetched.
struct TCallListItem {
    bool Dirty = false;
    /// Empty when the frame has no source.
    std::string LocationFileName;
    /// -1 until the location was asked for.
    int LocationLineNum = -1;
    /// As the debugger gives it, with the line as compiled.
    std::string Header;
    TCallItemBreakpointState BreakpointState = TCallItemBreakpointState::Unknown;
    TCallItemDebugInfoState DebugInfoState = TCallItemDebugInfoState::Unknown;
};

/// The frames of the current thread, fetched lazily: only rows that are dirty, and normally only those in view, are
/// asked of the debugger. Row i is frame i + 1, the innermost first.
class TCallStackList {
public:
    enum class TFetch { Done, NotReady, Inaccessible };

    /// Whether a stopped process is accessible.
    static bool Accessible();
    /// Whether the current thread's call stack reads at once; if not, `ready` is called once it does.
    static bool Prepare(std::function<void()> ready);

    /// Takes the row count of the current thread and marks every row dirty. Answers the count; 1 without a stack.
    int Update();
    /// The thread has run or stopped since the rows were fetched: until the next Update they show what they showed,
    /// and ask the thread nothing more, whose frames are no longer theirs.
    void Outdate() { FOutdated = true; }
    /// Fetches the headers of the dirty rows from `first` to `last`; all rows without a range. A value that the
    /// thread still reads shows as still coming; `changed` hears of each row whose header has changed since.
    TFetch Fetch(std::optional<std::pair<int, int>> rows, bool fullyQualified,
                 std::function<void(int row)> changed = {});
    /// The row's header has changed: it is fetched again.
    void HeaderChanged(int row);
    /// Whether a row from `first` to `last` shows a value that the thread still reads.
    bool ValuesComing(int first, int last);

    int Count() const { return static_cast<int>(FItems.size()); }
    /// Null for a row not yet fetched.
    TCallListItem* Item(int row);
    /// What the row shows: its header, with the line that the program was compiled from numbered where it stands in
    /// the text now. Empty for a row not yet fetched.
    std::string Header(int row);

    TCallItemBreakpointState BreakpointState(int row);
    TCallItemDebugInfoState DebugInfoState(int row);
    /// Whether the row's breakpoint or debug information is still to be asked, which reads the thread's stack.
    bool StatesUnasked(int row);
    /// Asks for the breakpoints again.
    void BreakpointsChanged();
    /// Asks the thread for the frame's source once, unless the rows are outdated; line -1 while it is not known.
    TOTASourceLocation Location(int row);

private:
    std::vector<std::optional<TCallListItem>> FItems;
    bool FOutdated = false;
};

}  // namespace tavrin
