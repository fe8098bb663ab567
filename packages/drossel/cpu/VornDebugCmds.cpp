/*
 * Brings the CPU view into the main menu, the editor's action lists and the services through which
 * the debugger asks for it. InitVornDebugCmds makes the windows' holder and subscribes
 * ProductStartup to the main window's creation; that adds the menu commands, and the editor's
 * commands follow when the main window is shown. The commands look up the current CPU debugger
 * when they run and when their enabled state is asked. What the kernel has not read yet is
 * prepared with a callback that holds weak references and checks them before it shows anything.
 * DoneVornDebugCmds takes commands, services and windows down again.
 */
#include "drossel/cpu/VornDebugCmds.h"

#include <QMenuBar>

#include "base/Errors.h"
#include "base/Format.h"
#include "controls/cpu/DisassemblerView.h"
#include "controls/cpu/RegisterView.h"
#include "drossel/cpu/AdrBP.h"
#include "drossel/cpu/DataBP.h"
#include "drossel/cpu/CPUPaneHost.h"
#include "drossel/cpu/CpuDebugger.h"
#include "drossel/cpu/DisViewEditView.h"
#include "drossel/cpu/DumpFrame.h"
#include "drossel/cpu/RegsFlagsFrame.h"
#include "drossel/cpu/StackFrame.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/SourceLocations.h"
#include "drossel/engine/Thread.h"
#include "drossel/engine/VornDebugOpts.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/debugger/views/DebugViews.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Actions.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace drossel {
namespace {

constexpr char CpuViewType[] = "CPU View", CpuViewDescription[] = "CPU view";
// Registering and unregistering the edit view both go by this name, so the two calls must keep
// using the same constant.
constexpr char EditViewClass[] = "TDisassemblyEditView";
constexpr char CpuIcon[] = "cpu", GotoAddressIcon[] = "go-jump";

// The object in whose name the main window's events are subscribed to. It must hold a value before
// ProductStartup runs, which dereferences it without a check.
std::optional<TObject> Listener;
/// The CPU panes' windows, from the commands' start to their end.
std::optional<TCPUWindows> CPUWindows;
/// The commands, while the main window has them.
std::vector<QPointer<QObject>> Commands;
// StartedUp records that InitDebugOptions has run, so that DoneVornDebugCmds undoes it just in
// that case. EditorCommandsAdded keeps a second showing of the main window from inserting the
// editor's commands twice.
bool StartedUp = false, EditorCommandsAdded = false;

// Decides whether the commands are visible, while CanViewCPU, CurrentPaused and their like decide
// whether they are enabled. One debugger of this engine in the manager's list is enough, even if
// another is current.
bool AnyEngineDebugger() {
    if (!tavrin::DebugMgr)
        return false;
    for (const Ref<IOTADebugger>& debugger : tavrin::DebugMgr->GetDebuggers())
        if (EngineDebugger(debugger))
            return true;
    return false;
}

/// The current engine debugger with a process that is neither running nor stopping.
bool CanViewCPU() {
    TCpuDebugger* cpu = CurrentCpuDebugger();
    const auto state = cpu ? cpu->ProcessState() : std::nullopt;
    // An empty state, which also stands for no current debugger, counts as no.
    return state && *state != TCpuProcessState::Running && *state != TCpuProcessState::Stopping;
}

// True if the current debugger supports at least one of `panes`: asked for registers and flags, a
// debugger with flags alone gives true. An empty list gives false.
bool CanViewPanes(std::initializer_list<TCPUPaneType> panes) {
    if (!CanViewCPU())
        return false;
    // CanViewCPU has just returned true, which it does only with a current CPU debugger, so the
    // pointer is not checked again here.
    const TCPUPaneTypes supported = CurrentCpuDebugger()->Engine()->GetSupportedCPUPanes();
    return std::ranges::any_of(panes, [&](TCPUPaneType pane) { return supported.Has(pane); });
}

bool CurrentPaused() {
    TCpuDebugger* cpu = CurrentCpuDebugger();
    const auto state = cpu ? cpu->ProcessState() : std::nullopt;
    return state && IsPaused(*state);
}

// The editor page that the running editor action belongs to, or null without an edit control; the
// editor commands then do nothing.
tavrin::TEditView* InvokingPage() {
    tavrin::TCustomEditControl* control = tavrin::EditorActionControl();
    return control ? control->CurEditView() : nullptr;
}

// The commands

void ViewEntireCPU() {
    // Checked here too, not just in the commands' enabled state, so that a call arriving by
    // another way does nothing while the process runs. The empty address asks for no particular
    // place.
    if (CanViewCPU())
        ShowIntegratedDisassemblyView(vorn::EmptyProcAddr, nullptr, TShowDisassemblyStyle::Explicit);
}

void ViewDisassemblyWindow() {
    // Both questions must come before the calls that change their answers: DisassemblyWindow()
    // hands out a window in any case, and FocusWindow brings it up. Asked later, they could no
    // longer tell a new or hidden window from one already in use.
    const bool made = !CPUWindows->FindDisassemblyWindow();
    TCPUDisassemblyView& window = CPUWindows->DisassemblyWindow();
    const bool wasVisible = window.isVisible();
    FocusWindow(window);
    // A window that was already on screen keeps the address the user has moved it to; a new or
    // hidden one starts at the current instruction.
    if (made || !wasVisible)
        window.DisViewFrame().ShowAtEIP();
    window.DisViewFrame().DisassemblerView1().setFocus(Qt::OtherFocusReason);
}

void ViewRegistersWindow() {
    TCPURegistersView& window = CPUWindows->RegistersWindow();
    FocusWindow(window);
    window.RegsFlagsViewFrame().RegisterView().setFocus(Qt::OtherFocusReason);
}

void ViewStackWindow() {
    TCPUStackView& window = CPUWindows->CPUStackWindow();
    FocusWindow(window);
    window.StackViewFrame().DumpView().setFocus(Qt::OtherFocusReason);
}

void ViewMemoryWindow(int number) {
    // Windows are numbered from 1, and 0 means no particular one: 0 opens window 1, 3 opens window
    // 3.
    TCPUMemoryView& window = CPUWindows->MemoryDumpWindow(number == 0 ? 1 : number);
    FocusWindow(window);
    window.DumpViewFrame().DumpView().setFocus(Qt::OtherFocusReason);
}

void AddAddressBreakpointCommand() {
    // A debugger may be current before it has a process, so both are asked for. Unlike the data
    // breakpoint's, this command does not need the process to be paused.
    if (TCpuDebugger* cpu = CurrentCpuDebugger(); cpu && cpu->Process())
        AddAddressBreakpoint(*cpu->Engine());
}

void AddDataBreakpointCommand() {
    if (TCpuDebugger* cpu = CurrentCpuDebugger(); cpu && cpu->Process())
        AddDataBreakpoint(*cpu->Engine());
}

void ToggleNotifyLanguageExceptions() {
    // Without options nothing happens. The command's check mark reads the same option, so it
    // follows the change without being set here.
    if (TVornDebugOptions* options = GlobalVornDebuggerOptions())
        options->SetStopOnLanguageExceptions(!options->StopOnLanguageExceptions());
}

// The floating windows, for the CPU page's routines

TBaseCPUViewFrame* GetFloatingCPUFrame(bool topOnly, TCPUPaneType pane) {
    // The two are set together in the switch or stay null together, so the test of `frame` below
    // covers `control` as well. The Find functions are used because asking must not make a window.
    TBaseCPUViewFrame* frame = nullptr;
    QWidget* control = nullptr;
    switch (pane) {
        case TCPUPaneType::DisassemblerPane:
            if (TCPUDisassemblyView* window = FindDisassemblyWindow())
                frame = &window->DisViewFrame(), control = &window->DisViewFrame().DisassemblerView1();
            break;
        // Registers and flags share one window and one frame. They differ in the control, so that
        // the focus test below can tell which of the two panes the user is in.
        case TCPUPaneType::RegisterPane:
        case TCPUPaneType::FlagsPane:
            if (TCPURegistersView* window = FindRegistersWindow()) {
                frame = &window->RegsFlagsViewFrame();
                control = pane == TCPUPaneType::RegisterPane
                              ? static_cast<QWidget*>(&window->RegsFlagsViewFrame().RegisterView())
                              : static_cast<QWidget*>(&window->RegsFlagsViewFrame().FlagsView());
            }
            break;
        case TCPUPaneType::DumpPane:
            // The search ends at the first memory window that exists, and the lowest number wins:
            // with windows 2 and 4 made, window 2 stands for the pane.
            for (int number = 1; number <= TCPUMemoryView::Count && !frame; ++number)
                if (TCPUMemoryView* window = FindMemoryDumpWindow(number))
                    frame = &window->DumpViewFrame(), control = &window->DumpViewFrame().DumpView();
            break;
        case TCPUPaneType::StackPane:
            if (TCPUStackView* window = FindCPUStackWindow())
                frame = &window->StackViewFrame(), control = &window->StackViewFrame().DumpView();
            break;
    }
    if (!frame)
        return nullptr;
    // With `topOnly` the pane counts when its own control has the keyboard focus; a focused
    // neighbour in the same window is not enough. Otherwise a visible window will do.
    if (topOnly)
        return control->hasFocus() ? frame : nullptr;
    return frame->window()->isVisible() ? frame : nullptr;
}

void ShowFloatingDisView(const vorn::TProcAddr& addr, QWidget*) {
    TCPUDisassemblyView& window = CPUWindows->DisassemblyWindow();
    FocusWindow(window);
    // In contrast to ViewDisassemblyWindow, this moves the view even if the window was already
    // open: to the given address, or to the current instruction if the address is not valid.
    if (vorn::IsValidAddr(addr))
        window.DisViewFrame().SetDisassemblyViewProcAddress(addr);
    else
        window.DisViewFrame().ShowAtEIP();
    window.DisViewFrame().DisassemblerView1().setFocus(Qt::OtherFocusReason);
}

/// The code of a frame without source, in the disassembly.
void ViewFrameCode(int frame, QWidget* form) {
    // Shows the code of the given frame of the current thread. Frames up to 1 use the thread's
    // current address, deeper ones need the call stack. `form` is the window the request came from
    // and may be null.
    TCpuDebugger* cpu = CurrentCpuDebugger();
    TThread* thread = cpu ? cpu->Thread() : nullptr;
    if (!thread)
        return;
    if (frame <= 1) {
        // Where the thread stands is mostly kept from the stop; else the code shows once the kernel has told.
        const auto show = [owner = TWeak<TThread>(thread), behind = QPointer<QWidget>(form), inForm = form != nullptr] {
            // `behind` is null both when no window was given and when the given one has been
            // destroyed. `inForm` tells the two apart: the first still shows the code, the second
            // drops the request.
            if (TThread* shown = owner.Get(); shown && (!inForm || behind))
                ShowDisassemblyView(shown->GetCurAddr(), behind.data(), TShowDisassemblyStyle::Implicit);
        };
        // True means the address is at hand and `show` must be run here. On false the thread keeps
        // `show` and runs it later, so running it here as well would be too early.
        if (thread->CurAddrReady(show))
            show();
        return;
    }
    // The frame's address is in the call stack, which is read without waiting where a write has let it go: the code
    // shows once it has come, while the thread and the window asked from are still there.
    const auto show = [owner = TWeak<TThread>(thread), frame, behind = QPointer<QWidget>(form),
                       inForm = form != nullptr] {
        // This may run long after the request, so the thread is looked up anew, and a frame whose
        // position the kernel cannot give is dropped without a message.
        TThread* shown = owner.Get();
        vorn::TProcAddr addr;
        vorn::TCodePos pos;
        if (!shown || (inForm && !behind) ||
            !vorn::IsOk(shown->VornThread().GetCallPos(static_cast<uint32_t>(frame), addr, pos)))
            return;
        ShowDisassemblyView(addr, behind.data(), TShowDisassemblyStyle::Implicit);
    };
    // The same arrangement as CurAddrReady above: run now on true, left to the callback on false.
    if (thread->PrepareCallStack(show))
        show();
}

// Start-up

struct TPaneCommand {
    // `Name` names the action in the action list, `ItemName` the item in the menu. Other items are
    // placed by item names, so the two are kept apart.
    const char* Name;
    const char* ItemName;
    const char* Caption;
    const char* Hint;
    // The command is made if some engine supports one of these panes, and enabled if the current
    // debugger does.
    std::initializer_list<TCPUPaneType> Panes;
    std::function<void()> Execute;
};

// Puts the item after the first anchor that the menu has, trying them in the order given. If none
// is found it goes to the end of `fallback`; without a fallback it is not placed at all.
void Place(QMenuBar* mainMenu, QAction* item, std::initializer_list<const char*> anchors, QMenu* fallback) {
    for (const char* anchor : anchors)
        if (InsertMenuItem(mainMenu, TMenuPlace::After, anchor, item))
            return;
    if (fallback)
        fallback->addAction(item);
}

// Adds the action to the list and notes it in `Commands`, through which a failed start or
// DoneVornDebugCmds deletes it. An action added past this function has to be noted there
// separately.
TAction* AddCommand(TActionList& list, TActionInfo info, std::string_view itemName = {}) {
    TAction* action = list.Add(std::move(info));
    if (!itemName.empty())
        SetMenuItemName(action, itemName);
    // Kept as a QPointer, which turns null if the action is destroyed earlier, for instance along
    // with its parent; the later delete then does nothing.
    Commands.emplace_back(action);
    return action;
}

void AddCPUWindowsMenu(TActionList& list, QMenuBar* mainMenu) {
    const auto visible = [] { return AnyEngineDebugger(); };
    const auto windows = Service<tavrin::IDebugWindowsMenu>();
    // Without the service there is no fallback menu, and the submenu appears only if one of the
    // two anchors is found.
    TMenu* debugWindows = windows ? &windows->GetDebugWindowsMenu() : nullptr;
    auto* cpuWindows = new TMenu("ViewCPUWindowsMenu", "C&PU Windows", mainMenu);
    SetMenuItemName(cpuWindows->menuAction(), "ViewCPUWindowsItem");
    cpuWindows->menuAction()->setToolTip("View CPU");
    Place(mainMenu, cpuWindows->menuAction(), {"ViewModulesItem", "ViewWatchesItem"}, debugWindows);
    Commands.emplace_back(cpuWindows);

    cpuWindows->Add(AddCommand(list, {.Name = "DebugCPUCommand",
                                      .Caption = "Entire &CPU",
                                      .Category = "Debug",
                                      .Icon = CpuIcon,
                                      .Hint = "View CPU",
                                      .Execute = ViewEntireCPU,
                                      .Enabled = CanViewCPU,
                                      .Visible = visible}),
                    "ViewCPUItem");
    cpuWindows->AddSeparator("ViewCPUSeparator");

    // Asked once, while the menu is built, over all debuggers known by then. Whether the current
    // debugger has the pane is asked again in the enabled state.
    const TCPUPaneTypes supported = SupportedCPUPanes();
    const TPaneCommand panes[] = {
        {"DebugCPUDisassemblyCommand",
         "ViewDisassemblyItem",
         "&Disassembly",
         "View Disassembly",
         {TCPUPaneType::DisassemblerPane},
         ViewDisassemblyWindow},
        {"DebugCPURegistersCommand",
         "ViewRegistersItem",
         "&Registers",
         "View CPU Registers",
         {TCPUPaneType::RegisterPane, TCPUPaneType::FlagsPane},
         ViewRegistersWindow},
        {"DebugCPUStackCommand",
         "ViewStackItem",
         "&Stack",
         "View CPU Stack",
         {TCPUPaneType::StackPane},
         ViewStackWindow},
    };
    for (const auto& pane : panes) {
        // A pane that no engine supports gets no menu item, rather than one that is permanently
        // disabled.
        if (!std::ranges::any_of(pane.Panes, [&](TCPUPaneType type) { return supported.Has(type); }))
            continue;
        cpuWindows->Add(AddCommand(list, {.Name = pane.Name,
                                          .Caption = pane.Caption,
                                          .Category = "Debug",
                                          .Hint = pane.Hint,
                                          .Execute = pane.Execute,
                                          .Enabled =
                                              [types = std::vector(pane.Panes)] {
                                                  // `types` is a copy because the action outlives
                                                  // `panes`, and an initializer_list does not own its
                                                  // elements. CanViewPanes takes an initializer_list,
                                                  // which cannot be made from a vector, so it is asked
                                                  // for one type at a time.
                                                  return std::ranges::any_of(
                                                      types, [](TCPUPaneType type) { return CanViewPanes({type}); });
                                              },
                                          .Visible = visible}),
                        pane.ItemName);
    }
    if (supported.Has(TCPUPaneType::DumpPane)) {
        cpuWindows->AddSeparator("ViewMemorySeparator");
        // Indexed by `number - 1`, so TCPUMemoryView::Count must not exceed the number of
        // captions. Number 3, for example, takes captions[2], "Memory &3", and gets the names
        // DebugCPUMemoryDump3Command and ViewMemory3Item.
        constexpr const char* captions[] = {"&Memory 1", "Memory &2", "Memory &3", "Memory &4"};
        for (int number = 1; number <= TCPUMemoryView::Count; ++number)
            cpuWindows->Add(AddCommand(list, {.Name = Format("DebugCPUMemoryDump%dCommand", number),
                                              .Caption = captions[number - 1],
                                              .Category = "Debug",
                                              .Hint = Format("View CPU Memory %d", number),
                                              .Execute = [number] { ViewMemoryWindow(number); },
                                              .Enabled = [] { return CanViewPanes({TCPUPaneType::DumpPane}); },
                                              .Visible = visible}),
                            Format("ViewMemory%dItem", number));
    }
    // A second way to the whole view, for key mappings that bind the item's name.
    TAction* alternative = cpuWindows->Add({.Name = "AltViewCPUItem",
                                            .Caption = "Entire &CPU",
                                            .Execute = ViewEntireCPU,
                                            .Enabled = CanViewCPU,
                                            .Visible = [] { return false; }});
    // Add has put the item at the end. It is taken out and inserted before the action now at index
    // 1, the separator, which places it directly behind the visible "Entire CPU" at index 0.
    cpuWindows->removeAction(alternative);
    cpuWindows->insertAction(cpuWindows->actions().value(1), alternative);
}

void AddRunAndSearchItems(TActionList& list, QMenuBar* mainMenu) {
    const auto visible = [] { return AnyEngineDebugger(); };
    // An "Add Breakpoint" submenu that is already there is extended; otherwise one is made under
    // the same name.
    TMenu* addBreak = FindMenu(mainMenu, "RunAddBreakItem");
    if (!addBreak) {
        addBreak = new TMenu("RunAddBreakItem", "Add &Breakpoint", mainMenu);
        Place(mainMenu, addBreak->menuAction(), {"RunInspectSeparator"}, nullptr);
    }
    TAction* addAddress = AddCommand(list,
                                     {.Name = "RunAddAddressBreakpointCommand",
                                      .Caption = "&Address Breakpoint...",
                                      .Category = "Run",
                                      .Hint = "Add Address Breakpoint",
                                      .Execute = AddAddressBreakpointCommand,
                                      .Enabled =
                                          [] {
                                              TCpuDebugger* cpu = CurrentCpuDebugger();
                                              return cpu && cpu->Process();
                                          },
                                      .Visible = visible},
                                     "RunAddAddressBreakpointItem");
    // Without the source breakpoint's item as an anchor, the command goes to the end of the
    // submenu. It has to be placed before the data breakpoint, which is anchored to it further
    // down.
    if (!InsertMenuItem(mainMenu, TMenuPlace::After, "RunAddSourceBreakpointItem", addAddress))
        addBreak->addAction(addAddress);
    // The manager is used unchecked here and below: ProductStartup returns before building any
    // menu if there is none.
    tavrin::DebugMgr->RegisterAddBreakpointItem(*addAddress);
    TAction* addData =
        AddCommand(list,
                   {.Name = "RunAddDataBreakpointCommand",
                    .Caption = "&Data Breakpoint...",
                    .Category = "Run",
                    .Hint = "Add Data Breakpoint",
                    .Execute = AddDataBreakpointCommand,
                    // What the dialog names is read when the program next lets it be, not waited for.
                    .Enabled =
                        [] {
                            TCpuDebugger* cpu = CurrentCpuDebugger();
                            // A process alone is not enough here; it must also be paused.
                            return cpu && cpu->Process() && IsPausedState(cpu->Process()->GetProcessState());
                        },
                    .Visible = visible},
                   "RunAddDataBreakpointItem");
    if (!InsertMenuItem(mainMenu, TMenuPlace::After, "RunAddAddressBreakpointItem", addData))
        addBreak->addAction(addData);
    tavrin::DebugMgr->RegisterAddBreakpointItem(*addData);

    TAction* gotoAddress = AddCommand(list,
                                      {.Name = "SearchGotoAddressCommand",
                                       .Caption = "Goto Addr&ess",
                                       .Category = "Search",
                                       .Icon = GotoAddressIcon,
                                       .Hint = "Go to Address",
                                       .Execute = [] { GotoAddress(); },
                                       .Enabled = CurrentPaused,
                                       .Visible = visible},
                                      "SearchGotoAddressItem");
    // The result is not used: if the menu has no such anchor, the command is still in the action
    // list but not in the menu.
    InsertMenuItem(mainMenu, TMenuPlace::After, "SearchGoToItem", gotoAddress);

    // Given no item name and no place in a menu, so it can be reached through the action list
    // alone.
    AddCommand(list, {.Name = "RunToggleNotifyLanguageExceptionsCommand",
                      .Caption = "Notify on Language E&xceptions",
                      .Category = "Run",
                      .Hint = "Toggle Notify on Language Exceptions",
                      .Execute = ToggleNotifyLanguageExceptions,
                      .Visible = visible,
                      .Checked = [] {
                          const TVornDebugOptions* options = GlobalVornDebuggerOptions();
                          return options && options->StopOnLanguageExceptions();
                      }});
}

// Adds "Goto Address" and "View CPU" to two of the editor's action lists, under different names
// but with the same handlers. Both handlers start from the page that the action was invoked in.
void AddEditorCommands() {
    tavrin::TEditorActionLists& lists = tavrin::EditorActionLists();
    const auto visible = [] { return AnyEngineDebugger(); };
    const auto gotoAddress = [] {
        if (tavrin::TEditView* page = InvokingPage())
            GotoAddress(page);
    };
    const auto viewCPU = [] {
        if (tavrin::TEditView* page = InvokingPage())
            ViewCPUAtCaret(*page);
    };
    // They stand where Run to Cursor stood, which moves behind them with what follows it.
    const auto insert = [](TActionList& list, std::string_view before, std::initializer_list<TActionInfo> infos) {
        // Add appends, so to insert in the middle the actions from `before` on are set aside and
        // added again afterwards. [A, ecGotoCursor, B] leaves the tail [ecGotoCursor, B] and ends
        // as [A, ecGotoAddress, ecViewCPU, ecGotoCursor, B]. If `before` is not in the list the
        // tail is empty, and the new actions stay at the end.
        std::vector<TAction*> tail = list.Actions();
        tail.erase(tail.begin(), std::ranges::find(tail, list.Find(before)));
        // These bypass AddCommand and are therefore noted in `Commands` here. The actions of the
        // tail are not noted, since they belong to the editor and must outlive these commands.
        for (const TActionInfo& info : infos)
            Commands.emplace_back(list.Add(info));
        for (TAction* action : tail) {
            // The action is released from its parent before it is added again, so that it moves
            // behind the new ones instead of keeping its old position.
            action->setParent(nullptr);
            list.Add(action);
        }
    };
    insert(*lists.DebugActionList, "ecGotoCursor",
           {{.Name = "ecGotoAddress",
             .Caption = "&Goto Address...",
             .Category = "Debug.GotoAddress",
             .Icon = GotoAddressIcon,
             .Execute = gotoAddress,
             .Enabled = CurrentPaused,
             .Visible = visible},
            {.Name = "ecViewCPU",
             .Caption = "View C&PU",
             .Category = "Debug.ViewCPU",
             .Icon = CpuIcon,
             .Execute = viewCPU,
             .Enabled = CanViewCPU,
             .Visible = visible}});
    insert(*lists.DebugDebugActionList, "DebugGotoCursor",
           {{.Name = "DebugGotoAddress",
             .Caption = "Goto A&ddress...",
             .Category = "Debug",
             .Icon = GotoAddressIcon,
             .Execute = gotoAddress,
             .Enabled = CurrentPaused,
             .Visible = visible},
            {.Name = "DebugViewCPU",
             .Caption = "View CP&U",
             .Category = "Debug",
             .Icon = CpuIcon,
             .Execute = viewCPU,
             .Enabled = CanViewCPU,
             .Visible = visible}});
}

/// The CPU view as the run commands, the stops, the call stack and the CPU page ask it.
class TCpuViewServices : public ICpuViewStops, public tavrin::ICallStackFrames, public IFloatingCpuPanes {
public:
    TBaseCPUViewFrame* GetFloatingCPUFrame(bool topOnly, TCPUPaneType pane) override {
        // The qualification is needed: inside the class the plain name means this member, which
        // would call itself without end. The same goes for ShowFloatingDisView and ViewFrameCode
        // below.
        return drossel::GetFloatingCPUFrame(topOnly, pane);
    }
    void ShowFloatingDisView(const vorn::TProcAddr& addr, QWidget* form) override {
        drossel::ShowFloatingDisView(addr, form);
    }
    bool FocusedAndEnabled() override { return DisassemblyViewFocusedAndEnabled(); }
    void RunToCurrent() override { DisViewRunToCurrent(); }
    bool ShowStop(const TOTASourceLocation& location) override { return ShowStopInCpuView(location); }
    void ShowExecutionPoint() override {
        Guarded([] { ShowDisassemblyView(vorn::EmptyProcAddr, nullptr, TShowDisassemblyStyle::Implicit); });
    }
    void ViewFrameCode(int frame, QWidget* form) override { drossel::ViewFrameCode(frame, form); }
    void FrameChosen(int frame) override {
        // A frame chosen while the current debugger is not one of this engine is ignored.
        if (TDebugger* debugger = EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger()))
            debugger->Frames().ChooseFrame(frame);
    }
};

