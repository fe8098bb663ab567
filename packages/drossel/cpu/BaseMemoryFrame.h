#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "controls/cpu/CpuPaneFrame.h"
#include "controls/cpu/DumpView.h"

inline namespace tessel {
class TMenu;
}

namespace drossel {

class TCpuDebugger;

/// What the memory dump and the machine stack share: a dump control fed with the process's memory, where the user
/// types over values, goes to addresses, swaps back to the previous place and picks the element type. Memory that
/// cannot be read shows as zeros; a value is changed in memory at once, and the other panes read again.
class TBaseCPUViewMemoryFrame : public TBaseCPUViewFrame, public IMemorySource {
public:
    TBaseCPUViewMemoryFrame(std::string_view name, ICpuDebugger* debugger, QWidget* parent);
    ~TBaseCPUViewMemoryFrame() override;

    TDumpView& DumpView() const { return *FDumpView; }
    TMenu& DumpPopupMenu() const { return *FMenu; }
    /// The "Display As" submenu; the position of an item is the view type it selects.
    TMenu& DisplayAsMenu() const { return *FDisplayAs; }
    TCpuDebugger* Cpu() const;

    /// Asks for a new value at the selected element, proposing `initial`, and writes it. Shows an error unless every
    /// byte went in; memory is read again either way.
    void DumpChangeProcedure(std::string_view initial);
    /// Asks for an address, or evaluates `expression` when given, and goes there.
    void DumpGotoAddress(std::string_view expression = {});
    /// The selection and the remembered previous place change places.
    void DumpPrevious();
    virtual void DumpChangeDisplayAs(TViewType type);

    size_t ReadMemory(TCpuAddress address, std::span<uint8_t> buffer) override;
    void WriteMemory(TCpuAddress address, std::vector<uint8_t> bytes, std::function<void(size_t)> written) override;

protected:
    void DoInternalUpdate(bool follow) override;
    void DoSetDisabled(bool disabled) override;
    void DoCurrentDebuggerChanged() override;
    bool DoEditAction() override;

    /// The value of the address's cell of the stack or dump, read whole; nothing when it cannot be.
    std::optional<TCpuAddress> ReadAddressAt(TCpuAddress address);
    /// Appends the copy item that ends the menu; derived panes add theirs before.
    void FinishMenu();

private:
    TDumpView* FDumpView;
    TMenu* FMenu;
    TMenu* FDisplayAs;
    /// How many times the rows were read again once memory they waited for had come.
    uint64_t FReadings = 0;
};

}  // namespace drossel
