#pragma once

#include "base/Object.h"
#include "drossel/cpu/BaseMemoryFrame.h"

namespace drossel {

class TThread;

/// The machine stack of the CPU view: one 8-byte cell a row, higher addresses above, the stack pointer's row marked
/// in the gutter and selected whenever the process stops.
class TStackViewFrame : public TBaseCPUViewMemoryFrame {
public:
    explicit TStackViewFrame(ICpuDebugger* debugger = nullptr, QWidget* parent = nullptr);

    /// The "Follow" submenu, which the integrated view extends.
    TMenu& FollowMenu() const { return *FFollow; }

    bool CanFollowStack() const { return Paused(); }
    /// Selects the stack cell whose address is stored at `address`.
    void FollowStack(TCpuAddress address);
    /// Selects the stack pointer's cell.
    void StackOrigin();
    /// Elements of any size fill one cell a row.
    void DumpChangeDisplayAs(TViewType type) override;

protected:
    void DoInternalUpdate(bool follow) override;
    void DoThreadChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Selects the stack pointer's cell. One out of sight becomes the lowest row, so that what the program pushed,
    /// which lies above it, stays in view.
    void SelectStackPointer(TCpuAddress sp);
    void PaintGutter(TCpuAddress row, QPainter& painter, QRect rect);

    TMenu* FFollow;
    /// The thread whose stack pointer the pane went to last.
    TWeak<TThread> FShownThread;
    /// The first update selects the stack pointer even when it does not ask to follow.
    bool FInitialShow = true;
};

}  // namespace drossel
