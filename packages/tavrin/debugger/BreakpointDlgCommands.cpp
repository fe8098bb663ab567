#include "tavrin/debugger/BreakpointDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/documents/ShowSource.h"

// The commands that open the breakpoint dialog and put what it answers into the manager's list of breakpoints; the
// dialog itself knows no manager.
namespace tavrin {

void EditSourceBreakpoint(TManagedBreakpoint& breakpoint, bool allowKeyChanges) {
    const TBreakpointData before{breakpoint.GetFileName(), breakpoint.GetLineNumber(), breakpoint.GetProperties()};
    const auto answer =
        ShowBreakpointDialog(before, allowKeyChanges ? TBreakpointDialogMode::Modify : TBreakpointDialogMode::Locked);
    if (!answer)
        return;
    const TBreakpointData& after = answer->Data;
    if (answer->Result == TBreakpointDialogResult::Add) {
        DebugMgr->Breakpoints.Add(after.FileName, after.Line, after.Properties)->SetEnabled(breakpoint.GetEnabled());
        return;
    }
    if (after == before)
        return;
    breakpoint.BeginUpdate();
    breakpoint.SetFileName(after.FileName);
    breakpoint.SetLineNumber(after.Line);
    breakpoint.SetProperties(after.Properties);
    breakpoint.EndUpdate();
}

void AddSourceBreakpoint() {
    const TFilePos position = GetTopFilePos();
    if (const auto answer = ShowBreakpointDialog({position.FileName, position.Line, {}}, TBreakpointDialogMode::Add))
        DebugMgr->Breakpoints.Add(answer->Data.FileName, answer->Data.Line, answer->Data.Properties);
}

}  // namespace tavrin
