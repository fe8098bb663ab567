/*
 * Shows the current group's watches as a tree, with a watch on each top row and its value's
 * members below, and feeds it from debugger events. An event clears the watches' flags and posts a
 * step of the evaluator, which calls back to repaint rows, renew nodes and restore what was
 * expanded. While values are read again, rows may show held texts from the stop before, so that
 * they do not flicker. Events are heard while the window is shown; the watches themselves live in
 * WatchGroups and outlast it.
 */
#include "tavrin/debugger/views/WatchWin.h"

#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Threads.h"
#include "controls/PropControls.h"
#include "controls/TabSet.h"
#include "controls/VirtualTree.h"
#include "debug-interface/ValueComing.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ExternalViewers.h"
#include "tavrin/debugger/ProcessStates.h"
#include "tavrin/debugger/views/DebugWindows.h"
#include "tavrin/debugger/views/EvalMod.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/debugger/views/WatchEd.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char WatchSection[] = "WatchWindow";
constexpr char WatchCaption[] = "Watch List";
constexpr int WatchListHelp = 1375;
// ValueText compares a row's text with Disabled, so no other state may use the same text.
constexpr char Disabled[] = "<disabled>", NoProcess[] = "[process not accessible]";
// The values are column indexes and must follow the order of the AddColumn calls.
enum TWatchColumn { NameColumn, ValueColumn };

// The registration made by InitWatchWindow, kept so that DoneWatchWindow can undo it.
int FDesktopProcs = -1;
std::optional<TObject> Listener;

/// Null before the watch list is made and after it is freed.
TWatchWindow* FindWatchWindow() {
    const auto windows = Service<TDebugWindows>();
    return windows ? windows->WatchWindow.Find() : nullptr;
}

/// A node below a watch: member Index of its parent's inspector, and the member's own inspector when it expands.
struct TWatchMember {
    // Parent is null in a default TWatchMember, which is what DataOr gives for a watch's row;
    // `member.Parent` is therefore the test for a member's row. Inspector stays null for a member
    // that does not expand.
    Ref<IOTAExpressionInspector> Parent, Inspector;
    int Index = 0;
};

/// What walks the members of the node: a member's own inspector, or its watch's.
Ref<IOTAExpressionInspector> InspectorOf(const TVirtualNode& node) {
    if (const auto member = node.DataOr<TWatchMember>(); member.Parent)
        return member.Inspector;
    // A watch's inspector outlives the stop, so it counts only once Inspected says that it was
    // read for this one.
    const auto watch = node.DataOr<PWatchItem>();
    return watch && watch->Inspected ? watch->ExpressionInspector : nullptr;
}

// A running process counts too: without held texts the rows would turn to the "not accessible"
// text at every step.
bool ShowsNoProcess(TOTAProcessState state) {
    using enum TOTAProcessState;
    return state == Nothing || state == Running || state == Terminated || state == NoProcess;
}

}  // namespace

