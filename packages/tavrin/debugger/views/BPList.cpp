/*
 * Keeps the breakpoint list window in step with the debug manager, edits breakpoints from it, and
 * saves and loads them with a desktop. AllBreakpoints merges the manager's source breakpoints with
 * those of the debuggers into rows, and the free functions below it read or change one row
 * whichever kind it is. The window keeps a copy of a row in each tree node and finds nodes through
 * two maps keyed by breakpoint identity. Manager events touch single rows; during a batch they
 * only mark the list stale, and the batch's end rebuilds it. Init and Done bracket the desktop
 * registrations.
 */
#include "tavrin/debugger/views/BPList.h"

#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "controls/PropControls.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/IDEInsight.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/BreakpointDlg.h"
#include "tavrin/debugger/BreakpointLines.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/DebugWindows.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/utils/DesktopParser.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

// These names are keys in saved desktops: BreakpointSection holds the window's column widths and
// is also its form class, DesktopSection holds the breakpoints themselves. Changing one makes the
// entries already saved under it unreachable.
constexpr char BreakpointSection[] = "BreakpointWindow";
constexpr char BreakpointCaption[] = "Breakpoint List";
constexpr char DesktopSection[] = "Breakpoints";
// The order is that of Columns below, since the value serves as the tree's column index. It also
// numbers the saved widths, so a column put in the middle would take over the width stored for its
// neighbour.
enum TBreakpointColumn { FileColumn, LineColumn, ConditionColumn, ThreadColumn, ActionColumn, PassColumn, GroupColumn };
constexpr std::pair<const char*, int> Columns[] = {
    {"Filename/Address", 194}, {"Line/Length", 75}, {"Condition", 175}, {"Thread", 175},
    {"Action", 200},           {"Pass Count", 75},  {"Group", 75}};
constexpr int EnableGroupHelp = 2340, DisableGroupHelp = 2341, WindowMenuHelp = 4700;

// The handle from RegisterDesktopProcs, kept for UnregisterDesktopProcs; -1 until
// InitBreakpointWindow has run.
int FDesktopProcs = -1;
// Owner of the subscription to the main form's destruction, for there is no window object at that
// time to own it. It exists between InitBreakpointWindow and DoneBreakpointWindow.
std::optional<TObject> Listener;

/// A desktop goes with the files on the disk and has a breakpoint on the line of the saved file; a copy that goes
/// with unsaved texts has it where their edits moved it.
std::string BreakpointLine(IOTABreakpoint& breakpoint, int line) {
    // Quoted file name, line number, then the properties with the enabled state:
    // LoadBreakpointLine reads the fields back in just this order, so both must change together.
    return Format("%s,%u,%s", QuotedStr(breakpoint.GetFileName()), static_cast<unsigned>(line),
                  BreakpointPropertiesLine(breakpoint.GetProperties(), breakpoint.GetEnabled()));
}

// With asSaved the lines are those of the files on disk and no extra keys are written. Without it
// the current lines are written, plus SavedLine and DeletedByEdits keys that let LoadBreakpoints
// tie them to the files again.
void WriteBreakpoints(TCustomIniFile& desktop, bool asSaved) {
    std::vector<std::string> lines;
    for (const auto& breakpoint : DebugMgr->Breakpoints.Items()) {
        const int line = breakpoint->GetLineNumber(), saved = SavedBreakpointLine(*breakpoint);
        // The copy keeps the line in the file as well, for the edits to be discarded once they come back.
        if (!asSaved && saved != line)
            desktop.WriteInteger(DesktopSection, Format("SavedLine%d", static_cast<int>(lines.size())), saved);
        // The size of lines before this push is the number of the entry, which is why the
        // SavedLine key has to be written first.
        lines.push_back(BreakpointLine(*breakpoint, asSaved ? saved : line));
    }
    // One that an unsaved edit deleted with its line is still on that line in the file; the copy keeps it there too,
    // to be deleted again with the edits when they come back.
    for (const auto& [breakpoint, line] : BreakpointsDeletedByEdits()) {
        // The numbering runs on from the living breakpoints: after three of those, the first
        // deleted one is Breakpoint3 with DeletedByEdits3=1.
        if (!asSaved)
            desktop.WriteInteger(DesktopSection, Format("DeletedByEdits%d", static_cast<int>(lines.size())), 1);
        lines.push_back(BreakpointLine(*breakpoint, line));
    }
    // Count includes the ones deleted by edits, as the loader walks the indexes from 0 to Count -
    // 1 and looks for the extra keys at each.
    desktop.WriteInteger(DesktopSection, "Count", static_cast<int>(lines.size()));
    for (size_t index = 0; index < lines.size(); ++index)
        desktop.WriteString(DesktopSection, Format("Breakpoint%d", static_cast<int>(index)), lines[index]);
    for (const auto& debugger : DebugMgr->GetDebuggers())
        debugger->SaveAdditionalBreakpoints(desktop);
}

// The line is parsed to its end before anything is added, so one that throws while being read
// leaves no breakpoint behind. The enabled state is not part of the properties and is set
// separately after the adding.
TBreakpointManager::TBreakpoint LoadBreakpointLine(std::string line) {
    TDesktopParser parser(std::move(line));
    const std::string fileName = parser.GetString();
    const int lineNumber = parser.GetInteger();
    bool enabled = false;
    TOTABreakpointProperties p = ReadBreakpointProperties(parser, enabled);
    auto breakpoint = DebugMgr->Breakpoints.Add(fileName, lineNumber, std::move(p));
    breakpoint->SetEnabled(enabled);
    return breakpoint;
}

