/*
 * Hosts the CPU view as a page of an edit window and decides where a request for code or memory
 * shows: in that page or in a floating pane. A page makes its view when it is first selected,
 * hands it the waiting layout once, and passes debugger events and edit commands on to it. The
 * free functions look for an existing page or pane first and make a page only for the calls that
 * must show something. The layout functions carry sizes and options between a desktop file and a
 * page, whether or not its view exists yet.
 */
#include "drossel/cpu/DisViewEditView.h"

#include "base/IniFile.h"
#include "controls/cpu/DisassemblerView.h"
#include "drossel/cpu/CpuDebugger.h"
#include "drossel/cpu/DumpFrame.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/VornDebugOpts.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/editor/CustomEditEventHandler.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "ui/Components.h"

namespace drossel {

int CpuViewImageIndex = -1;

namespace {

constexpr char CpuCaption[] = "CPU", CpuViewType[] = "CPU View";
constexpr char CannotViewCPU[] = "Cannot view the CPU while a process is running.  Pause your application and try again";

/// Takes the edit window's Find while the disassembly or the dump of a CPU view has the focus.
class TDisViewEditEventHandler : public tavrin::TCustomEditEventHandler {
public:
    // Each handler serves one control, and DoSearchFind later compares that control with the dump
    // to choose the search.
    TDisViewEditEventHandler(tavrin::IEditWindow* window, QWidget* control, TDisassemblyView* view)
        : TCustomEditEventHandler(window), FDisView(view) {
        FControl = control;
    }

    void SetDisView(TDisassemblyView* view) { FDisView = view; }