TWatchWindow::TWatchWindow()
    : TDockableForm(WatchSection, WatchCaption),
      FTree(new TVirtualTree("WatchTree")),
      FTabs(new TTabSet("WatchTabs", TTabSet::TEdge::Bottom)),
      FEvaluator(
          WatchGroups(),
          {.Repaint = [this](const PWatchItem& watch) { RepaintWatch(watch); },
           .SetWaiting =
               [this](bool waiting) {
                   // A wait as short as a step's leaves the rows as they are, so that a step paints them once for
                   // each value that comes and never greyed.
                   if (!waiting) {
                       FGreyLater->Stop();
                       Grey(false);
                   } else if (!FGreyLater->Running()) {
                       // When the timer fires it asks Waiting() afresh. A second wait does not put
                       // off a timer that already runs.
                       FGreyLater->StartOnce(StunDelay);
                   }
               },
           .RetryWhenIdle =
               [this] { DebugMgr->DebuggerActionQueue.Add(this, "EvaluateWatches", [this] { FEvaluator.Step(); }); },
           .Continue =
               [this] {
                   // A hidden window asks for no further step; showEvent starts a new pass.
                   if (isVisible())
                       Post(this, [this] { FEvaluator.Step(); });
               },
           .PassEnded =
               [this] {
                   // Rows go back to their own texts first. The flag then keeps the expanding done
                   // by the restore from being stored as the user's own, which would overwrite the
                   // saved state with one half restored.
                   ReleaseRows();
                   FLoadingTreeState = true;
                   Guarded([&] { LoadTreeViewState(*FTree, FTreeState, FTreeStateTopNode); });
                   FLoadingTreeState = false;
               },
           .Reinit =
               [this](const PWatchItem& watch) {
                   TVirtualNode* node = NodeOf(watch);
                   if (!node)
                       return;
                   // Members read again by the inspector that they came from stay as they are, and so does what is
                   // expanded of them; a node made anew gets its expanded nodes back at the end of the pass.
                   const auto inspector = InspectorOf(*node);
                   // The nodes can stay when the first child came from this same inspector and the
                   // count agrees: three rows for three members are kept, while three rows for
                   // four members are made anew.
                   const TVirtualNode* first = FTree->Child(node, 0);
                   if (inspector && first && first->DataOr<TWatchMember>().Parent == inspector &&
                       FTree->ChildCount(node) ==
                           inspector->GetMemberCount(TExpressionInspectorMemberType::DataMembers)) {
                       RenewDroppedMembers(*node);
                       FTree->InvalidateNode(node);
                       return;
                   }
                   // Resetting collapses what was expanded; the flag keeps that out of the saved
                   // state, from which PassEnded expands it again.
                   FLoadingTreeState = true;
                   FTree->ResetNode(node);
                   FLoadingTreeState = false;
               },
           .MembersArrived = [this](const PWatchItem& watch) { MembersArrived(watch); }}),
      FGreyLater(std::make_unique<TTimer>([this] { Grey(FEvaluator.Waiting()); })),
      FReleaseLater(std::make_unique<TTimer>([this] {
          const bool standing = std::exchange(FHeldStandIn, false);
          FHeldTexts.clear();
          if (!std::exchange(FHeld, false) && !standing)
              return;
          FTree->Invalidate();
      })) {
    DefaultEdge = TDockEdge::BottomCenter;
    SetHelpContext(this, WatchListHelp);
    FTree->AddColumn("Watch Name", 120);
    FTree->AddColumn("Value", 296);
    FTree->SetMultiSelect(true);
    // Top rows take their watch from the current group by index; rows below take a member of the
    // parent's inspector. Nodes keep these as their data, so a change in the order of the watches
    // needs LoadWatchesToListView.
    FTree->OnInitNode = [this](TVirtualNode& node) {
        if (node.Parent()) {
            const auto parent = InspectorOf(*node.Parent());
            // The parent's value is not walked yet, so the row stays without data.
            if (!parent)
                return;
            TWatchMember member{.Parent = parent, .Index = node.Index()};
            TOTAEvaluateResult result;
            // The member is walked one level, and only where it is marked expandable; deeper
            // levels follow as their own nodes are made.
            if (parent->GetMemberFlags(TExpressionInspectorMemberType::DataMembers, member.Index)
                    .Has(TExpressionInspectorMemberFlag::Expandable))
                member.Inspector = parent->SubInspectMember(TExpressionInspectorMemberType::DataMembers, member.Index,
                                                            result);
            FTree->SetHasChildren(&node, bool(member.Inspector));
            node.Data = std::move(member);
            return;
        }
        auto& watches = CurWatches();
        // The tree may still count a row that has left the list.
        if (node.Index() >= static_cast<int>(watches.size()))
            return;
        const PWatchItem& watch = watches[node.Index()];
        node.Data = watch;
        FTree->SetChecked(&node, watch->Enabled);
        // The expand button waits for the walk: before Inspected is set, the inspector may still
        // tell of the previous stop.
        FTree->SetHasChildren(&node, watch->Inspected && watch->ExpressionInspector &&
                                         watch->ExpressionInspector->GetCanExpand());
    };
    FTree->OnInitChildren = [this](TVirtualNode& node) {
        if (const auto inspector = InspectorOf(node))
            FTree->SetChildCount(&node, inspector->GetMemberCount(TExpressionInspectorMemberType::DataMembers));
    };
    // The copy commands of the menu call this as well, so they copy what the row shows, held texts
    // included.
    FTree->OnGetText = [this](TVirtualNode& node, int column) -> std::string {
        if (const auto member = node.DataOr<TWatchMember>(); member.Parent)
            return column == NameColumn
                       ? member.Parent->GetMemberName(TExpressionInspectorMemberType::DataMembers, member.Index)
                       : ValueText(node);
        const auto watch = node.DataOr<PWatchItem>();
        if (!watch)
            return {};
        return column == NameColumn ? watch->Expr : ValueText(node);
    };
    FTree->OnGetStyle = [this](TVirtualNode& node, int, TCellStyle& style) {
        if (const auto watch = node.DataOr<PWatchItem>(); watch && !watch->Enabled)
            style.Color = palette().color(QPalette::Disabled, QPalette::Text);
    };
    FTree->OnChecked.Add(this, [this](TVirtualNode& node) {
        if (const auto watch = node.DataOr<PWatchItem>())
            SetWatchEnabled(watch, node.CheckState() == TCheckState::Checked);
    });
    // Only a watch's own expression can be edited in place; member names and values cannot.
    FTree->OnEditing = [](TVirtualNode& node, int column) { return column == NameColumn && !node.Parent(); };
    FTree->OnCreateEditor = [this](TVirtualNode&, int) -> QWidget* {
        // The menu's shortcuts would take the editor's keys.
        UnregisterMenu(LocalMenu());
        return new THistoryPropComboBox("WatchExpressionEdit", EnvironmentOptions().HistoryLists,
                                        "hlWatchExpression");
    };
    FTree->OnNewText = [this](TVirtualNode& node, int, const std::string& text) {
        Guarded([&] {
            const auto watch = node.DataOr<PWatchItem>();
            if (!watch)
                return;
            // Thrown before the watch is touched, so a blank entry leaves the old expression.
            if (Trim(text).empty())
                throw Exception("Expression must not be blank");
            if (text != watch->Expr) {
                // A new expression voids the value, the walk, the data watch mark and the
                // inspector. Held texts need no clearing, since the expression is part of their
                // key.
                watch->Expr = OneLineExpression(text);
                watch->Evaluated = watch->Inspected = watch->BPSet = watch->Respelling = false;
                watch->ExpressionInspector = nullptr;
                WatchGroups().Changed();
            }
            FTree->ResetNode(&node);
            UpdateWatches();
        });
    };
    // Pairs with UnregisterMenu in OnCreateEditor; it runs however the edit ended, or the menu's
    // shortcuts would stay off.
    FTree->OnEditEnded.Add(this, [this](bool) { RegisterMenu(LocalMenu()); });
    FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (!hit.Node)
            AddWatch("");
        else if (hit.Part == THitInfo::TPart::Item)
            EditWatch();
    });
    FTree->OnEnter.Add(this, [this](TVirtualNode&) { EditWatch(); });
    FTree->OnContextMenu.Add(this, [this](QPoint position) { LocalMenu()->Popup(position); });
    FTree->OnExpanded.Add(this, [this](TVirtualNode&) {
        // Expanding done by code while it restores or resets nodes is not the user's, and is left
        // out.
        if (!FLoadingTreeState)
            StoreTreeViewState(*FTree, FTreeState, FTreeStateTopNode);
    });
    FTree->OnCollapsed.Add(this, [this](TVirtualNode&) {
        if (!FLoadingTreeState)
            StoreTreeViewState(*FTree, FTreeState, FTreeStateTopNode);
    });
    Connect(FTree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The top row is kept as a path and not as a node, since nodes are made anew between
        // stops.
        if (!FLoadingTreeState)
            FTreeStateTopNode = NodePath(*FTree, FTree->TopNode());
    });
    FTree->OnDragOver = [](TTreeDrop& drop) { return drop.Data.hasText(); };
    FTree->OnDragDrop = [this](TTreeDrop& drop) { AddWatch(OneLineExpression(FromQt(drop.Data.text()))); };

    FTabs->OnChange.Add(this, [this](int index) {
        // The awaited result belongs to a watch of the group being left, so it is given up before
        // the evaluator is pointed at the new one.
        FEvaluator.Cancel();
        FEvaluator.SetGroup(index);
        LoadWatchesToListView();
        DebugUpdate();
    });
    SyncTabs();
    FTabs->SetTabIndex(0);
    // The first tab is current from the start, which tells no change: the watches that the project brought are listed
    // here.
    FEvaluator.SetGroup(0);
    LoadWatchesToListView();
    SetBody(Column{FTree, FTabs});
    BuildMenu();
    UpdateCaption();
}