tavrin::TOTAExtensionSlot CpuViewServicesSlot;

void ProductStartup() {
    // Without the IDE or the debugger manager nothing is set up, and StartedUp stays false, so
    // there is nothing for DoneVornDebugCmds to close.
    if (!tavrin::QuorvelIDE || !tavrin::DebugMgr)
        return;
    InitDebugOptions();
    // Set before the menus are built: if that fails, the options are already open and
    // DoneVornDebugCmds still has to close them.
    StartedUp = true;
    if (!CpuViewServicesSlot.Added())
        CpuViewServicesSlot.Add(New<TCpuViewServices>());
    tavrin::DebugMgr->AddAutoCloseViewType(CpuViewType, CpuViewDescription, true);
    try {
        TActionList& list = *tavrin::QuorvelIDE->GetActionList();
        QMenuBar* mainMenu = tavrin::QuorvelIDE->GetMainMenu();
        AddCPUWindowsMenu(list, mainMenu);
        AddRunAndSearchItems(list, mainMenu);
        // The editor's own debug commands are put in place as the main window is made; these go among them after.
        tavrin::MainFormShown().Add(&*Listener, [] {
            // The exchange returns the previous value, so the first showing gets past this line
            // and later ones return.
            if (std::exchange(EditorCommandsAdded, true))
                return;
            AddEditorCommands();
        });
        // Both services are optional; without them the commands work, but without the image or the
        // updated accelerators. The accelerators come after the menu items above, so that they
        // take those into account.
        if (const auto images = Service<tavrin::IProjectManagerImages>())
            CpuViewImageIndex = images->AddImages(TImageList{CpuIcon});
        if (const auto services = Service<INTAServices>())
            services->UpdateMenuAccelerators(mainMenu);
    } catch (...) {
        // A start that fails halfway leaves no commands behind. Emptying `Commands` in the same
        // step means DoneVornDebugCmds finds none of them again.
        for (const QPointer<QObject>& command : std::exchange(Commands, {}))
            delete command.data();
        throw;
    }
}

}  // namespace

