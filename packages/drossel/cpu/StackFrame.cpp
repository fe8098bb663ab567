#include "drossel/cpu/StackFrame.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

#include "controls/cpu/CpuValues.h"
#include "drossel/cpu/CpuDebugger.h"
#include "drossel/engine/Thread.h"
#include "tavrin/editor/control/paint/GutterPainter.h"
#include "ui/Components.h"
#include "ui/Menus.h"

namespace drossel {
namespace {

constexpr int StackGutterWidth = 24;
constexpr size_t StackCellSize = sizeof(TCpuAddress);

/// The element types that make no sense on a stack of address-sized cells: the texts, and what a cell cannot hold.
bool HiddenOnStack(TViewType type) {
    return BytesPerElement(type) > StackCellSize || type == TViewType::MultiByte || type == TViewType::Utf8 ||
           type == TViewType::Unicode;
}

}  // namespace

TStackViewFrame::TStackViewFrame(ICpuDebugger* debugger, QWidget* parent)
    : TBaseCPUViewMemoryFrame("StackViewFrame", debugger, parent) {
    TDumpView& dump = DumpView();
    SetHelpContext(&dump, 5592);
    dump.SetViewType(TViewType::QWords);
    dump.SetDataColumns(1);
    dump.SetDescending(true);
    dump.SetGutterWidth(StackGutterWidth);
    dump.OnPaintGutter.Add(this,
                           [this](TCpuAddress row, QPainter& painter, QRect rect) { PaintGutter(row, painter, rect); });
    for (QAction* item : DisplayAsMenu().actions())
        if (const int index = static_cast<int>(DisplayAsMenu().actions().indexOf(item));
            HiddenOnStack(static_cast<TViewType>(index)))
            item->setVisible(false);

    TMenu& menu = DumpPopupMenu();
    const auto paused = [this] { return Paused(); };
    menu.Add(
        {.Name = "StackOrigin", .Caption = "T&op of Stack", .Execute = [this] { StackOrigin(); }, .Enabled = paused});
    FFollow = menu.AddSubMenu("StackFollow", "&Follow");
    FFollow->Add({.Name = "StackOffsettostack",
                  .Caption = "Offset to &Stack",
                  .Execute = [this] { FollowStack(DumpView().SelectedOffset()); },
                  .Enabled = paused});
    FinishMenu();
    dump.installEventFilter(this);
}

bool TStackViewFrame::eventFilter(QObject* watched, QEvent* event) {
    // A new height keeps the selected stack pointer the lowest row.
    if (watched == &DumpView() && event->type() == QEvent::Resize && Paused())
        if (TCpuDebugger* cpu = Cpu())
            if (const auto sp = cpu->StackPointer(); sp && *sp == DumpView().SelectedOffset())
                if (const std::vector<TCpuAddress> rows = DumpView().RowAddresses(); !rows.empty())
                    DumpView().SetTopOffset(*sp + DumpView().BytesPerRow() * (rows.size() - 1));
    return TBaseCPUViewMemoryFrame::eventFilter(watched, event);
}

void TStackViewFrame::DumpChangeDisplayAs(TViewType type) {
    // A desktop file may name one that the menu does not offer here.
    if (HiddenOnStack(type))
        return;
    TBaseCPUViewMemoryFrame::DumpChangeDisplayAs(type);
    DumpView().SetDataColumns(static_cast<int>(StackCellSize / DumpView().BytesPerElem()));
}

void TStackViewFrame::DoInternalUpdate(bool follow) {
    TBaseCPUViewMemoryFrame::DoInternalUpdate(follow);
    if (!(follow || FInitialShow) || !Paused())
        return;
    TCpuDebugger* cpu = Cpu();
    FShownThread = cpu ? cpu->Thread() : nullptr;
    // The stack pointer is chosen once the kernel has the registers.
    if (cpu && !cpu->ContextReady([frame = QPointer(this), follow] {
            if (frame)
                frame->InternalUpdate(follow);
        }))
        return;
    if (const auto sp = cpu ? cpu->StackPointer() : std::nullopt) {
        FInitialShow = false;
        SelectStackPointer(*sp);
    }
}

void TStackViewFrame::DoThreadChanged() {
    TCpuDebugger* cpu = Cpu();
    TThread* thread = cpu ? cpu->Thread() : nullptr;
    // The windows hear of the same thread again when what they show of it has changed, as when the names its calls
    // are declared with have come: the pane stays where the user has scrolled it, and only another thread chosen
    // moves it to that one's stack pointer.
    if (!thread || FShownThread != thread) {
        DoInternalUpdate(true);
        return;
    }
    DoInternalUpdate(false);
    // The gutter marks the stack pointer again once the registers, read anew, are back.
    cpu->ContextReady([frame = QPointer(this)] {
        if (frame)
            frame->DumpView().viewport()->update();
    });
}

void TStackViewFrame::SelectStackPointer(TCpuAddress sp) {
    TDumpView& dump = DumpView();
    const std::vector<TCpuAddress> rows = dump.RowAddresses();
    const TCpuAddress rowBytes = dump.BytesPerRow();
    const bool inSight = !rows.empty() && sp >= rows.back() && sp < rows.front() + rowBytes;
    dump.SetSelectedOffset(sp);
    if (!inSight && !rows.empty())
        dump.SetTopOffset(sp + rowBytes * (rows.size() - 1));
}

void TStackViewFrame::StackOrigin() {
    TCpuDebugger* cpu = Cpu();
    const auto sp = cpu ? cpu->StackPointer() : std::nullopt;
    if (!sp)
        return;
    DumpView().SetPreviousOffset(DumpView().SelectedOffset());
    SelectStackPointer(*sp);
}

void TStackViewFrame::FollowStack(TCpuAddress address) {
    const auto target = ReadAddressAt(address);
    if (!target)
        return;
    DumpView().SetPreviousOffset(DumpView().SelectedOffset());
    DumpView().SetSelectedOffset(*target);
}

void TStackViewFrame::PaintGutter(TCpuAddress row, QPainter& painter, QRect rect) {
    if (!Paused())
        return;
    TCpuDebugger* cpu = Cpu();
    const auto sp = cpu ? cpu->StackPointer() : std::nullopt;
    if (!sp || *sp != row)
        return;
    const int size = std::min(rect.height(), rect.width());
    const QRect glyph(rect.left(), rect.top() + (rect.height() - size) / 2, size, size);
    tavrin::GutterIcon(tavrin::TGutterGlyph::ExecutionPoint).paint(&painter, glyph);
}

}  // namespace drossel