// The order matters: first no debugger event can reach the window, then no result can, and then
// the nodes let go of their inspectors.
TWatchWindow::~TWatchWindow() {
    FListener.reset();
    FEvaluator.Cancel();
    FTree->Clear();
    Expire();
}

// The tabs are disabled along with the tree, so the group cannot be switched by hand during a long
// wait.
void TWatchWindow::Grey(bool grey) {
    FTree->setEnabled(!grey);
    FTabs->setEnabled(!grey);
}

// Builds the local menu and its actions. Conditions are passed as functions, so they are asked
// when the menu or a key needs them and not when it is built; the commands that change the list
// share `idle`, which refuses them while a result is awaited.
void TWatchWindow::BuildMenu() {
    auto* menu = new TMenu("WatchMenu", {}, this);
    const auto idle = [this] { return !FEvaluator.Waiting(); };
    const auto focused = [this] { return GetCurrentWatch() != nullptr; };
    const auto hasWatches = [this, idle] { return idle() && !CurWatches().empty(); };
    // Each such action goes into the window's action list and into the menu.
    const auto add = [&](TActionInfo info) { return menu->Add(DockActionList->Add(std::move(info))); };

    // Watches can be set up before debugging starts, but only for a project that can be debugged.
    const auto canAdd = [idle] {
        if (!idle())
            return false;
        if (DebugMgr->GetCurrentDebugger() && DebugMgr->GetIntegratedDebuggingOption() && DebugMgr->GetCurrentProcess())
            return true;
        TBaseProject* project = MainProjectGroup().GetActiveProjectObject();
        return project && project->GetCanDebugProject();
    };
    add({.Name = "EditWatchItem",
         .Caption = "&Edit Watch...",
         .Shortcut = "Ctrl+E",
         .Execute = [this] { EditWatch(); },
         .Enabled = [this, canAdd] { return canAdd() && FTree->SelectedCount() == 1 && !FTree->IsEditing(); }});
    add({.Name = "AddWatchItem",
         .Caption = "&Add Watch...",
         .Shortcut = "Ctrl+A",
         .Execute = [this] { AddWatch(""); },
         .Enabled = canAdd});
    add({.Name = "EnableWatch",
         .Caption = "E&nable Watch",
         .Execute = [this] { SetSelectedEnabled(true); },
         .Enabled = [this, idle] { return idle() && std::ranges::any_of(SelectedWatches(), [](auto& w) { return !w->Enabled; }); }});
    add({.Name = "DisableWatch",
         .Caption = "D&isable Watch",
         .Execute = [this] { SetSelectedEnabled(false); },
         .Enabled = [this, idle] { return idle() && std::ranges::any_of(SelectedWatches(), [](auto& w) { return w->Enabled; }); }});
    add({.Name = "RemoveWatchItem",
         .Caption = "&Delete Watch",
         .Shortcut = "Ctrl+D",
         .Execute = [this] { DeleteWatch(); },
         .Enabled = [idle, focused] { return idle() && focused(); }});
    // Hidden twins that carry the list's usual keys beside the mapping's; with no state of their own, a key finds them
    // whatever the state, and each runs only when its visible twin would.
    const auto twin = [menu](const char* name, const char* caption, const char* key, std::function<bool()> enabled,
                             std::function<void()> execute) {
        menu->Add({.Name = name,
                   .Caption = caption,
                   .Shortcut = key,
                   .Execute =
                       [enabled = std::move(enabled), execute = std::move(execute)] {
                           // The condition is asked at the key press, since the hidden action
                           // itself is always enabled.
                           if (enabled())
                               execute();
                       }})
            ->setVisible(false);
    };
    twin("AltAddWatchItem", "AddWatch", "Ins", canAdd, [this] { AddWatch(""); });
    twin(
        "AltRemoveWatchItem", "DeleteWatch", "Del", [idle, focused] { return idle() && focused(); },
        [this] { DeleteWatch(); });
    twin(
        "AltEditWatchItem", "EditWatch", "Return",
        [this, canAdd] { return canAdd() && FTree->SelectedCount() == 1 && !FTree->IsEditing(); },
        [this] { EditWatch(); });
    // The focused node can be followed without a test here, because `focused` holds only when
    // there is one.
    add({.Name = "CopyWatchValue",
         .Caption = "Copy Watch &Value",
         .Execute = [this] { SetClipboardText(FTree->OnGetText(*FTree->FocusedNode(), ValueColumn)); },
         .Enabled = [this, focused] { return FTree->SelectedCount() == 1 && focused(); }});
    add({.Name = "CopyWatchName",
         .Caption = "Cop&y Watch Name",
         .Execute = [this] { SetClipboardText(FTree->OnGetText(*FTree->FocusedNode(), NameColumn)); },
         .Enabled = [this, focused] { return FTree->SelectedCount() == 1 && focused(); }});
    menu->AddSeparator("N1");
    add({.Name = "EnableAllWatches",
         .Caption = "Enab&le All Watches",
         .Execute = [this] { SetAllEnabled(true); },
         .Enabled = hasWatches});
    add({.Name = "DisableAllWatches",
         .Caption = "Disa&ble All Watches",
         .Execute = [this] { SetAllEnabled(false); },
         .Enabled = hasWatches});
    add({.Name = "DeleteAllWatches",
         .Caption = "Dele&te All Watches...",
         .Execute = [this] { DeleteAllWatches(); },
         .Enabled = hasWatches});
    menu->AddSeparator("N2");
    add({.Name = "AddGroup", .Caption = "Add Group...", .Execute = [this] {
             // A name that exists already, in whatever case, is ignored.
             if (const auto name = AddWatchGroupDialog(); name && WatchGroups().IndexOf(*name) < 0)
                 AddWatchGroup(*name);
         }, .Enabled = idle});
    add({.Name = "DeleteGroup",
         .Caption = "Delete Group",
         .Execute = [this] { DeleteGroup(); },
         .Enabled = [this, idle] { return idle() && CurrentGroup() > 0; }});
    TMenu* move = menu->AddSubMenu("MoveWatchToGroup", "Move Watch to Group");
    move->Opening.Add(this, [this, move] { FillMoveMenu(*move); });
    menu->AddSeparator("N3");
    add({.Name = "EvaluateModifyItem",
         .Caption = "&Evaluate/Modify",
         .Execute = [this] { EvaluateModify(GetFullExpression()); },
         .Enabled = [this, focused] { return FTree->SelectedCount() == 1 && focused(); }});
    // For commands that need a live value: one row selected, one focused, and the process stopped.
    const auto stopped = [this] {
        return FTree->SelectedCount() == 1 && FTree->FocusedNode() && IsProcessStopped(DebugMgr->GetProcessState());
    };
    add({.Name = "LocalInspectItem",
         .Caption = "Ins&pect",
         .Execute = [this] {
             const auto debugger = Supports<IOTADebuggerInspector>(DebugMgr->GetCurrentDebugger());
             if (const auto inspector = FTree->FocusedNode() ? InspectorOf(*FTree->FocusedNode()) : nullptr; debugger)
                 debugger->InspectInspector(inspector);
         },
         .Enabled = [this, stopped] { return stopped() && InspectorOf(*FTree->FocusedNode()); }});
    // Offered for a member that has its own inspector, since that inspector supplies the full
    // expression; for other rows GetFullExpression would give the watch's own.
    add({.Name = "NewWatchItem",
         .Caption = "New Watch",
         .Execute = [this] { AddWatch(GetFullExpression()); },
         .Enabled = [this, stopped] {
             return stopped() && FTree->FocusedNode()->Parent() && InspectorOf(*FTree->FocusedNode());
         }});
    TMenu* visualizers = menu->AddSubMenu("VisualizersItem", "Visualizers");
    // The type is looked up each time the menu opens, as the focused row and the process state may
    // have changed since.
    menu->Opening.Add(this, [this, visualizers] {
        // Shown only for a value whose type has viewers.
        std::string type;
        if (TVirtualNode* node = FTree->FocusedNode(); node && IsProcessStopped(DebugMgr->GetProcessState())) {
            if (const auto member = node->DataOr<TWatchMember>(); member.Parent)
                type = member.Parent->GetMemberType(TExpressionInspectorMemberType::DataMembers, member.Index);
            else if (const PWatchItem watch = GetCurrentWatch())
                type = watch->TypeName;
        }
        visualizers->menuAction()->setVisible(!type.empty() &&
                                              !DebugMgr->GetExternalViewerVisualizersForType(type).empty());
    });
    visualizers->Opening.Add(this, [this, visualizers] {
        visualizers->clear();
        TVirtualNode* node = FTree->FocusedNode();
        if (!node)
            return;
        // A member's row gives the member's own expression, type and value; only a top row gives
        // those of the watch.
        const auto member = node->DataOr<TWatchMember>();
        const PWatchItem watch = GetCurrentWatch();
        TOTAVisualizedValue value;
        if (member.Parent) {
            using enum TExpressionInspectorMemberType;
            value = {member.Parent->GetMemberFullExpression(DataMembers, member.Index),
                     member.Parent->GetMemberType(DataMembers, member.Index),
                     member.Parent->GetMemberValue(DataMembers, member.Index)};
        } else if (watch) {
            value = {watch->Expr, watch->TypeName, watch->Value};
        }
        // Screen coordinates of the value cell's lower left corner, so that a viewer can open
        // below it.
        const QPoint place = FTree->viewport()->mapToGlobal(FTree->CellRect(node, ValueColumn).bottomLeft());
        PopulateMenuWithExternalViewers(*visualizers, {value, place.x(), place.y()});
    });
    // Offered for a watch whose value was read, where the debugger can watch memory.
    const auto watched = [this] {
        const PWatchItem watch = GetCurrentWatch();
        return watch && FTree->FocusedNode() && !FTree->FocusedNode()->Parent() ? watch : nullptr;
    };
    add({.Name = "BreakItem",
         .Caption = "Break When &Changed",
         .Execute =
             [watched] {
                 const auto watches = Service<IDataWatches>();
                 if (const PWatchItem watch = watched(); watch && watches) {
                     watches->ToggleDataWatch(watch->Expr, watch->Size);
                     // The state is read back instead of flipped, so the mark tells what was
                     // really set.
                     watch->BPSet = watches->IsDataWatchSet(watch->Expr);
                 }
             },
         .Enabled =
             [watched, stopped] {
                 const PWatchItem watch = watched();
                 // Size is meaningful only after an evaluation that gave no error.
                 return stopped() && watch && watch->Evaluated && !watch->EvalErr;
             },
         .Visible = [watched] { return Service<IDataWatches>() && DebugMgr->GetCurrentProcess() && watched(); },
         .Checked =
             [watched] {
                 const PWatchItem watch = watched();
                 const auto watches = watch ? Service<IDataWatches>() : nullptr;
                 return watches && watches->IsDataWatchSet(watch->Expr);
             }});
    menu->AddSeparator("N4");
    add({.Name = "mnuShowColHeaders",
         .Caption = "Show Column &Headers",
         .Execute = [this] { FTree->header()->setVisible(FTree->header()->isHidden()); },
         .Checked = [this] { return !FTree->header()->isHidden(); }});
    // These two are in the action list but not in the menu; they work by their keys.
    DockActionList->Add({.Name = "NextTabItem",
                         .Caption = "Next Watch Group",
                         .Shortcut = "Ctrl+PgDown",
                         .Execute = [this] { CycleGroups(false); }});
    DockActionList->Add({.Name = "PrevTabItem",
                         .Caption = "Previous Watch Group",
                         .Shortcut = "Ctrl+PgUp",
                         .Execute = [this] { CycleGroups(true); }});
    SetLocalMenu(menu);
    menu->Opening.Add(this, [this, move, idle] {
        // Moving needs a second group to move to and something selected.
        move->setEnabled(idle() && WatchGroups().Count() > 1 && FTree->SelectedCount() > 0);
    });
}