// The union over all engine debuggers, not just the current one; empty if there is no manager or
// no such debugger.
TCPUPaneTypes SupportedCPUPanes() {
    TCPUPaneTypes panes;
    if (tavrin::DebugMgr)
        for (const Ref<IOTADebugger>& debugger : tavrin::DebugMgr->GetDebuggers())
            if (TDebugger* engine = EngineDebugger(debugger))
                panes |= engine->GetSupportedCPUPanes();
    return panes;
}

namespace {

/// Shows an address where the process still is: its source line in the editor where it has one, else the CPU view,
/// once the kernel has read the code there without waiting.
void ShowAddress(const TWeak<TProcess>& process, TCpuAddress address) {
    // The process may have ended between the request and the callback; the request is then
    // dropped.
    TProcess* shown = process.Get();
    if (!shown)
        return;
    try {
        // If the code is not there yet, the call returns false and the callback enters this
        // function again with the same arguments, starting over with the check of the process.
        if (!shown->VornProcess().PrepareCode(vorn::GetNativeProcAddr(address),
                                              [process, address] { ShowAddress(process, address); }))
            return;
    } catch (const std::exception&) {
        // An address whose code cannot be prepared ends the request silently, with neither editor
        // nor CPU view shown.
        return;
    }
    const vorn::TCodePos pos = shown->FindSourceLine(vorn::GetNativeProcAddr(address));
    // A FileIndex of 0 means that the address has no source line. That case and a source file that
    // cannot be found both fall through to the CPU view.
    if (pos.FileIndex != 0)
        if (const std::string file = FindSourceFile(*shown, pos); !file.empty())
            return tavrin::ShowInEditor(file, static_cast<int>(pos.LineNo));
    ShowDisassemblyView(address, nullptr, TShowDisassemblyStyle::Explicit);
}

}  // namespace