std::string ActionText(const TOTABreakpointProperties& properties) {
    return Join(BreakpointActions(properties), ", ");
}

}  // namespace

// Rows

std::vector<TBreakpointRow> AllBreakpoints() {
    // Source breakpoints come first, then those of the debuggers in the order of GetDebuggers.
    // SourceAdded and OtherAdded compute the index of a new row from this order, so a change here
    // must be made there too.
    std::vector<TBreakpointRow> rows;
    if (!DebugMgr)
        return rows;
    for (const auto& breakpoint : DebugMgr->Breakpoints.Items())
        rows.push_back({.Source = breakpoint});
    for (const auto& debugger : DebugMgr->GetDebuggers())
        for (const auto& breakpoint : debugger->GetAdditionalBreakpoints())
            rows.push_back({.Other = breakpoint});
    return rows;
}

// A generic breakpoint supplies its own text for a column; other kinds are read through their
// properties. A row without a breakpoint and an unknown column give an empty text.
std::string BreakpointCellText(const TBreakpointRow& row, int column, bool editing) {
    if (const auto generic = Supports<IOTAGenericBreakpoint>(row.Other)) {
        switch (column) {
            case FileColumn: return generic->GetFileNameString();
            case LineColumn: return generic->GetLineString();
            case ConditionColumn: return generic->GetConditionString();
            case ThreadColumn: return generic->GetThreadString();
            case ActionColumn: return generic->GetActionString();
            case PassColumn: return generic->GetPassCountString();
            case GroupColumn: return generic->GetGroupString();
            default: return {};
        }
    }
    const Ref<IOTABreakpoint> breakpoint = row.Breakpoint();
    if (!breakpoint)
        return {};
    const TOTABreakpointProperties p = breakpoint->GetProperties();
    switch (column) {
        case FileColumn: return ExtractFileName(breakpoint->GetFileName());
        case LineColumn: return std::to_string(breakpoint->GetLineNumber());
        case ConditionColumn: return p.Expression;
        case ThreadColumn: return p.ThreadCondition;
        case ActionColumn: return ActionText(p);
        case PassColumn:
            // With a pass count of 5 of which 2 are done the cell shows "2 of 5", but while it is
            // edited just "5", the form that CommitText can parse. A count of 0 shows as "0" in
            // both cases.
            if (editing || p.PassCount == 0)
                return std::to_string(p.PassCount);
            return Format("%d of %d", breakpoint->GetCurPassCount(), p.PassCount);
        case GroupColumn: return p.GroupName;
        default: return {};
    }
}

namespace {

// Takes the group from the cell text, so that generic and source breakpoints are compared by the
// very text that the user sees.
std::string GroupOf(const TBreakpointRow& row) {
    return BreakpointCellText(row, GroupColumn);
}

// An empty row, as FocusedRow gives with nothing focused, counts as disabled.
bool RowEnabled(const TBreakpointRow& row) {
    if (const auto generic = Supports<IOTAGenericBreakpoint>(row.Other))
        return generic->GetEnabled();
    const auto breakpoint = row.Breakpoint();
    return breakpoint && breakpoint->GetEnabled();
}

void SetRowEnabled(const TBreakpointRow& row, bool enabled) {
    if (const auto generic = Supports<IOTAGenericBreakpoint>(row.Other))
        generic->SetEnabled(enabled);
    else if (const auto breakpoint = row.Breakpoint())
        breakpoint->SetEnabled(enabled);
}

// A source breakpoint is deleted through the manager that holds it. The others belong to a
// debugger: a generic one is told with Deleted, and only one without that interface is destructed
// directly, so the order of the tests matters.
void DeleteRowBreakpoint(const TBreakpointRow& row) {
    if (row.Source)
        DebugMgr->Breakpoints.Delete(row.Source);
    else if (const auto generic = Supports<IOTAGenericBreakpoint>(row.Other))
        generic->Deleted();
    else if (row.Other)
        row.Other->Destruct();
}

// A breakpoint that is not generic allows all four commands. An empty row allows none, which greys
// the commands of the row menu that ask here when nothing is focused.
IOTAGenericBreakpoint::TCommands RowCommands(const TBreakpointRow& row) {
    using enum IOTAGenericBreakpoint::TCommand;
    if (const auto generic = Supports<IOTAGenericBreakpoint>(row.Other))
        return generic->GetBreakpointCommands();
    return row.Breakpoint() ? IOTAGenericBreakpoint::TCommands{Properties, Enable, EditSource, ViewSource}
                            : IOTAGenericBreakpoint::TCommands{};
}

}  // namespace

// Names that differ only in case are one group and the spelling met first is kept: "Loop" followed
// by "loop" lists "Loop" alone. Breakpoints without a group add nothing.
TStrings BreakpointGroups() {
    TStrings groups;
    for (const auto& row : AllBreakpoints())
        if (std::string group = GroupOf(row);
            !group.empty() && std::ranges::none_of(groups, [&](const auto& g) { return SameText(g, group); }))
            groups.push_back(std::move(group));
    std::ranges::sort(groups, TLessText());
    return groups;
}

// Hotkey marks are stripped from both names before they are compared, because the group menus pass
// a caption and not the stored name. Case is ignored, as in BreakpointGroups, so that the one
// listed spelling reaches the whole group.
void EnableBreakpointGroup(std::string_view group, bool enabled) {
    for (const auto& row : AllBreakpoints())
        if (SameText(StripHotkey(GroupOf(row)), StripHotkey(group)))
            SetRowEnabled(row, enabled);
}