void TWatchWindow::FillMoveMenu(TMenu& menu) {
    // Filled again at each opening, so the group indexes captured below match the groups as they
    // are then.
    menu.Clear();
    for (int index = 0; index < WatchGroups().Count(); ++index)
        if (index != CurrentGroup())
            menu.Add({.Name = Format("MoveToGroup%d", index),
                      .Caption = GroupCaption(WatchGroups()[index].Name),
                      .Execute = [this, index] { MoveWatchesToGroup(index); }});
}

// The tree

void TWatchWindow::LoadWatchesToListView() {
    // Clearing drops the data of all nodes; setting the count alone would leave old rows tied to
    // watches of another group.
    FTree->Clear();
    FTree->SetRootNodeCount(static_cast<int>(CurWatches().size()));
    FTree->SelectOnly(FTree->Child(nullptr, 0));
}

// Only the row count is changed, so the rows already there keep their nodes and stay expanded. A
// selection that exists is left alone.
void TWatchWindow::WatchAddedToListView() {
    FTree->SetRootNodeCount(static_cast<int>(CurWatches().size()));
    if (FTree->SelectedCount() == 0)
        FTree->SelectOnly(FTree->Child(nullptr, FTree->RootNodeCount() - 1));
}

TVirtualNode* TWatchWindow::NodeOf(const PWatchItem& watch) const {
    // A node without data also gives a null watch, so a null argument would otherwise match it.
    if (!watch)
        return nullptr;
    for (int index = 0; index < FTree->RootNodeCount(); ++index)
        if (TVirtualNode* node = FTree->Child(nullptr, index); node->DataOr<PWatchItem>() == watch)
            return node;
    // Reached for a watch of a group that is not listed, which callers must expect.
    return nullptr;
}