    void DoSearchFind() override {
        // The QPointer reads as null once the view is deleted, so a handler that outlives its view
        // does nothing.
        if (!FDisView)
            return;
        // Only the dump control leads to the dump's search; any other control searches the bytes
        // of the disassembly.
        if (FControl == &FDisView->DumpViewFrame().DumpView())
            FDisView->DumpViewFrame().DumpSearch();
        else
            FDisView->DisViewFrame().SearchBytes();
    }
    tavrin::TValidSearchCommands GetValidSearchCommands() override { return tavrin::scFind; }

private:
    QPointer<TDisassemblyView> FDisView;
};

// Without debugger options the answer is false, so the edit window's page is preferred.
bool Standalone() {
    const TVornDebugOptions* options = GlobalVornDebuggerOptions();
    return options && options->DisViewType() == TDisassemblyViewType::dvtStandalone;
}

// Null when no floating panes are offered, when the pane does not qualify, and when it is not a
// disassembly frame.
TDisViewFrame* FloatingDisFrame(bool topOnly) {
    const auto panes = Service<IFloatingCpuPanes>();
    return panes ? dynamic_cast<TDisViewFrame*>(panes->GetFloatingCPUFrame(topOnly, TCPUPaneType::DisassemblerPane))
                 : nullptr;
}

bool TopIsCpuView() { return dynamic_cast<TDisassemblyEditView*>(tavrin::GetTopEditView()) != nullptr; }

/// The first CPU page, or a new one in the first edit window.
TDisassemblyEditView& NeedDisassemblyEditView(bool* made = nullptr) {
    if (TDisassemblyEditView* view = FindDisassemblyEditView())
        return *view;
    // The flag is set but never cleared here, so the caller must start it at false.
    if (made)
        *made = true;
    // The emptiness test comes first because front() needs at least one window.
    tavrin::TEditWindow& window =
        tavrin::EditWindowList().empty() ? tavrin::GetTopEditWindow() : *tavrin::EditWindowList().front();
    return *tavrin::NewEditView<TDisassemblyEditView>(&window);
}

/// Shows the page's window, and keeps `form` in front of it.
void PlaceWindow(TDisassemblyEditView& view, QWidget* form) {
    tavrin::IEditWindow* window = view.GetOwner();
    if (!window)
        return;
    // Raising comes before ShowBehind; the other way round, the window could end up over the form
    // again.
    window->Raise(tavrin::TWindowRaise::Show);
    if (form)
        window->ShowBehind(form);
}

// The returned reference is valid even for a page without an owner, because DisView() makes the
// view when selecting the page has not.
TDisassemblyView& ShowPage(TDisassemblyEditView& view) {
    if (tavrin::IEditWindow* window = view.GetOwner()) {
        window->Raise(tavrin::TWindowRaise::Show);
        window->SelectEditView(view, {});
    }
    return view.DisView();
}

}  // namespace

// The page

TDisassemblyEditView::TDisassemblyEditView(tavrin::IEditWindow* window, std::optional<TDisViewLayout> layout)
    : TCustomEditView(window, nullptr), FDisViewLayout(layout) {
    // Without a debugger manager the page still works, but it hears of no process events.
    if (tavrin::TDebuggerMgr* manager = tavrin::DebugMgr.Get()) {
        // The events can arrive before the page is first shown, when there is no view to tell.
        const auto follow = [this] {
            if (FOwnedDisView)
                FOwnedDisView->CurrentDebuggerChanged();
        };
        manager->EvProcessCreated.Add(this, follow);
        manager->EvCurrentDebuggerChanged.Add(this, follow);
        manager->EvProcessDestroyed.Add(this, [this] { ProcessDestroyed(); });
    }
}

// The view must still exist while DeselectView tells it that it is hidden, so it is deleted last.
// The QPointer then clears itself, and a view that is already gone makes the delete a no-op.
void TDisassemblyEditView::BeforeDestruction() {
    DeselectView();
    TCustomEditView::BeforeDestruction();
    delete FOwnedDisView.data();
}

std::string TDisassemblyEditView::GetCaption() { return CpuCaption; }

int TDisassemblyEditView::GetImageIndex() { return CpuViewImageIndex; }

// Not a plain getter: on a page without a view it runs the whole selection, which makes the view
// the window's active control and reports it as shown. Use OwnedDisView() to look without that
// effect.
TDisassemblyView& TDisassemblyEditView::DisView() {
    if (!FOwnedDisView)
        SelectView(0);
    return *FOwnedDisView;
}

// Makes the view on the first call and reuses it on later ones. The steps build on each other: the
// handlers and the window need the view, and the layout is set before the view learns that it is
// shown.
void TDisassemblyEditView::SelectView(int) {
    // Null for a page without an owner or with another kind of window; the view is then made but
    // not placed in a window.
    auto* window = dynamic_cast<tavrin::TEditWindow*>(GetOwner());
    if (!FOwnedDisView) {
        FOwnedDisView = new TDisassemblyView;
        SetComponentName(FOwnedDisView, CpuCaption);
    }
    if (window) {
        for (QWidget* control : {static_cast<QWidget*>(&FOwnedDisView->DisViewFrame().DisassemblerView1()),
                                 static_cast<QWidget*>(&FOwnedDisView->DumpViewFrame().DumpView())}) {
            // A handler of this kind that is active for the control is pointed at the current
            // view; otherwise a new one is added. Selecting the page again can therefore reuse its
            // handlers instead of stacking more.
            auto& handler = window->GetCustomEditEventHandler(control);
            if (auto* own = dynamic_cast<TDisViewEditEventHandler*>(&handler); own && own->IsActive(control))
                own->SetDisView(FOwnedDisView);
            else
                window->AddCustomEditEventHandler(New<TDisViewEditEventHandler>(window, control, FOwnedDisView.data()));
        }
        window->SetActiveEditorControl(FOwnedDisView);
    }
    // The exchange empties the stored layout, so it is applied once. Without that, each later
    // selection would undo the sizes the user has set since.
    if (FDisViewLayout)
        FOwnedDisView->SetLayout(*std::exchange(FDisViewLayout, std::nullopt));
    FOwnedDisView->EditViewShown();
}

void TDisassemblyEditView::DeselectView() {
    TCustomEditView::DeselectView();
    // A page can be deselected or destroyed before its view was ever made.
    if (FOwnedDisView)
        FOwnedDisView->EditViewHidden();
}

TEditState TDisassemblyEditView::GetEditState() { return FOwnedDisView ? FOwnedDisView->GetEditState() : TEditState{}; }

bool TDisassemblyEditView::EditAction(TEditAction action) {
    return FOwnedDisView && FOwnedDisView->EditAction(action);
}

// The clone shares neither this page's view nor its layout; it makes a view of its own when that
// is first needed.
tavrin::TCustomEditView* TDisassemblyEditView::CloneEditView(tavrin::IEditWindow& window) {
    return tavrin::NewEditView<TDisassemblyEditView>(&window);
}

// With two processes, the end of the first sees a count of 2 and the page stays; the end of the
// second sees 1 and the page tries to close, if the option is set.
void TDisassemblyEditView::ProcessDestroyed() {
    tavrin::TDebuggerMgr* manager = tavrin::DebugMgr.Get();
    // The process that ends is still counted.
    if (manager && manager->GetAutoCloseViewOption(CpuViewType) && manager->GetProcessCount() == 1)
        TryCloseView();
}

namespace {

// Pairs a key with a pointer to the layout member it stores, so that writing and reading run over
// one table and cannot disagree.
struct TLayoutKey {
    const char* Name;
    int TDisViewLayout::*Size;
};
// The key names differ from the member names, as "RegisterPane" for Panel5Height. Saved desktops
// depend on the keys, so changing one loses the size stored under it.
constexpr TLayoutKey SizeKeys[] = {
    {"DumpPane", &TDisViewLayout::DumpViewHeight},
    {"DisassemblyPane", &TDisViewLayout::CPUPaneWidth},
    {"RegisterPane", &TDisViewLayout::Panel5Height},
    {"FlagPane", &TDisViewLayout::FlagsViewWidth},
};

/// The stored ordinal, or the default when it names no view type.
TViewType ReadViewType(const TCustomIniFile& desktop, std::string_view section, const char* key, TViewType byDefault) {
    // The range is checked before the cast, because a desktop file can hold any integer.
    const int value = desktop.ReadInteger(section, key, static_cast<int>(byDefault));
    return value >= 0 && value <= static_cast<int>(TViewType::Unicode) ? static_cast<TViewType>(value) : byDefault;
}

}  // namespace

void WriteDisViewLayout(TCustomIniFile& desktop, std::string_view section, const TDisViewLayout& layout) {
    // A size of -1 counts as not set and writes no key. Reading a missing key gives -1 again, so
    // an unset size stays unset in a fresh section.
    for (const auto& key : SizeKeys)
        if (layout.*key.Size != -1)
            desktop.WriteInteger(section, key.Name, layout.*key.Size);
    desktop.WriteBool(section, "MixedSource", layout.MixedSource);
    desktop.WriteBool(section, "MixedIL", layout.MixedIL);
    desktop.WriteBool(section, "ShowAddresses", layout.ShowAddress);
    // The enums are stored as ordinals, so reordering their enumerators would change what saved
    // desktops mean.
    desktop.WriteInteger(section, "ShowOpcodes", static_cast<int>(layout.ShowOpcodes));
    desktop.WriteInteger(section, "DumpViewType", static_cast<int>(layout.DumpViewType));
    desktop.WriteInteger(section, "StackViewType", static_cast<int>(layout.StackViewType));
}

// Every key has a default, so an empty section still gives a complete layout: unset sizes, mixed
// source, IL and addresses on, automatic opcodes, bytes in the dump and double words on the stack.
TDisViewLayout ReadDisViewLayout(const TCustomIniFile& desktop, std::string_view section) {
    TDisViewLayout layout;
    for (const auto& key : SizeKeys)
        layout.*key.Size = desktop.ReadInteger(section, key.Name, -1);
    layout.MixedSource = desktop.ReadBool(section, "MixedSource", true);
    layout.MixedIL = desktop.ReadBool(section, "MixedIL", true);
    layout.ShowAddress = desktop.ReadBool(section, "ShowAddresses", true);
    // A stored value below 0 or above the ordinal of Auto becomes Auto, as does a missing key.
    const int opcodes = desktop.ReadInteger(section, "ShowOpcodes", static_cast<int>(TDisassemblyShowOpcode::Auto));
    layout.ShowOpcodes = opcodes >= 0 && opcodes <= static_cast<int>(TDisassemblyShowOpcode::Auto)
                             ? static_cast<TDisassemblyShowOpcode>(opcodes)
                             : TDisassemblyShowOpcode::Auto;
    layout.DumpViewType = ReadViewType(desktop, section, "DumpViewType", TViewType::Bytes);
    layout.StackViewType = ReadViewType(desktop, section, "StackViewType", TViewType::DWords);
    return layout;
}

// Prefers the live view's layout, then the one still waiting for a view, then the defaults. A page
// that was loaded but never shown thus saves what it loaded.
void TDisassemblyEditView::SaveViewState(TCustomIniFile& desktop, std::string_view section) {
    WriteDisViewLayout(desktop, section,
                       FOwnedDisView ? FOwnedDisView->GetLayout() : FDisViewLayout.value_or(TDisViewLayout{}));
}

void TDisassemblyEditView::LoadViewState(const TCustomIniFile& desktop, std::string_view section,
                                         tavrin::IEditWindow* window) {
    const TDisViewLayout layout = ReadDisViewLayout(desktop, section);
    if (TDisassemblyEditView* view = FindDisassemblyEditView(window)) {
        if (view->FOwnedDisView)
            view->FOwnedDisView->SetLayout(layout);
        return;
    }
    if (!window)
        window = tavrin::EditWindowList().empty() ? &tavrin::GetTopEditWindow() : tavrin::EditWindowList().front();
    // The new page only holds the layout; SelectView applies it once there is a view.
    tavrin::NewEditView<TDisassemblyEditView>(window, layout);
}

// Finding and showing

TDisassemblyEditView* FindDisassemblyEditView(tavrin::IEditWindow* window) {
    const auto inWindow = [](tavrin::IEditWindow& in) -> TDisassemblyEditView* {
        for (tavrin::TCustomEditView* page : in.Pages())
            if (auto* view = dynamic_cast<TDisassemblyEditView*>(page))
                return view;
        return nullptr;
    };
    // A given window limits the search: a miss there returns null and does not go on to the other
    // windows.
    if (window)
        return inWindow(*window);
    for (tavrin::TEditWindow* each : tavrin::EditWindowList())
        if (TDisassemblyEditView* view = inWindow(*each))
            return view;
    return nullptr;
}

// The options only set the order of preference. Standalone tries the floating pane and then a
// page, the other setting a page and then the floating pane. Finding a page can also make its
// view, since DisView() selects a page that has none.
TDisViewFrame* GetDisViewFrame(bool topOnly) {
    // With topOnly, pages count only while the top edit view is a CPU page.
    const bool skipPages = topOnly && !TopIsCpuView();
    if (Standalone()) {
        if (TDisViewFrame* floating = FloatingDisFrame(topOnly))
            return floating;
        TDisassemblyEditView* view = skipPages ? nullptr : FindDisassemblyEditView();
        return view ? &view->DisView().DisViewFrame() : nullptr;
    }
    if (!skipPages)
        if (TDisassemblyEditView* view = FindDisassemblyEditView())
            return &view->DisView().DisViewFrame();
    return FloatingDisFrame(topOnly);
}

bool DisassemblyViewFocused() { return GetDisViewFrame(true) != nullptr; }

bool DisassemblyViewFocusedAndEnabled() {
    const TDisViewFrame* frame = GetDisViewFrame(true);
    return frame && !frame->Disabled();
}

void FocusTopDisassemblyView() {
    TDisViewFrame* frame = GetDisViewFrame(true);
    // In Qt a disabled widget refuses the focus and a hidden one only keeps it for later, so both
    // states are tested first.
    if (frame && frame->isVisible() && frame->isEnabled())
        frame->DisassemblerView1().setFocus(Qt::OtherFocusReason);
}

void DisViewRunToCurrent() {
    if (DisassemblyViewFocusedAndEnabled())
        GetDisViewFrame(true)->RunToCursor();
}

bool ShowStopInCpuView(const TOTASourceLocation& location) {
    // The frame is fetched before the editor moves; afterwards the source may be on top, and the
    // same call could find nothing.
    TDisViewFrame* frame = GetDisViewFrame(true);
    if (!frame)
        return false;
    TDisassemblyEditView* page = FindDisassemblyEditView();
    // A page whose view holds another frame is not the one the user looks at, for example when the
    // frame floats, so it must not be raised. OwnedDisView() allows the comparison without making
    // a view.
    if (page && page->OwnedDisView() && &page->OwnedDisView()->DisViewFrame() != frame)
        page = nullptr;
    // A stop without a source file leaves the editor alone, but the disassembly still gets the
    // focus and the answer is still true.
    if (!location.FileName.empty())
        tavrin::MoveEditorCPU(location.FileName, location.Line);
    // Moving the execution point may have brought the source to the front.
    if (page)
        ShowPage(*page);
    frame->DisassemblerView1().setFocus(Qt::OtherFocusReason);
    return true;
}

void CheckCanViewCPU() {
    // No debugger manager and no current process both end in the same exception as a running or
    // stopping process.
    const Ref<IOTAProcess> process = tavrin::DebugMgr ? tavrin::DebugMgr->GetCurrentProcess() : nullptr;
    const TOTAProcessState state = process ? process->GetProcessState() : TOTAProcessState::Nothing;
    if (!process || state == TOTAProcessState::Running || state == TOTAProcessState::Stopping)
        throw ENonAIRException(CannotViewCPU);
}

void ShowDisassemblyView(const vorn::TProcAddr& addr, QWidget* form, TShowDisassemblyStyle style) {
    TDisViewFrame* frame = GetDisViewFrame(false);
    const auto panes = Service<IFloatingCpuPanes>();
    // The floating window is used in two cases: nothing is open and the options ask for it, or the
    // pane found is the floating one. With a page open and no floating pane visible, even the
    // standalone option leads to the page.
    if (panes && ((!frame && Standalone()) || (frame && frame == FloatingDisFrame(false))))
        return panes->ShowFloatingDisView(addr, form);
    ShowIntegratedDisassemblyView(addr, form, style);
}

void ShowDisassemblyView(TCpuAddress addr, QWidget* form, TShowDisassemblyStyle style) {
    // Address 0 stands for no address and does not become a native address of 0.
    ShowDisassemblyView(addr ? vorn::GetNativeProcAddr(addr) : vorn::EmptyProcAddr, form, style);
}

void ShowIntegratedDisassemblyView(const vorn::TProcAddr& addr, QWidget* form, TShowDisassemblyStyle style) {
    // Checked before anything is made, so a refusal leaves no new page behind.
    CheckCanViewCPU();
    bool made = false;
    TDisassemblyEditView& view = NeedDisassemblyEditView(&made);
    // Only a page that this call made for the debugger is marked; one that was already open keeps
    // its state.
    if (made && style == TShowDisassemblyStyle::Implicit)
        view.SetOpenedDuringDebug(true);
    TDisassemblyView& cpu = ShowPage(view);
    if (vorn::IsValidAddr(addr))
        cpu.DisViewFrame().SetDisassemblyViewProcAddress(addr);
    else
        cpu.ShowAtEip();
    cpu.DisViewFrame().DisassemblerView1().setFocus(Qt::OtherFocusReason);
    // Placed last, because ShowPage has raised the window and could have covered the form.
    PlaceWindow(view, form);
}

void ShowDumpView(TCpuAddress addr, QWidget* form) {
    CheckCanViewCPU();
    TDisassemblyEditView& view = NeedDisassemblyEditView();
    TDisassemblyView& cpu = ShowPage(view);
    // Goes to the execution point before the dump is set, so that this step cannot replace the
    // requested address.
    cpu.ShowAtEip();
    cpu.DumpViewFrame().DumpView().SetSelectedOffset(addr);
    cpu.DumpViewFrame().DumpView().setFocus(Qt::OtherFocusReason);
    PlaceWindow(view, form);
}

}  // namespace drossel