// Refusal by the current process outranks everything else, the enabled state included. Without a
// running process a source breakpoint is neither refused nor held, and rows of the debuggers show
// only enabled or disabled.
TGutterGlyph BreakpointRowGlyph(const TBreakpointRow& row) {
    using enum TGutterGlyph;
    const bool debugging = DebugMgr->GetProcessCount() > 0;
    const Ref<IOTAProcess> process = debugging ? DebugMgr->GetCurrentProcess() : nullptr;
    if (row.Source && debugging && RefusedInProcess(*row.Source, process))
        return InvalidBreakpoint;
    // The mark of a breakpoint that the program holds is the gutter's.
    const bool held = row.Source && debugging && HeldInProcess(*row.Source, process);
    if (RowEnabled(row))
        return held ? VerifiedBreakpoint : Breakpoint;
    return held ? DisabledVerifiedBreakpoint : DisabledBreakpoint;
}

// The window

TBPWindow::TBPWindow()
    : TDockableToolbarForm(BreakpointSection, BreakpointCaption), FTree(new TVirtualTree("BreakpointList")) {
    DefaultEdge = TDockEdge::BottomCenter;
    for (const auto& [caption, width] : Columns)
        FTree->AddColumn(caption, width);
    FTree->header()->setSectionsMovable(true);
    // FEditingNode is set while a cell editor is open, so only the pass count cell of that one row
    // changes to its editing text.
    FTree->OnGetText = [this](TVirtualNode& node, int column) {
        return BreakpointCellText(node.DataOr<TBreakpointRow>(), column, &node == FEditingNode && column == PassColumn);
    };
    FTree->OnGetImage = [](TVirtualNode& node, int column) -> QIcon {
        if (column != FileColumn)
            return {};
        return GutterIcon(BreakpointRowGlyph(node.DataOr<TBreakpointRow>()));
    };
    FTree->OnGetStyle = [this](TVirtualNode& node, int, TCellStyle& style) {
        if (!RowEnabled(node.DataOr<TBreakpointRow>()))
            style.Color = palette().color(QPalette::Disabled, QPalette::Text);
    };
    FTree->OnChecked.Add(this, [this](TVirtualNode& node) {
        // After the tree is done with the click; the node may be gone by then.
        const TBreakpointRow row = node.DataOr<TBreakpointRow>();
        // The row is captured by value, so nothing here depends on the node any more. The new
        // state is the opposite of the breakpoint's own at the time the posted call runs, not of
        // what the box shows.
        Post(this, [row] { SetRowEnabled(row, !RowEnabled(row)); });
    });
    // File, line, thread and action are not editable in place. The editor's choice of history list
    // and CommitText both rely on only these three columns getting through.
    FTree->OnEditing = [](TVirtualNode& node, int column) {
        const auto row = node.DataOr<TBreakpointRow>();
        return row.Breakpoint() && (column == ConditionColumn || column == PassColumn || column == GroupColumn);
    };
    FTree->OnCreateEditor = [this](TVirtualNode& node, int column) -> QWidget* {
        const char* list = column == ConditionColumn ? "hlBPCondition"
                           : column == PassColumn    ? "hlBPPassCount"
                                                     : "hlBPGroup";
        // Set before the editor works with the cell, so that OnGetText gives the bare pass count.
        // The menus are unregistered for as long as the editing lasts, since the row menu carries
        // DeleteCommand with the key Del, which the text needs for itself; OnEditEnded undoes all
        // three steps.
        FEditingNode = &node;
        UnregisterMenu(LocalMenu());
        UnregisterMenu(FRowMenu);
        return new THistoryPropComboBox("BreakpointCellEdit", EnvironmentOptions().HistoryLists, list);
    };
    // CommitText throws on a pass count that is not a number and breakpoints may refuse a value
    // too, hence the guard around it.
    FTree->OnNewText = [this](TVirtualNode& node, int column, const std::string& text) {
        Guarded([&] { CommitText(node, column, text); });
    };
    // Runs whether the text was accepted or given up, as the argument is ignored; otherwise the
    // menus would stay unregistered after a cancelled edit.
    FTree->OnEditEnded.Add(this, [this](bool) {
        FEditingNode = nullptr;
        RegisterMenu(LocalMenu());
        RegisterMenu(FRowMenu);
    });
    // An open editor is closed first, so that its text is dealt with before the source comes up.
    // The check box is left out because the clicks on it already toggle the breakpoint.
    FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (FTree->IsEditing())
            FTree->EndEditNode();
        if (hit.Node && hit.Part != THitInfo::TPart::CheckBox &&
            RowCommands(FocusedRow()).Has(IOTAGenericBreakpoint::TCommand::EditSource))
            EditViewSource(false);
    });
    FTree->OnContextMenu.Add(this, [this](QPoint position) {
        TVirtualNode* row = FTree->NodeAt(FTree->viewport()->mapFromGlobal(position));
        (row ? FRowMenu : LocalMenu())->Popup(position);
    });
    SetBody(FTree);
    BuildCommands();

    // The map entry is erased only while it still names this node. UpdateContents hands new rows
    // to existing nodes, so the identity a node carries may already be mapped to another one.
    FTree->OnFreeNode = [this](TVirtualNode& node) {
        const auto row = node.DataOr<TBreakpointRow>();
        auto& rows = row.Source ? FSourceRows : FOtherRows;
        if (const auto found = rows.find(row.Breakpoint().Identity()); found != rows.end() && found->second == &node)
            rows.erase(found);
    };

    // Each breakpoint added, deleted or changed touches its own row, so that a great many, one by one, cost each the
    // same; a batch of them, as a desktop's loading, lists them all once at its end.
    using TBreakpoint = TBreakpointManager::TBreakpoint;
    TBreakpointManager& breakpoints = DebugMgr->Breakpoints;
    // Each handler asks Deferred first: within a batch the event is merely noted, and the row work
    // is left to EvBatchEnded.
    breakpoints.EvSourceBreakpointAdded.Add(this, [this](const TBreakpoint& added) {
        if (!Deferred())
            SourceAdded(added);
    });
    breakpoints.EvBreakpointAdded.Add(this, [this](const Ref<IOTABreakpoint>& added) {
        if (!Deferred())
            OtherAdded(added);
    });
    breakpoints.EvSourceBreakpointDeleted.Add(this, [this](const TBreakpoint& deleted) {
        if (!Deferred())
            RowDeleted(deleted);
    });
    breakpoints.EvBreakpointDeleted.Add(this, [this](const Ref<IOTABreakpoint>& deleted) {
        if (!Deferred())
            RowDeleted(deleted);
    });
    breakpoints.EvSourceBreakpointChanged.Add(this, [this](const TBreakpoint& changed) {
        if (!Deferred())
            UpdateRow(changed);
    });
    breakpoints.EvBreakpointChanged.Add(this, [this](const Ref<IOTABreakpoint>& changed) {
        if (!Deferred())
            UpdateRow(changed);
    });
    breakpoints.EvBatchEnded.Add(this, [this] {
        // The flag is cleared before the rebuild, and a batch during which no event came leaves
        // the tree as it is.
        if (std::exchange(FStale, false))
            Rebuild(AllBreakpoints());
    });
    // Another process or debugger changes no rows, only the glyphs that BreakpointRowGlyph works
    // out when a cell is painted, so a repaint is enough.
    DebugMgr->EvCurrentProcessChanged.Add(this, [this] { FTree->Invalidate(); });
    DebugMgr->EvCurrentDebuggerChanged.Add(this, [this] { FTree->Invalidate(); });
    // Lists the breakpoints that existed before the window did; the events subscribed above report
    // only later ones.
    UpdateContents();
    if (const auto insight = Service<INTAIDEInsightService>())
        FInsightCommands = insight->AddActionList(ToolActionList, "", BreakpointCaption);
}