void TWatchWindow::MembersArrived(const PWatchItem& watch) {
    TVirtualNode* top = NodeOf(watch);
    if (!top)
        return;
    // A member shown before its own walk had come gets its expand button now; what is expanded stays so.
    for (TVirtualNode* node = FTree->Next(top); node && node->IsWithin(top); node = FTree->Next(node)) {
        // A pointer into the node's data, because the inspector found below is stored in place.
        auto* member = std::any_cast<TWatchMember>(&node->Data);
        if (!member || !member->Parent || member->Inspector ||
            !member->Parent->GetMemberFlags(TExpressionInspectorMemberType::DataMembers, member->Index)
                 .Has(TExpressionInspectorMemberFlag::Expandable))
            continue;
        TOTAEvaluateResult result;
        member->Inspector =
            member->Parent->SubInspectMember(TExpressionInspectorMemberType::DataMembers, member->Index, result);
        FTree->SetHasChildren(node, bool(member->Inspector));
    }
    // The watch's own row may have been made before its walk came, and then has no button yet.
    if (!top->HasChildren() && watch->Inspected && watch->ExpressionInspector &&
        watch->ExpressionInspector->GetCanExpand())
        FTree->SetHasChildren(top, true);
    FTree->Invalidate();
}

// The member nodes stayed, but the parent's inspector may answer with another inspector for a
// member than the one a node holds. Each member with an inspector is asked for again, and where
// the answer differs its node is reset; the walk then goes on from that same node.
void TWatchWindow::RenewDroppedMembers(TVirtualNode& top) {
    FLoadingTreeState = true;
    for (TVirtualNode* node = FTree->Next(&top); node && node->IsWithin(&top); node = FTree->Next(node)) {
        const auto* member = std::any_cast<TWatchMember>(&node->Data);
        if (!member || !member->Parent || !member->Inspector)
            continue;
        TOTAEvaluateResult result;
        if (member->Parent->SubInspectMember(TExpressionInspectorMemberType::DataMembers, member->Index, result) !=
            member->Inspector)
            FTree->ResetNode(node);
    }
    FLoadingTreeState = false;
}

void TWatchWindow::RepaintWatch(const PWatchItem& watch) {
    if (TVirtualNode* node = NodeOf(watch)) {
        // The watch may have been switched from the menu, so the check box follows it here.
        FTree->SetChecked(node, watch->Enabled);
        FTree->InvalidateNode(node);
    }
}

