#pragma once

#include <unordered_map>

#include "plugin-api/Breakpoints.h"
#include "plugin-api/DockForm.h"
#include "tavrin/editor/control/paint/RunColors.h"

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace tavrin {

/// A row of the breakpoint list: a source breakpoint, or one that a debugger keeps itself.
struct TBreakpointRow {
    Ref<IOTASourceBreakpoint> Source;
    Ref<IOTABreakpoint> Other;

    Ref<IOTABreakpoint> Breakpoint() const { return Source ? Ref<IOTABreakpoint>(Source) : Other; }
};

/// Every breakpoint the IDE knows: the source breakpoints, then those of each debugger in turn.
std::vector<TBreakpointRow> AllBreakpoints();
/// What a row shows in a column, from "Filename/Address" to "Group". `editing` is set for the cell being edited.
std::string BreakpointCellText(const TBreakpointRow& row, int column, bool editing = false);
/// The group names of all breakpoints, sorted, each once whatever its case.
TStrings BreakpointGroups();
/// Turns on or off every breakpoint of the group.
void EnableBreakpointGroup(std::string_view group, bool enabled);
/// The image of a row: that of its line in the editor's gutter, or the invalid mark while a program refuses it.
TGutterGlyph BreakpointRowGlyph(const TBreakpointRow& row);

/// "Breakpoint List": lets the user turn breakpoints on and off, edit condition, pass count and group in place, delete
/// them, and open their source or properties.
class TBPWindow : public TDockableToolbarForm {
public:
    TBPWindow();
    ~TBPWindow() override;

    /// Rebuilds the rows when their count changed, else shows their states anew.
    void UpdateContents();
    /// Shows the state of a breakpoint's row anew; without its row, all of them.
    void UpdateRow(const Ref<IOTABreakpoint>& changed);
    /// How often all rows were listed anew since the window was made: a single breakpoint added, deleted or changed
    /// touches its own row alone, and a batch of them lists all once at its end.
    int Rebuilds() const { return FRebuilds; }
    void DeleteFocused();
    void DeleteAll();
    void EnableAll(bool enabled);
    void ToggleFocused();
    void EditViewSource(bool viewOnly);
    void Properties();
    TBreakpointRow FocusedRow() const;

    TVirtualTree& Tree() const { return *FTree; }
    TEditState GetEditState() override;
    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;

protected:
    void showEvent(QShowEvent* event) override;
    /// The row menu below the focused row, or without one the window menu inside the list.
    void OpenLocalMenu() override;

private:
    void BuildCommands();
    /// The add menu, the commands for all breakpoints and the group menus.
    void AddCommonItems(TMenu& menu, std::initializer_list<QAction*> allCommands);
    void FillGroupMenus(TMenu& enableMenu, TMenu& disableMenu);
    void FillAddMenu(TMenu& menu);
    void CommitText(TVirtualNode& node, int column, const std::string& text);
    void UpdateChecks();
    /// Lists all rows anew, keeping the focused breakpoint's row focused where it is still listed.
    void Rebuild(std::vector<TBreakpointRow> rows);
    void SourceAdded(const Ref<IOTASourceBreakpoint>& added);
    void OtherAdded(const Ref<IOTABreakpoint>& added);
    void RowDeleted(const Ref<IOTABreakpoint>& deleted);
    /// Whether the change waits for the batch's end; then all rows are listed anew once.
    bool Deferred();
    TVirtualNode* RowOf(const Ref<IOTABreakpoint>& breakpoint) const;
    TVirtualNode* AddRow(int index, TBreakpointRow row);

    TVirtualTree* FTree;
    /// The row of each source breakpoint, and of each of the debuggers' own, by its identity.
    std::unordered_map<const void*, TVirtualNode*> FSourceRows, FOtherRows;
    int FRebuilds = 0;
    /// A batch changed the breakpoints: their rows are listed anew at its end.
    bool FStale = false;
    TVirtualNode* FEditingNode = nullptr;
    /// For a click on a row.
    TMenu* FRowMenu = nullptr;
    TAction* FAddSourceCmd = nullptr;
    /// The registration of the window's commands with the IDE's search.
    int FInsightCommands = -1;
};

/// Desktop procedures of the source breakpoints.
void SaveBreakpoints(TCustomIniFile& desktop, bool isProjectDesktop);
/// As SaveBreakpoints, but where the unsaved edits of the open texts moved them: for a copy that keeps those edits.
void SaveEditedBreakpoints(TCustomIniFile& state);
void LoadBreakpoints(const TCustomIniFile& desktop);

void InitBreakpointWindow();
void DoneBreakpointWindow();

}  // namespace tavrin
