/*
 * Builds the memory dump pane with its popup menu, and moves it by searching or by following a
 * stored address. Both searches give the base frame's Search a reader for memory and a callback
 * that moves the dump to the hit. Before each such move the selection is recorded as the previous
 * offset.
 */
#include "drossel/cpu/DumpFrame.h"

#include <QPointer>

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

TMemoryReaderLater TDumpViewFrame::Reader() {
    // A read may be asked for after the pane is gone, so the pane is held by QPointer. Without a
    // pane or debugger, `done` gets an empty result at once and the caller is not left waiting.
    return [pane = QPointer(this)](TCpuAddress address, size_t size,
                                   std::function<void(std::vector<uint8_t>)> done) {
        if (ICpuDebugger* debugger = pane ? pane->Debugger() : nullptr)
            return debugger->ReadMemoryLater(address, size, std::move(done));
        done({});
    };
}

void TDumpViewFrame::FollowData(TCpuAddress address) {
    const auto target = ReadAddressAt(address);
    // When no address can be read there, the dump stays where it is.
    if (!target)
        return;
    TDumpView& dump = DumpView();
    // Must come before SetSelectedOffset, which replaces the value saved here.
    dump.SetPreviousOffset(dump.SelectedOffset());
    dump.SetTopOffset(*target);
    dump.SetSelectedOffset(*target);
}

void TDumpViewFrame::DumpSearch() {
    Search(DumpView().SelectedOffset(), DumpView().ViewType(), false, Reader(), [this](TCpuAddress found) {
        TDumpView& dump = DumpView();
        dump.SetPreviousOffset(dump.SelectedOffset());
        dump.SetTopOffset(found);
        dump.SetSelectedOffset(found);
    });
}

void TDumpViewFrame::DumpNext() {
    // Starts one byte past the selection so that a match at the selection itself is not found
    // again: from 0x410010 the search begins at 0x410011.
    Search(DumpView().SelectedOffset() + 1, DumpView().ViewType(), true, Reader(), [this](TCpuAddress found) {
        TDumpView& dump = DumpView();
        dump.SetPreviousOffset(dump.SelectedOffset());
        dump.SetTopOffset(found);
    });
}

}  // namespace drossel