// Chooses between the row's present text and the one held from the stop before. While FHeld is
// set, the held text wins. After the pass has released the rows, it stands in only where the value
// is still to come: a row held as "5" shows "5" until its new value arrives, and then that value.
std::string TWatchWindow::ValueText(TVirtualNode& node) {
    if (FHeldTexts.empty())
        return CurrentValueText(node);
    const auto row = HeldRowOf(node);
    const auto held = row ? FHeldTexts.find(*row) : FHeldTexts.end();
    if (held == FHeldTexts.end())
        return CurrentValueText(node);
    std::string text = CurrentValueText(node);
    // A watch disabled since the stop shows so at once.
    if (text == Disabled)
        return text;
    if (FHeld)
        return held->second;
    if (text != vorn::CallValueComing)
        return text;
    // Tells the release timer that a row depends on a held text, so that it repaints when the
    // texts go.
    FHeldStandIn = true;
    return held->second;
}

// The row's text without regard to held ones. With `atStop` the process is taken as stopped, which
// HoldRows needs because the program may already be running when it gathers the texts of the stop.
std::string TWatchWindow::CurrentValueText(TVirtualNode& node, bool atStop) {
    TVirtualNode* top = &node;
    while (top->Parent())
        top = top->Parent();
    const auto watch = top->DataOr<PWatchItem>();
    if (!watch)
        return {};
    if (!watch->Enabled)
        return Disabled;
    const TOTAProcessState state = atStop ? TOTAProcessState::Stopped : DebugMgr->GetProcessState();
    if (ShowsNoProcess(state))
        return NoProcess;
    if (state != TOTAProcessState::Stopped && state != TOTAProcessState::Exception)
        return {};
    // A watch that is read again for its spelling alone goes on showing its value, which still
    // stands.
    if (!watch->Evaluated && !watch->Respelling)
        return vorn::CallValueComing;
    // Member values are not stored in the node but asked of the parent's inspector at each
    // painting.
    if (const auto member = node.DataOr<TWatchMember>(); member.Parent)
        return member.Parent->GetMemberValue(TExpressionInspectorMemberType::DataMembers, member.Index);
    if (watch->UseVisualizer && !watch->VisualizerValue.empty())
        return watch->VisualizerValue;
    return watch->Value;
}

// Evaluation

void TWatchWindow::UpdateWatches() {
    // The restart counts even while the window is hidden. The step is posted, so the caller
    // finishes its changes to lists and nodes before anything is evaluated.
    FEvaluator.Restart();
    if (isVisible())
        Post(this, [this] { FEvaluator.Step(); });
}

// Gathers the texts that rows show while their values are read again. It must run before the
// Evaluated flags are cleared, as the callers do: a row of a watch that is no longer evaluated,
// and that has no held text, gets none.
void TWatchWindow::HoldRows() {
    // Once the program runs, or as the stop's values are read again: rows that show their held texts still keep them,
    // whatever their members' names read while their walks are made again; elsewhere a row keeps the text that stands
    // in for a value yet to come, or takes that of a value read at the stop.
    std::map<THeldRow, std::string> held = FHeld ? FHeldTexts : std::map<THeldRow, std::string>();
    for (TVirtualNode* node = FTree->First(TWalk::Visible); node; node = FTree->Next(node, TWalk::Visible)) {
        auto row = HeldRowOf(*node);
        if (!row || held.contains(*row))
            continue;
        // The rows were released, but this watch's value never came: the text that stood in is
        // carried over to the next step.
        if (const auto kept = FHeldTexts.find(*row); kept != FHeldTexts.end() && !row->Watch->Evaluated)
            held.insert(*kept);
        else if (row->Watch->Evaluated)
            held.emplace(std::move(*row), CurrentValueText(*node, true));
    }
    FHeldTexts = std::move(held);
    FHeld = true;
    // Each new hold gets the full delay, so quick steps in a row keep the texts alive.
    FReleaseLater->StartOnce(StunDelay);
}

// The key holds the expression and the display settings beside the watch and the row's path, so an
// edited watch no longer finds its old text. Answers nothing for a row whose watch is not set.
std::optional<TWatchWindow::THeldRow> TWatchWindow::HeldRowOf(TVirtualNode& node) {
    TVirtualNode* top = &node;
    while (top->Parent())
        top = top->Parent();
    const auto watch = top->DataOr<PWatchItem>();
    if (!watch)
        return std::nullopt;
    return THeldRow{watch.get(),        watch->Expr,   watch->Format.Bits(),
                    watch->RepeatCount, watch->Digits, NodePath(*FTree, &node)};
}

// The texts themselves stay until the timer drops them, for rows whose values are still to come.
void TWatchWindow::ReleaseRows() {
    if (std::exchange(FHeld, false))
        FTree->Invalidate();
}

// Marks the watches of all groups as stale, not just those listed, so a group selected later is
// read afresh. The inspectors stay; they are refreshed and keep the expanded nodes.
void TWatchWindow::DebugUpdate() {
    SyncTabs();
    for (auto& group : WatchGroups().Items())
        for (const PWatchItem& watch : group.Watches)
            watch->Evaluated = watch->Inspected = watch->Respelling = false;
    // Held rows are painted once their new values have come.
    if (!FHeld)
        FTree->Invalidate();
    UpdateWatches();
    UpdateCaption();
}

void TWatchWindow::SpellingUpdate() {
    // Only how types and members are named may read otherwise: no value changed. A watch that may call a function
    // keeps what it read at the stop, since reading it again would call the function a second time; the others are
    // read again behind the texts of the stop, keeping their nodes and what is expanded of them, and the one whose
    // answer is on its way is read once, as it comes.
    const auto readAgain = [](const PWatchItem& watch) {
        return watch->Enabled && !watch->AllowSideEffects && watch->Evaluated;
    };
    // With nothing to read again the running pass is left as it is, without a restart or a hold.
    if (std::ranges::none_of(WatchGroups().Items(),
                             [&](const auto& group) { return std::ranges::any_of(group.Watches, readAgain); }))
        return;
    // Has to come before the flags are cleared, since HoldRows takes new texts only from evaluated
    // watches.
    HoldRows();
    for (auto& group : WatchGroups().Items())
        for (const PWatchItem& watch : group.Watches)
            if (readAgain(watch)) {
                // A row expanded meanwhile, which holds no text, shows the stop's value too.
                watch->Evaluated = watch->Inspected = false;
                watch->Respelling = true;
            }
    UpdateWatches();
}