TBPWindow::~TBPWindow() {
    if (const auto insight = Service<INTAIDEInsightService>())
        insight->RemoveActionList(FInsightCommands);
    // Freeing the nodes here lets OnFreeNode run while the two row maps still exist. The members
    // are destroyed before the base classes, so nodes freed later would find the maps gone.
    FTree->Clear();
    Expire();
}

void TBPWindow::BuildCommands() {
    using TCommand = IOTAGenericBreakpoint::TCommand;
    // Makes a condition that looks at the focused row each time it is asked, so a command follows
    // the focus without being told.
    const auto focusedMay = [this](TCommand command) {
        return [this, command] { return RowCommands(FocusedRow()).Has(command); };
    };
    const auto any = [] { return !AllBreakpoints().empty(); };
    // The category names them in the IDE's command search and in the toolbar's customizing.
    const auto add = [this](TActionInfo info) {
        if (info.Category.empty())
            info.Category = "Breakpoints";
        return ToolActionList->Add(std::move(info));
    };
    // Kept in a member because FillAddMenu puts this same action into several menus. It has to be
    // set before the toolbar button's menu is filled further down.
    FAddSourceCmd = add({.Name = "AddSourceBreakpointCommand",
                         .Caption = "&Source Breakpoint...",
                         .Icon = "gutter-break",
                         .Hint = "Add Source Breakpoint",
                         .Execute = AddSourceBreakpoint});
    TAction* addButton = add({.Name = "AddBPButtonCommand",
                              .Caption = "Add &Breakpoint",
                              .Icon = "list-add",
                              .Hint = "Add Breakpoint",
                              .Execute = AddSourceBreakpoint});
    // Deleting is open to any row with a breakpoint; unlike the four commands below it does not
    // depend on what RowCommands allows.
    TAction* deleteCmd = add({.Name = "DeleteCommand",
                              .Caption = "&Delete",
                              .Shortcut = "Del",
                              .Icon = "edit-delete",
                              .Hint = "Delete Selected Breakpoint",
                              .Execute = [this] { DeleteFocused(); },
                              .Enabled = [this] { return FocusedRow().Breakpoint() != nullptr; }});
    TAction* deleteAll = add({.Name = "DeleteAllCommand",
                              .Caption = "&Delete All...",
                              .Icon = "edit-clear-all",
                              .Hint = "Delete All Breakpoints",
                              .Execute = [this] { DeleteAll(); },
                              .Enabled = any});
    TAction* enableAll = add({.Name = "EnableAllCommand",
                              .Caption = "&Enable All",
                              .Icon = "checkbox",
                              .Hint = "Enable All Breakpoints",
                              .Execute = [this] { EnableAll(true); },
                              .Enabled = any});
    TAction* disableAll = add({.Name = "DisableAllCommand",
                               .Caption = "D&isable All",
                               .Icon = "dialog-cancel",
                               .Hint = "Disable All Breakpoints",
                               .Execute = [this] { EnableAll(false); },
                               .Enabled = any});
    TAction* enabled = add({.Name = "EnabledCommand",
                            .Caption = "&Enabled",
                            .Hint = "Enable/Disable Selected Breakpoint",
                            .Execute = [this] { ToggleFocused(); },
                            .Enabled = focusedMay(TCommand::Enable),
                            .Checked = [this] { return RowEnabled(FocusedRow()); }});
    TAction* viewSource = add({.Name = "ViewSourceCommand",
                               .Caption = "&View Source",
                               .Hint = "View Source for Selected Breakpoint",
                               .Execute = [this] { EditViewSource(true); },
                               .Enabled = focusedMay(TCommand::ViewSource)});
    TAction* editSource = add({.Name = "EditSourceCommand",
                               .Caption = "Edit &Source",
                               .Hint = "Edit Source for Selected Breakpoint",
                               .Execute = [this] { EditViewSource(false); },
                               .Enabled = focusedMay(TCommand::EditSource)});
    TAction* properties = add({.Name = "PropertiesCommand",
                               .Caption = "Breakpoint P&roperties",
                               .Icon = "document-properties",
                               .Hint = "Breakpoint Properties for Selected Breakpoint",
                               .Execute = [this] { Properties(); },
                               .Enabled = focusedMay(TCommand::Properties)});
    Toolbar->addAction(addButton);
    // The button is split: its face runs the add command, its arrow opens the menu. The menu is
    // filled now and again at each opening, so that the items of add-ins are up to date.
    if (auto* button = qobject_cast<QToolButton*>(Toolbar->widgetForAction(addButton))) {
        auto* addMenu = new TMenu("AddBPButtonMenu", {}, button);
        FillAddMenu(*addMenu);
        addMenu->Opening.Add(this, [this, addMenu] { FillAddMenu(*addMenu); });
        button->setMenu(addMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    for (QAction* action : {deleteCmd, deleteAll, enableAll, disableAll, properties})
        Toolbar->addAction(action);

    // The window's menu, for a click beside the rows, holds what concerns all breakpoints.
    auto* windowMenu = new TMenu("BPLocalMenu", {}, this);
    SetHelpContext(windowMenu, WindowMenuHelp);
    AddCommonItems(*windowMenu, {deleteAll, disableAll, enableAll});
    SetLocalMenu(windowMenu);
    windowMenu->Add(ZoomWindowCmd, "ZoomWindowItem");
    windowMenu->Add(CloseWindowCmd, "CloseWindowItem");
    windowMenu->Add(ToolbarCmd, "ToolbarMenuItem");

    FRowMenu = new TMenu("ItemPopupMenu", {}, this);
    for (QAction* action : {enabled, deleteCmd})
        FRowMenu->Add(action);
    FRowMenu->AddSeparator("N1");
    FRowMenu->Add(viewSource);
    FRowMenu->Add(editSource);
    FRowMenu->AddSeparator("N2");
    FRowMenu->Add(properties);
    FRowMenu->AddSeparator("N3");
    // The commands for all breakpoints are repeated in a submenu, so that they can also be reached
    // when the list leaves no empty space to click on.
    AddCommonItems(*FRowMenu->AddSubMenu("BreakpointsMenu", "Breakpoints"), {deleteAll, disableAll, enableAll});
    FRowMenu->AddSeparator("N4");
    for (QAction* action : {StayOnTopCmd, DockableCmd, ToolbarCmd})
        FRowMenu->Add(action);
    RegisterMenu(FRowMenu);
}

void TBPWindow::AddCommonItems(TMenu& menu, std::initializer_list<QAction*> allCommands) {
    TMenu* addMenu = menu.AddSubMenu("AddMenu", "&Add");
    FillAddMenu(*addMenu);
    addMenu->Opening.Add(this, [this, addMenu] { FillAddMenu(*addMenu); });
    for (QAction* action : allCommands)
        menu.Add(action);
    menu.AddSeparator();
    TMenu* disableGroup = menu.AddSubMenu("DisableGroupMenu", "Disable &Group");
    TMenu* enableGroup = menu.AddSubMenu("EnableGroupMenu", "E&nable Group");
    disableGroup->setToolTip("Disable Breakpoint Group");
    enableGroup->setToolTip("Enable Breakpoint Group");
    SetHelpContext(disableGroup, DisableGroupHelp);
    SetHelpContext(enableGroup, EnableGroupHelp);
    // The group menus are filled when their parent opens, not when they do themselves:
    // FillGroupMenus also greys their entries in the parent, and that has to be settled before the
    // parent is seen.
    menu.Opening.Add(this, [this, enableGroup, disableGroup] { FillGroupMenus(*enableGroup, *disableGroup); });
    menu.AddSeparator();
}

void TBPWindow::FillAddMenu(TMenu& menu) {
    // The first item stays, so that the key mapping gives it its key before the menu ever opens.
    const QList<QAction*> items = menu.actions();
    // Everything after the first item is dropped because the add-ins' items are appended again
    // below; otherwise they would double with each opening. A new menu is empty, so nothing is
    // removed and the first item is added.
    for (QAction* item : items.mid(1))
        menu.removeAction(item);
    if (items.isEmpty())
        menu.Add(FAddSourceCmd, "AddSourceBreakpointItem");
    DebugMgr->Breakpoints.AddinBPAdderItems(menu);
}

void TBPWindow::FillGroupMenus(TMenu& enableMenu, TMenu& disableMenu) {
    enableMenu.Clear();
    disableMenu.Clear();
    const TStrings groups = BreakpointGroups();
    for (const std::string& group : groups) {
        // An ampersand in a group's name would be taken for a hotkey mark, so it is escaped. The
        // functions capture their own copy of the caption, as the list of groups ends with this
        // call.
        const std::string caption = EscapeHotkeys(group);
        enableMenu.Add({.Caption = caption, .Execute = [caption] { EnableBreakpointGroup(caption, true); }});
        disableMenu.Add({.Caption = caption, .Execute = [caption] { EnableBreakpointGroup(caption, false); }});
    }
    // Without groups the entries are greyed in the parent menu instead of opening an empty
    // submenu.
    enableMenu.menuAction()->setEnabled(!groups.empty());
    disableMenu.menuAction()->setEnabled(!groups.empty());
}

// With as many nodes as breakpoints the nodes stay and only receive new rows, which spares the
// tree a rebuild. A different number means that nodes must come or go, and Rebuild takes over.
void TBPWindow::UpdateContents() {
    std::vector<TBreakpointRow> rows = AllBreakpoints();
    if (FTree->RootNodeCount() != static_cast<int>(rows.size()))
        return Rebuild(std::move(rows));
    ++FRebuilds;
    auto update = Updating(*FTree);
    // Both maps are emptied before the loop, since entries of breakpoints that are gone would
    // otherwise still lead to nodes that now show others.
    FSourceRows.clear();
    FOtherRows.clear();
    for (int index = 0; index < FTree->RootNodeCount(); ++index) {
        TVirtualNode* node = FTree->Child(nullptr, index);
        node->Data = rows[index];
        (rows[index].Source ? FSourceRows : FOtherRows)[rows[index].Breakpoint().Identity()] = node;
    }
    UpdateChecks();
    FTree->Invalidate();
}

void TBPWindow::Rebuild(std::vector<TBreakpointRow> rows) {
    ++FRebuilds;
    // The focus is remembered by breakpoint because Clear frees the nodes. If that breakpoint is
    // no longer listed, the first row is selected instead.
    const Ref<IOTABreakpoint> focused = FocusedRow().Breakpoint();
    auto update = Updating(*FTree);
    FTree->Clear();
    FSourceRows.clear();
    FOtherRows.clear();
    TVirtualNode* refocus = nullptr;
    for (auto& row : rows) {
        const bool wasFocused = focused && row.Breakpoint() == focused;
        TVirtualNode* node = AddRow(FTree->RootNodeCount(), std::move(row));
        if (wasFocused)
            refocus = node;
    }
    FTree->SelectOnly(refocus ? refocus : FTree->Child(nullptr, 0));
}

// Adds the node, its map entry and its check box together; RowOf and OnFreeNode count on the entry
// being there.
TVirtualNode* TBPWindow::AddRow(int index, TBreakpointRow row) {
    // The enabled state, the map and the identity are taken from the row before it is moved into
    // the node, after which it must not be read.
    const bool enabled = RowEnabled(row);
    auto& rows = row.Source ? FSourceRows : FOtherRows;
    const void* identity = row.Breakpoint().Identity();
    TVirtualNode* node = FTree->InsertChild(nullptr, index, std::move(row));
    rows[identity] = node;
    FTree->SetChecked(node, enabled);
    return node;
}

// Searches both maps, so a caller need not know the kind of breakpoint; the key is the object's
// identity, whichever interface the reference has. Null when it has no row.
TVirtualNode* TBPWindow::RowOf(const Ref<IOTABreakpoint>& breakpoint) const {
    for (const auto* rows : {&FSourceRows, &FOtherRows})
        if (const auto found = rows->find(breakpoint.Identity()); found != rows->end())
            return found->second;
    return nullptr;
}

// More than a question: within a batch it also marks the list stale, so a handler that gets true
// has nothing left to do.
bool TBPWindow::Deferred() {
    if (!DebugMgr->Breakpoints.InBatch())
        return false;
    FStale = true;
    return true;
}

void TBPWindow::SourceAdded(const Ref<IOTASourceBreakpoint>& added) {
    if (RowOf(added))
        return UpdateRow(added);
    // The manager adds at the end of its own, whose rows come before the debuggers' ones.
    const auto& items = DebugMgr->Breakpoints.Items();
    // Appending is right only if the new one is last in the manager's list and the tree lacks just
    // that one. With 4 source rows and 5 items it becomes row 4, ahead of the debuggers' rows; in
    // any other case the list is built anew.
    if (items.empty() || items.back() != added || FSourceRows.size() + 1 != items.size())
        return Rebuild(AllBreakpoints());
    AddRow(static_cast<int>(FSourceRows.size()), {.Source = added});
    if (!FTree->FocusedNode())
        FTree->SelectOnly(FTree->Child(nullptr, 0));
}

void TBPWindow::OtherAdded(const Ref<IOTABreakpoint>& added) {
    if (RowOf(added))
        return UpdateRow(added);
    // Its row goes where the list of its debugger puts it, after those of the debuggers before.
    int index = static_cast<int>(FSourceRows.size());
    // The index counts the rows before the new one. With 3 source rows, 2 breakpoints in the first
    // debugger and the new one leading the second, it becomes row 5.
    for (const auto& debugger : DebugMgr->GetDebuggers())
        for (const auto& breakpoint : debugger->GetAdditionalBreakpoints()) {
            if (breakpoint == added) {
                AddRow(index, {.Other = added});
                if (!FTree->FocusedNode())
                    FTree->SelectOnly(FTree->Child(nullptr, 0));
                return;
            }
            // A breakpoint ahead of the new one that has no row yet would make the index too high
            // for the tree, so the whole list is built instead.
            if (!FOtherRows.contains(breakpoint.Identity()))
                return Rebuild(AllBreakpoints());
            ++index;
        }
}

// Without a row there is nothing to do, which is the case after DeleteFocused, where the node goes
// before the breakpoint.
void TBPWindow::RowDeleted(const Ref<IOTABreakpoint>& deleted) {
    TVirtualNode* node = RowOf(deleted);
    if (!node)
        return;
    const bool focused = FTree->FocusedNode() == node;
    // The neighbour has to be found while the node still exists: the one below, or the one above
    // for the last row.
    TVirtualNode* next = node->NextSibling() ? node->NextSibling() : node->PreviousSibling();
    FTree->DeleteNode(node);
    if (focused)
        FTree->SelectOnly(next);
}

void TBPWindow::UpdateRow(const Ref<IOTABreakpoint>& changed) {
    // Nothing of the order changes with a breakpoint's state, which at a start with a great many breakpoints comes for
    // each of them: its row alone is shown anew.
    TVirtualNode* node = RowOf(changed);
    if (!node)
        return UpdateContents();
    // The check mark is stored in the tree and must be set by hand. Text, icon and colour are
    // asked for when the cell is painted, so invalidating the node renews them.
    FTree->SetChecked(node, RowEnabled(node->DataOr<TBreakpointRow>()));
    FTree->InvalidateNode(node);
}

void TBPWindow::UpdateChecks() {
    for (int index = 0; index < FTree->RootNodeCount(); ++index) {
        TVirtualNode* node = FTree->Child(nullptr, index);
        FTree->SetChecked(node, RowEnabled(node->DataOr<TBreakpointRow>()));
    }
}

// Returns a copy, which stays usable after the node is deleted. With nothing focused the row is
// empty and its Breakpoint() is null, which the callers test for.
TBreakpointRow TBPWindow::FocusedRow() const {
    TVirtualNode* node = FTree->FocusedNode();
    return node ? node->DataOr<TBreakpointRow>() : TBreakpointRow{};
}

void TBPWindow::DeleteFocused() {
    TVirtualNode* node = FTree->FocusedNode();
    if (!node)
        return;
    TVirtualNode* next = node->NextSibling() ? node->NextSibling() : node->PreviousSibling();
    const TBreakpointRow row = node->DataOr<TBreakpointRow>();
    // The row goes first, whatever the breakpoint's own deletion does.
    FTree->DeleteNode(node);
    // The event that this deletion raises finds no row for the breakpoint any more, so RowDeleted
    // returns at once and the selection is left to the next line.
    DeleteRowBreakpoint(row);
    FTree->SelectOnly(next);
}

void TBPWindow::DeleteAll() {
    if (MessageDlg("Delete all breakpoints?", TMsgDlgType::Confirmation, Yes | No) != Yes)
        return;
    // The batch lasts until the function returns, so the deletions lead to one rebuild at the end
    // instead of one row removal each. The loop runs over a copy of the list, which the deleting
    // does not disturb.
    const auto batch = DebugMgr->Breakpoints.Batch();
    for (const auto& row : AllBreakpoints())
        DeleteRowBreakpoint(row);
}

void TBPWindow::EnableAll(bool enabled) {
    for (const auto& row : AllBreakpoints())
        SetRowEnabled(row, enabled);
}

void TBPWindow::ToggleFocused() {
    if (const TBreakpointRow row = FocusedRow(); row.Breakpoint())
        SetRowEnabled(row, !RowEnabled(row));
}

void TBPWindow::EditViewSource(bool viewOnly) {
    const TBreakpointRow row = FocusedRow();
    // For viewing, the modes gain smBehind and smNoFocus. A generic breakpoint opens its source by
    // itself and learns the difference from the argument: this window for viewing, null for
    // editing.
    if (row.Source) {
        const TShowModes modes = viewOnly ? TShowModes{smFrozenLine, smBehind, smNoFocus, smOpenedDuringDebugging}
                                          : TShowModes{smFrozenLine, smOpenedDuringDebugging};
        ShowInEditor(row.Source->GetFileName(), row.Source->GetLineNumber(), 1, modes, this);
    } else if (const auto generic = Supports<IOTAGenericBreakpoint>(row.Other)) {
        generic->EditViewSource(viewOnly ? this : nullptr);
    }
}

void TBPWindow::Properties() {
    const TBreakpointRow row = FocusedRow();
    if (const auto generic = Supports<IOTAGenericBreakpoint>(row.Other))
        generic->Edit(true);
    else if (const auto breakpoint = row.Breakpoint())
        breakpoint->Edit(true);
}

void TBPWindow::CommitText(TVirtualNode& node, int column, const std::string& text) {
    const TBreakpointRow row = node.DataOr<TBreakpointRow>();
    const auto generic = Supports<IOTAGenericBreakpoint>(row.Other);
    const auto breakpoint = row.Breakpoint();
    if (!breakpoint)
        return;
    if (column == PassColumn) {
        // Surrounding blanks are allowed, so " 5 " gives 5. Anything that is no integer throws
        // before the breakpoint is touched, and the message quotes the text as it was typed.
        const auto count = TryStrToInt(Trim(text));
        if (!count)
            throw Exception(Format("Invalid value for pass count: \"%s\" is not a valid value.", text));
        if (generic)
            return generic->SetPassCount(*count);
        // GetProperties fills a local copy here, so changing a field has no effect until the whole
        // set is handed back with SetProperties; the other properties pass through unchanged.
        TOTABreakpointProperties properties = breakpoint->GetProperties();
        properties.PassCount = *count;
        return breakpoint->SetProperties(std::move(properties));
    }
    // OnEditing lets only condition, pass count and group through, and the pass count has returned
    // above, so a column other than the condition is the group here.
    if (generic)
        return column == ConditionColumn ? generic->SetConditionString(text) : generic->SetGroupString(text);
    TOTABreakpointProperties properties = breakpoint->GetProperties();
    (column == ConditionColumn ? properties.Expression : properties.GroupName) = text;
    breakpoint->SetProperties(std::move(properties));
}

// The edit commands apply to the text of an open cell editor; without one the window offers none
// of them.
TEditState TBPWindow::GetEditState() {
    if (FTree->IsEditing())
        return {TEditAbility::CanUndo, TEditAbility::CanCut, TEditAbility::CanCopy, TEditAbility::CanPaste,
                TEditAbility::CanDelete};
    return {};
}

void TBPWindow::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableToolbarForm::SaveWindowState(desktop, isProject);
    // The index is the column's own number and not its place on the screen, so the widths stay
    // with their columns after the user has moved them.
    for (int column = 0; column < static_cast<int>(std::size(Columns)); ++column)
        desktop.WriteInteger(BreakpointSection, Format("Column%dWidth", column), FTree->header()->sectionSize(column));
}

void TBPWindow::LoadWindowState(const TCustomIniFile& desktop) {
    TDockableToolbarForm::LoadWindowState(desktop);
    // A desktop without an entry for a column falls back to the present width, so that column
    // stays as it is.
    for (int column = 0; column < static_cast<int>(std::size(Columns)); ++column)
        FTree->header()->resizeSection(column, desktop.ReadInteger(BreakpointSection, Format("Column%dWidth", column),
                                                                   FTree->header()->sectionSize(column)));
}

void TBPWindow::showEvent(QShowEvent* event) {
    TDockableToolbarForm::showEvent(event);
    UpdateContents();
    if (FTree->SelectedCount() == 0)
        FTree->SelectOnly(FTree->Child(nullptr, 0));
}

// No position comes with the call, so the menu opens below the focused row. Without one the
// window's menu opens a third of the way into the list, at 200, 100 for a list of 600 by 300.
void TBPWindow::OpenLocalMenu() {
    QWidget* viewport = FTree->viewport();
    if (TVirtualNode* node = FTree->FocusedNode()) {
        FRowMenu->Popup(viewport->mapToGlobal(FTree->CellRect(node).bottomLeft()));
        return;
    }
    if (TMenu* menu = LocalMenu())
        menu->Popup(viewport->mapToGlobal(QPoint(viewport->width() / 3, viewport->height() / 3)));
}

// The unit

void SaveBreakpoints(TCustomIniFile& desktop, bool isProjectDesktop) {
    // A project's desktop always takes the breakpoints; another desktop takes them only when
    // GetMarrowGoodies answers true.
    if (!DebugMgr || (!isProjectDesktop && !DebugMgr->GetMarrowGoodies()))
        return;
    WriteBreakpoints(desktop, true);
}

// Writes the current lines together with the keys that lead back to the files; LoadBreakpoints
// reads this form as well as the one from SaveBreakpoints.
void SaveEditedBreakpoints(TCustomIniFile& state) {
    if (DebugMgr)
        WriteBreakpoints(state, false);
}

void LoadBreakpoints(const TCustomIniFile& desktop) {
    if (!DebugMgr)
        return;
    // Clearing and adding count as one batch, so an open window lists the outcome once instead of
    // following each breakpoint.
    const auto batch = DebugMgr->Breakpoints.Batch();
    DebugMgr->Breakpoints.Clear();
    const int count = desktop.ReadInteger(DesktopSection, "Count");
    for (int index = 0; index < count; ++index) {
        try {
            const auto breakpoint =
                LoadBreakpointLine(desktop.ReadString(DesktopSection, Format("Breakpoint%d", index)));
            if (const int saved = desktop.ReadInteger(DesktopSection, Format("SavedLine%d", index)); saved >= 1) {
                // Without the edits that moved it (their copy could not come back), it stands where its file has it.
                if (!BreakpointSavedOn(*breakpoint, saved))
                    breakpoint->SetLineNumber(saved);
            } else if (desktop.ReadInteger(DesktopSection, Format("DeletedByEdits%d", index)) == 1)
                BreakpointDeletedByEditsOn(breakpoint, breakpoint->GetLineNumber());
        } catch (const std::exception&) {
            // A line that cannot be read is left out; the others still load.
        }
    }
    // The debuggers read their own breakpoints from the same desktop, still within the batch and
    // after the source ones are in place.
    for (const auto& debugger : DebugMgr->GetDebuggers())
        debugger->LoadAdditionalBreakpoints(desktop);
}

void InitBreakpointWindow() {
    // The function runs when a desktop asks for this form and gets the window from the debug
    // windows service; without that service it answers null.
    RegisterDesktopFormClass(BreakpointSection, BreakpointSection, []() -> TDesktopForm* {
        const auto windows = Service<TDebugWindows>();
        return windows ? &windows->BreakpointWindow.Get() : nullptr;
    });
    FDesktopProcs = RegisterDesktopProcs({.Load = LoadBreakpoints, .Save = SaveBreakpoints});
    Listener.emplace();
    // The window is released when the main form is destroyed, which may come before
    // DoneBreakpointWindow.
    MainFormDestroyed().Add(&*Listener, [] {
        if (const auto windows = Service<TDebugWindows>())
            windows->BreakpointWindow.Reset();
    });
}

void DoneBreakpointWindow() {
    // The listener goes first, which ends its subscription to the main form; the window itself is
    // released last, once no desktop can ask for it by its class.
    Listener.reset();
    UnregisterDesktopProcs(FDesktopProcs);
    UnregisterDesktopFormClass(BreakpointSection);
    if (const auto windows = Service<TDebugWindows>())
        windows->BreakpointWindow.Reset();
}

}  // namespace tavrin
