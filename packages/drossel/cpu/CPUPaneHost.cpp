#include "drossel/cpu/CPUPaneHost.h"

#include <array>

#include "base/Format.h"
#include "drossel/cpu/DisFrame.h"
#include "drossel/cpu/DumpFrame.h"
#include "drossel/cpu/RegsFlagsFrame.h"
#include "drossel/cpu/StackFrame.h"
#include "drossel/cpu/CpuDebugger.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace drossel {
namespace {

constexpr char Disabled[] = "<disabled>";

std::string MemorySection(int number) { return Format("Memory%d", number); }
std::string MemoryInstance(int number) { return Format("MemoryDumpWindow%d", number); }

}  // namespace

TCPUPaneHostForm::TCPUPaneHostForm(std::string_view section, std::string_view caption, TBaseCPUViewFrame* pane)
    : TDockableForm(section, caption), FCaption(caption), FCPUPane(pane) {
    SetBody(Stretch(pane));
    auto* hostMenu = new TMenu("CPUHostMenu", {}, this);
    hostMenu->Add(CloseWindowCmd, "CloseWindowItem")->setVisible(false);
    hostMenu->Add(ZoomWindowCmd, "ZoomWindowItem");
    hostMenu->AddSeparator("N1");
    hostMenu->Add(StayOnTopCmd, "StayonTopItem");
    hostMenu->Add(DockableCmd, "DockableItem");
    SetLocalMenu(hostMenu);
    pane->OnUpdateCaption = [this] { UpdateCaption(); };
    ConnectCpuPane(*pane);
    UpdateCaption();
}

void TCPUPaneHostForm::AddDockCommands(std::initializer_list<TMenu*> menus) {
    for (TMenu* menu : menus) {
        menu->AddSeparator();
        menu->Add(StayOnTopCmd);
        menu->Add(DockableCmd);
    }
}

void TCPUPaneHostForm::UpdateCaption() {
    std::string caption = tavrin::GetDebugViewCaption(FCaption);
    if (FCPUPane->Disabled())
        caption = Format("%s %s", caption, Disabled);
    setWindowTitle(ToQt(caption));
}

void TCPUPaneHostForm::showEvent(QShowEvent* event) {
    TDockableForm::showEvent(event);
    FCPUPane->EditViewShown();
    FCPUPane->setFocus(Qt::OtherFocusReason);
}

void TCPUPaneHostForm::hideEvent(QHideEvent* event) {
    TDockableForm::hideEvent(event);
    FCPUPane->EditViewHidden();
}

TEditState TCPUPaneHostForm::GetEditState() {
    return FCPUPane->GetEditState() ? TEditState{TEditAbility::CanCopy} : TEditState{};
}

bool TCPUPaneHostForm::EditAction(TEditAction action) { return action == TEditAction::Copy && FCPUPane->EditAction(); }

// The windows

TCPUDisassemblyView::TCPUDisassemblyView()
    : TCPUPaneHostForm("Disassembly", "Disassembly", new TDisViewFrame(CurrentCpuDebugger())),
      FDisViewFrame(static_cast<TDisViewFrame*>(&CPUPane())) {
    AddDockCommands({&FDisViewFrame->CPUPaneMenu()});
    resize(624, 387);
}

TCPURegistersView::TCPURegistersView()
    : TCPUPaneHostForm("Registers", "Registers", new TRegsFlagsViewFrame(CurrentCpuDebugger())),
      FRegsFlagsViewFrame(static_cast<TRegsFlagsViewFrame*>(&CPUPane())) {
    AddDockCommands({&FRegsFlagsViewFrame->RegisterPopupMenu(), &FRegsFlagsViewFrame->FlagsPopupMenu()});
    resize(width(), 265);
}

TCPUStackView::TCPUStackView()
    : TCPUPaneHostForm("CPUStack", "CPU Stack", new TStackViewFrame(CurrentCpuDebugger())),
      FStackViewFrame(static_cast<TStackViewFrame*>(&CPUPane())) {
    AddDockCommands({&FStackViewFrame->DumpPopupMenu()});
    FStackViewFrame->DumpView().SetTopOffset(112);
    resize(297, 228);
}

TCPUMemoryView::TCPUMemoryView(int number)
    : TCPUPaneHostForm(MemorySection(number), Format("Memory %d", number), new TDumpViewFrame(CurrentCpuDebugger())),
      FNumber(number),
      FDumpViewFrame(static_cast<TDumpViewFrame*>(&CPUPane())) {
    AddDockCommands({&FDumpViewFrame->DumpPopupMenu()});
    resize(313, 367);
}

TCPUWindows::TCPUWindows() {
    RegisterDesktopFormClass("Disassembly", "DisassemblyWindow", [this] { return &DisassemblyWindow(); });
    RegisterDesktopFormClass("Registers", "RegistersWindow", [this] { return &RegistersWindow(); });
    RegisterDesktopFormClass("CPUStack", "CPUStackWindow", [this] { return &CPUStackWindow(); });
    for (int number = 1; number <= TCPUMemoryView::Count; ++number)
        RegisterDesktopFormClass(MemorySection(number), MemoryInstance(number),
                                 [this, number] { return &MemoryDumpWindow(number); });
    tavrin::MainFormDestroyed().Add(&FListener, [this] { Reset(); });
}

TCPUWindows::~TCPUWindows() {
    for (int number = TCPUMemoryView::Count; number >= 1; --number)
        UnregisterDesktopFormClass(MemorySection(number));
    UnregisterDesktopFormClass("CPUStack");
    UnregisterDesktopFormClass("Registers");
    UnregisterDesktopFormClass("Disassembly");
    Reset();
}

TCPUMemoryView& TCPUWindows::MemoryDumpWindow(int number) {
    TCPUMemoryView*& window = FMemoryWindows.at(static_cast<size_t>(number - 1));
    if (!window)
        window = new TCPUMemoryView(number);
    return *window;
}

TCPUMemoryView* TCPUWindows::FindMemoryDumpWindow(int number) const {
    return number >= 1 && number <= TCPUMemoryView::Count ? FMemoryWindows[static_cast<size_t>(number - 1)] : nullptr;
}

void TCPUWindows::Reset() {
    FDisassemblyWindow.Reset();
    FRegistersWindow.Reset();
    FCPUStackWindow.Reset();
    for (TCPUMemoryView*& window : FMemoryWindows)
        delete std::exchange(window, nullptr);
}

}  // namespace drossel