// Does not repaint; MemoryUpdate and ResetAndUpdate do so through DebugUpdate, which paints at
// once because FHeld is off by then.
void TWatchWindow::ForgetHeldRows() {
    FReleaseLater->Stop();
    FHeld = FHeldStandIn = false;
    FHeldTexts.clear();
}

void TWatchWindow::MemoryUpdate() {
    // Another frame was chosen, or the program's memory changed: what the rows held, and the answer still awaited,
    // were read before and tell of values that no longer stand. Each row shows what it reads now, as it comes.
    FEvaluator.Cancel();
    ForgetHeldRows();
    DebugUpdate();
}

// Drops the inspectors of all groups, and with them what was expanded in the listed rows. The
// inspectors go before the nodes are reset, so that a node made again cannot pick up an old one.
void TWatchWindow::ResetNodes() {
    ForgetHeldRows();
    for (auto& group : WatchGroups().Items())
        for (const PWatchItem& watch : group.Watches) {
            watch->Inspected = false;
            watch->ExpressionInspector = nullptr;
        }
    for (int index = 0; index < FTree->RootNodeCount(); ++index)
        FTree->ResetNode(FTree->Child(nullptr, index));
}

void TWatchWindow::ResetAndUpdate() {
    // The awaited result belongs to a process, thread or debugger that is no longer the current one.
    FEvaluator.Cancel();
    ResetNodes();
    DebugUpdate();
}

void TWatchWindow::UpdateCaption() { setWindowTitle(ToQt(GetDebugViewCaption(WatchCaption))); }

// Hooks the window to the debugger's events. The handlers hang on FListener, which also shows that
// they are in place, so a second call does nothing; hideEvent and the destructor end them by
// resetting it.
void TWatchWindow::Subscribe() {
    if (FListener)
        return;
    const TObject* on = &FListener.emplace();
    TDebuggerMgr& manager = *DebugMgr;
    // Remembered so that the same thread, told again, leads to a spelling update and not to a full
    // reset.
    FThread = manager.GetCurrentThread();
    // The inspectors stay, so that the next stop reads them again and keeps what is expanded.
    // A value asked at the stop and answered once the program runs tells of no stop: it is given up, and the rows
    // keep what they showed.
    manager.GetProcessEvent(TOTAProcessState::Running).Add(on, [this] {
        FEvaluator.Cancel();
        // The texts are held first, because DebugUpdate clears the flags that HoldRows goes by and
        // leaves the painting out while rows are held.
        HoldRows(), DebugUpdate();
    });
    for (const auto state : {TOTAProcessState::Stopped, TOTAProcessState::Exception})
        manager.GetProcessEvent(state).Add(on, [this] { DebugUpdate(); });
    manager.GetProcessEvent(TOTAProcessState::Terminated).Add(on, [this] { ResetAndUpdate(); });
    manager.EvCurrentProcessChanged.Add(on, [this] { ResetAndUpdate(); });
    manager.EvCurrentThreadChanged.Add(on, [this](const Ref<IOTAThread>& thread) {
        // The thread whose values the rows show, told again, has nothing new to show but maybe its names: what can
        // be read again without calling a function is, behind the rows as they are.
        if (thread && FThread == thread.Get()) {
            SpellingUpdate();
            return;
        }
        FThread = thread;
        ResetAndUpdate();
    });
    manager.EvDeclaredSpellingChanged.Add(on, [this] { SpellingUpdate(); });
    manager.EvCurrentDebuggerChanged.Add(on, [this] { ResetAndUpdate(); });
    manager.EvProcessMemoryChanged.Add(on, [this] { MemoryUpdate(); });
    manager.EvThreadDestroyed.Add(on, [this](const Ref<IOTAThread>& thread) { FEvaluator.ThreadDestroyed(thread); });
    manager.EvProcessDestroyed.Add(on, [this] { ResetAndUpdate(); });
    manager.DebuggerVisualizers.Changed.Add(on, [this] { ResetNodes(), DebugUpdate(); });
}

void TWatchWindow::showEvent(QShowEvent* event) {
    TDockableForm::showEvent(event);
    // Events were not heard while the window was hidden, so everything is read again after
    // subscribing.
    Subscribe();
    DebugUpdate();
}

// A hidden window evaluates nothing, so it also gives up its inspectors, which belong to a stop
// that may be over when it is shown again. Forgetting the thread is part of this: Subscribe asks
// for the current one anew.
void TWatchWindow::hideEvent(QHideEvent* event) {
    TDockableForm::hideEvent(event);
    FEvaluator.Cancel();
    ResetNodes();
    FListener.reset();
    FThread = nullptr;
}

// Questions

int TWatchWindow::GetWatchItemCount() { return static_cast<int>(CurWatches().size()); }

// An index out of range throws, as it does in GetWatchValue.
std::string TWatchWindow::GetWatchExpression(int index) { return CurWatches().at(index)->Expr; }

// The last value or error text as stored, which may be older than the current stop; the row may
// show a visualizer's text or a placeholder in its place.
std::string TWatchWindow::GetWatchValue(int index) { return CurWatches().at(index)->Value; }

// With a member's row focused this is the watch that the member belongs to.
PWatchItem TWatchWindow::GetCurrentWatch() {
    TVirtualNode* node = FTree->FocusedNode();
    while (node && node->Parent())
        node = node->Parent();
    return node ? node->DataOr<PWatchItem>() : nullptr;
}