// With a page, the dialog proposes the expression at the page's caret or selection; without one,
// the general address dialog is used. Both lead to the same `go`, which holds the process weakly
// because the address may arrive after the process has ended.
void GotoAddress(tavrin::TEditView* page) {
    TCpuDebugger* cpu = CurrentCpuDebugger();
    if (!cpu || !cpu->Process())
        return;
    THistoryManager* history = &tavrin::EnvironmentOptions().HistoryLists;
    // The address is evaluated without waiting; the editor or the CPU view shows it once it has come, where the
    // process is still there.
    const auto go = [process = TWeak<TProcess>(cpu->Process())](TCpuAddress address) { ShowAddress(process, address); };
    if (page) {
        TGetAddress dialog(history,
                           {.HistoryList = "hlBinGoto",
                            .HelpContext = 5315,
                            .Initial = tavrin::GetEvalTokenBlock(page, std::numeric_limits<int>::max(), true).Text});
        if (dialog.Execute())
            dialog.GetValue(*cpu, go);
    } else {
        GotoAddressDialog(*cpu, history, go);
    }
}

void ViewCPUAtCaret(tavrin::TEditView& page) {
    TCpuDebugger* cpu = CurrentCpuDebugger();
    if (!cpu || !cpu->Process())
        return;
    // The position is taken now, so that moving the caret while the line table is being read does
    // not change which line is shown.
    const vorn::TCodePos pos = cpu->Engine()->Frames().GetCodePos(page.GetFileName(), page.EkView.Cursor.LineNum);
    // The line's code is in its file's line table, which the kernel reads without waiting where it has not yet: the
    // view shows the line once it has come, while the program is still there.
    const auto show = [process = TWeak<TProcess>(cpu->Process()), pos] {
        TProcess* shown = process.Get();
        if (!shown)
            return;
        std::vector<vorn::TProcAddr> starts;
        if (pos.FileIndex != 0) {
            try {
                // On an error or an exception the list is emptied, so that a partly filled one is
                // not used.
                if (!vorn::IsOk(shown->VornProcess().GetLineCodes(pos, starts)))
                    starts.clear();
            } catch (const std::exception&) {
                starts.clear();
            }
        }
        // One line may have several pieces of code, and the first is shown. A line without code,
        // or a file unknown to the program, opens the view with the empty address.
        ShowDisassemblyView(starts.empty() ? vorn::EmptyProcAddr : starts.front(), nullptr,
                            TShowDisassemblyStyle::Explicit);
    };
    // Without a known file there is no line table to prepare, so `show` runs at once and
    // PrepareSourceLines is not called.
    if (pos.FileIndex == 0 || cpu->Process()->VornProcess().PrepareSourceLines(pos, show))
        show();
}

