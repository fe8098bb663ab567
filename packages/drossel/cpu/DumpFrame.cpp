#include "drossel/cpu/DumpFrame.h"

#include "controls/cpu/CpuValues.h"
#include "ui/Components.h"
#include "ui/Menus.h"

namespace drossel {

TDumpViewFrame::TDumpViewFrame(ICpuDebugger* debugger, QWidget* parent)
    : TBaseCPUViewMemoryFrame("DumpViewFrame", debugger, parent) {
    SetHelpContext(&DumpView(), 5591);
    TMenu& menu = DumpPopupMenu();
    const auto paused = [this] { return Paused(); };
    menu.Add({.Name = "DumpSearch", .Caption = "&Search...", .Execute = [this] { DumpSearch(); }, .Enabled = paused});
    menu.Add({.Name = "DumpNext", .Caption = "&Next", .Execute = [this] { DumpNext(); }, .Enabled = paused});
    FFollow = menu.AddSubMenu("DumpFollow", "&Follow");
    FFollow->Add({.Name = "DumpOffsettodata",
                  .Caption = "Offset to &Data",
                  .Execute = [this] { FollowData(DumpView().SelectedOffset()); },
                  .Enabled = paused});
    FinishMenu();
    DumpView().SetTopOffset(InitialTopOffset);
    DumpView().SetSelectedOffset(InitialTopOffset);
}

TMemoryReader TDumpViewFrame::Reader() {
    return [this](TCpuAddress address, size_t size) {
        return Debugger() ? Debugger()->ReadMemory(address, size) : std::vector<uint8_t>{};
    };
}

void TDumpViewFrame::FollowData(TCpuAddress address) {
    const auto target = ReadAddressAt(address);
    if (!target)
        return;
    TDumpView& dump = DumpView();
    dump.SetPreviousOffset(dump.SelectedOffset());
    dump.SetTopOffset(*target);
    dump.SetSelectedOffset(*target);
}

void TDumpViewFrame::DumpSearch() {
    TDumpView& dump = DumpView();
    const auto found = Search(dump.SelectedOffset(), dump.ViewType(), false, Reader());
    if (!found)
        return;
    dump.SetPreviousOffset(dump.SelectedOffset());
    dump.SetTopOffset(*found);
    dump.SetSelectedOffset(*found);
}

void TDumpViewFrame::DumpNext() {
    TDumpView& dump = DumpView();
    const auto found = Search(dump.SelectedOffset() + 1, dump.ViewType(), true, Reader());
    if (!found)
        return;
    dump.SetPreviousOffset(dump.SelectedOffset());
    dump.SetTopOffset(*found);
}

}  // namespace drossel