// A member that has its own inspector gives its full path. A member without one falls back to the
// expression of its watch.
std::string TWatchWindow::GetFullExpression() {
    if (TVirtualNode* node = FTree->FocusedNode(); node && node->Parent())
        if (const auto inspector = InspectorOf(*node))
            return inspector->GetFullExpression();
    const PWatchItem watch = GetCurrentWatch();
    return watch ? watch->Expr : "";
}

TEditState TWatchWindow::GetEditState() {
    // The cell's editor has the text then, so all its commands are offered whatever the evaluator
    // does.
    if (FTree->IsEditing())
        return {TEditAbility::CanUndo, TEditAbility::CanCut, TEditAbility::CanCopy, TEditAbility::CanPaste,
                TEditAbility::CanDelete};
    TEditState state;
    state.Set(TEditAbility::CanSelectAll, FTree->RootNodeCount() > 0);
    // Paste and cut change the list, so they wait for an awaited result; copying does not.
    state.Set(TEditAbility::CanPaste, ClipboardOffersText() && !FEvaluator.Waiting());
    state.Set(TEditAbility::CanCut, FTree->SelectedCount() > 0 && !FEvaluator.Waiting());
    state.Set(TEditAbility::CanCopy, FTree->SelectedCount() > 0);
    return state;
}

bool TWatchWindow::EditAction(TEditAction action) {
    // Answering false leaves the command to the cell's editor.
    if (FTree->IsEditing())
        return false;
    switch (action) {
        case TEditAction::Cut:
            // Copied before the deletion, which takes the selected rows away.
            SetClipboardText(FTree->SelectedText());
            DeleteWatch();
            return true;
        case TEditAction::Copy: SetClipboardText(FTree->SelectedText()); return true;
        case TEditAction::Paste:
            if (!ClipboardHasText())
                return false;
            // The text comes later through the callback, so true here means that the paste was
            // begun and not that a watch was added.
            ReadClipboard("", this, [this](TClipboardRead read, const std::string& text) {
                if (read == TClipboardRead::Read)
                    AddWatch(OneLineExpression(text));
            });
            return true;
        case TEditAction::SelectAll:
            for (int index = 0; index < FTree->RootNodeCount(); ++index)
                FTree->SetSelected(FTree->Child(nullptr, index), true);
            return true;
        default: return false;
    }
}

void TWatchWindow::SaveWindowState(TCustomIniFile& desktop, bool isProject) {
    TDockableForm::SaveWindowState(desktop, isProject);
    desktop.WriteInteger(WatchSection, "WatchColumnWidth", FTree->header()->sectionSize(NameColumn));
    desktop.WriteBool(WatchSection, "WatchShowColumnHeaders", !FTree->header()->isHidden());
}

void TWatchWindow::LoadWindowState(const TCustomIniFile& desktop) {
    TDockableForm::LoadWindowState(desktop);
    // The present width is the default, so a desktop without the entry leaves the column as it is;
    // the headers below work the same way.
    FTree->header()->resizeSection(
        NameColumn, desktop.ReadInteger(WatchSection, "WatchColumnWidth", FTree->header()->sectionSize(NameColumn)));
    FTree->header()->setVisible(
        desktop.ReadBool(WatchSection, "WatchShowColumnHeaders", !FTree->header()->isHidden()));
}

// The unit

void SaveWatchItems(TCustomIniFile& desktop, bool isProject) {
    // Project desktops always get the watches; any other desktop gets them only with the
    // debugger's option on.
    WatchGroups().Save(desktop, isProject || (DebugMgr && DebugMgr->GetMarrowGoodies()));
}

// The groups are loaded whether or not the window exists. One that does must be told afterwards,
// since its tabs and rows still show the old groups.
void LoadWatchItems(const TCustomIniFile& desktop) {
    WatchGroups().Load(desktop);
    if (TWatchWindow* window = FindWatchWindow())
        window->GroupsChanged();
    if (DebugMgr)
        DebugMgr->ProcessMemoryChanged(false);
}

// Registers the window's class and the desktop procedures at once, but hooks up to the debugger
// manager only when the main form has been made. All the handlers hang on Listener.
void InitWatchWindow() {
    RegisterDesktopFormClass(WatchSection, WatchSection, []() -> TDesktopForm* {
        const auto windows = Service<TDebugWindows>();
        return windows ? &windows->WatchWindow.Get() : nullptr;
    });
    FDesktopProcs = RegisterDesktopProcs({.Load = LoadWatchItems, .Save = SaveWatchItems});
    Listener.emplace();
    MainFormCreated().Add(&*Listener, [] {
        DebugMgr->AddWatchExpression.Add(&*Listener, [](std::string_view expression) {
            const auto windows = Service<TDebugWindows>();
            if (!windows)
                return;
            // Get makes the window if needed, since the new watch is to be seen; the clearing
            // below uses FindWatchWindow, so that it does not make a window just to empty it.
            TWatchWindow& window = windows->WatchWindow.Get();
            ShowDockableForm(window);
            window.AddWatch(expression);
        });
        DebugMgr->WatchViewClearList.Add(&*Listener, [] {
            if (TWatchWindow* window = FindWatchWindow())
                window->ClearList();
            else
                WatchGroups().Clear();
        });
    });
    MainFormDestroyed().Add(&*Listener, [] {
        // The window goes with the main form, while its watches stay in WatchGroups.
        if (const auto windows = Service<TDebugWindows>())
            windows->WatchWindow.Reset();
    });
}

// Undoes InitWatchWindow. The listener goes first, so that no event can make the window again; the
// watches, which outlive it, are cleared last.
void DoneWatchWindow() {
    Listener.reset();
    UnregisterDesktopProcs(FDesktopProcs);
    UnregisterDesktopFormClass(WatchSection);
    if (const auto windows = Service<TDebugWindows>())
        windows->WatchWindow.Reset();
    WatchGroups().Clear();
}

}  // namespace tavrin