// This and the three functions below return null before InitVornDebugCmds and after
// DoneVornDebugCmds, when there is no holder, and do not make a window.
TCPUDisassemblyView* FindDisassemblyWindow() {
    return CPUWindows ? CPUWindows->FindDisassemblyWindow() : nullptr;
}

TCPURegistersView* FindRegistersWindow() {
    return CPUWindows ? CPUWindows->FindRegistersWindow() : nullptr;
}

TCPUStackView* FindCPUStackWindow() {
    return CPUWindows ? CPUWindows->FindCPUStackWindow() : nullptr;
}

TCPUMemoryView* FindMemoryDumpWindow(int number) {
    return CPUWindows ? CPUWindows->FindMemoryDumpWindow(number) : nullptr;
}

void InitVornDebugCmds() {
    // Comes first because the window commands dereference the holder without a check.
    CPUWindows.emplace();
    tavrin::EditViewManager().RegisterEditView(
        EditViewClass, [](const TCustomIniFile& desktop, std::string_view section, tavrin::IEditWindow& window) {
            TDisassemblyEditView::LoadViewState(desktop, section, &window);
        });
    Listener.emplace();
    tavrin::MainFormCreated().Add(&*Listener, ProductStartup);
}

void DoneVornDebugCmds() {
    Listener.reset();
    // The commands and then the services go before CPUWindows is reset, because both can reach
    // code that dereferences it.
    for (const QPointer<QObject>& command : std::exchange(Commands, {}))
        delete command.data();
    CpuViewServicesSlot.Remove();
    tavrin::EditViewManager().UnregisterEditView(EditViewClass);
    CPUWindows.reset();
    // Cleared so that a later InitVornDebugCmds can insert the editor's commands again.
    EditorCommandsAdded = false;
    if (std::exchange(StartedUp, false))
        DoneDebugOptions();
}

}  // namespace drossel
