/*
 * Builds the main window's toolbars from one constant table and lays the user's changes over them.
 * AddToolBars has to run first, because LoadToolBars looks the bars up by the same names and
 * dereferences the result. LoadToolBars adds the buttons, writes the bars to an in-memory ini file
 * and only then reads the user's changes; a reset from the customize window reads that file back.
 */
#include "host/ToolBars.h"

#include <QMainWindow>
#include <QToolBar>

#include "base/IniFile.h"
#include "host/LayoutPicker.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"
#include "ui/Actions.h"

namespace host {
namespace {

using namespace tavrin;

/// The commands are named without "Command", and ";" divides their groups. One that does not exist gets no button.
constexpr struct {
    const char *Name, *Caption, *Commands;
} ToolBars[] = {
    {"StandardToolBar", "Standard",
     "FileNewOther FileOpen FileOpenProject; FileSave FileSaveAll; ProjectAdd ProjectRemove"},
    {"EditToolBar", "Edit", "EditUndo EditRedo; EditCut EditCopy EditPaste; SearchFind"},
    {"DebugToolBar", "Debug",
     "ProjectCompile ProjectBuild; RunRun RunPause RunReset; RunTraceInto RunStepOver RunUntilReturn"},
    {"CustomToolBar", "Custom", ""},
    {"DesktopToolBar", "Desktop", "ViewSaveDesktop ViewSetDebugDesktop"},
};

void AddButtons(QToolBar& toolbar, std::string_view commands, const TActionList& actions) {
    // Taken before the loop inserts anything, so that the table's buttons keep their order and go
    // ahead of what is already on the bar. On an empty bar value(0) gives null instead of reading
    // out of range.
    QAction* firstOfOthers = toolbar.actions().value(0);
    int groups = 0;
    for (const auto& group : SplitList(commands)) {
        bool begun = false;
        for (const auto& name : SplitList(group, ' ')) {
            TAction* action = actions.Find(name + "Command");
            if (!action)
                continue;
            // A divider precedes the first button found in a group, except in the first group that
            // has one. If FileSave and FileSaveAll are both missing, that group never raises the
            // count, and the Standard bar gets a single divider, ahead of ProjectAdd.
            if (!std::exchange(begun, true) && groups++ > 0)
                InsertToolButton(toolbar, name + "Divider", nullptr, firstOfOthers);
            InsertToolButton(toolbar, name + "Button", action, firstOfOthers);
        }
    }
}

/// The toolbars as they were made, before the user's changes were read.
TMemIniFile& Defaults() {
    static TMemIniFile defaults;
    return defaults;
}

class TMainToolbarsCustomizing : public INTAToolbarNotifier {
public:
    // The qualified name reaches the free function; the bare one would find this method and
    // recurse without end.
    void ToolbarModified(QToolBar& toolbar) override { tavrin::ToolbarModified(toolbar); }
    void ShowToolbar(QToolBar& toolbar, bool show) override { ShowMainToolbar(toolbar, show); }
    QToolBar* ResetToolbar(QToolBar& toolbar) override {
        ReadToolbar(toolbar, {}, &Defaults());
        tavrin::ToolbarModified(toolbar);
        return &toolbar;
    }
};

}  // namespace

void AddToolBars(IQuorvelIDE& ide) {
    for (const auto& info : ToolBars)
        AddDockToolBar(*ide.GetMainForm(), info.Name, info.Caption);
}

void LoadToolBars(IQuorvelIDE& ide) {
    QMainWindow& form = *ide.GetMainForm();
    for (const auto& info : ToolBars) {
        QToolBar& toolbar = *ide.GetToolBar(info.Name);
        AddButtons(toolbar, info.Commands, *ide.GetActionList());
        // CustomToolBar lists no commands, so it is hidden here unless something else has put an
        // action on it.
        toolbar.setVisible(!toolbar.actions().empty());
    }
    QToolBar& desktop = *ide.GetToolBar("DesktopToolBar");
    // Goes in front of the desktop buttons, and the toolbar takes ownership of the picker.
    desktop.insertWidget(desktop.actions().value(0), new TLayoutPicker);

    ReadToolbarPositions(form);
    for (QToolBar* toolbar : ToolBarsOf(form)) {
        // Must come before ReadToolbar, or a reset would bring back the user's changes.
        WriteToolbar(*toolbar, {}, &Defaults());
        ReadToolbar(*toolbar);
    }
}

void CustomizeToolBars(IQuorvelIDE& ide) {
    Service<INTAServices>()->CustomizeToolbar(ToolBarsOf(*ide.GetMainForm()), New<TMainToolbarsCustomizing>());
}

}  // namespace host
