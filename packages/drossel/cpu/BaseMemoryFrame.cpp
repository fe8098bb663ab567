#include "drossel/cpu/BaseMemoryFrame.h"

#include <QMimeData>
#include <QPointer>
#include <algorithm>
#include <cstring>

#include "base/Errors.h"
#include "drossel/cpu/CpuDebugger.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/editor/control/input/EditorDragDrop.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/Menus.h"

namespace drossel {
namespace {

constexpr int DumpMenuHelpContext = 4780;

struct TDisplayAsItem {
    const char* Name;
    const char* Caption;
};

// In the order of the view types, which is the position of each item.
constexpr TDisplayAsItem DisplayAsItems[] = {
    {"DumpBytesItem", "&Bytes"},        {"DumpWordsItem", "&Words"},         {"DumpLongintsItem", "&DWords"},
    {"Dumpint64sItem", "&QWords"},      {"DumpSinglesItem", "&Floats"},      {"DumpDoublesItem", "D&oubles"},
    {"DumpExtendedsItem", "Long Doubl&es"}, {"DumpMultiByteItem", "&MultiByte"}, {"DumpUTF8Item", "U&TF8"},
    {"DumpUnicodeItem", "&Unicode"},
};

}  // namespace

TBaseCPUViewMemoryFrame::TBaseCPUViewMemoryFrame(std::string_view name, ICpuDebugger* debugger, QWidget* parent)
    : TBaseCPUViewFrame(name, debugger) {
    if (parent)
        setParent(parent);
    FDumpView = new TDumpView("DumpView");
    FDumpView->setMinimumSize(30, 30);
    SetBody(Column{Stretch(FDumpView)});

    FMenu = new TMenu("DumpPopupMenu", {}, this);
    SetHelpContext(FMenu, DumpMenuHelpContext);
    const auto paused = [this] { return Paused(); };
    FMenu->Add({.Name = "DumpGotoAddressItem",
                .Caption = "&Goto Address...",
                .Execute = [this] { DumpGotoAddress(); },
                .Enabled = paused});
    FMenu->Add({.Name = "DumpChange", .Caption = "&Change...", .Execute = [this] { DumpChangeProcedure({}); },
                .Enabled = paused});
    FMenu->Add({.Name = "DumpPrevious", .Caption = "&Previous", .Execute = [this] { DumpPrevious(); },
                .Enabled = paused});
    FDisplayAs = FMenu->AddSubMenu("DumpDisplayAsItem", "&Display As");
    for (size_t index = 0; index < std::size(DisplayAsItems); ++index) {
        const auto type = static_cast<TViewType>(index);
        FDisplayAs->Add({.Name = DisplayAsItems[index].Name,
                                         .Caption = DisplayAsItems[index].Caption,
                                         .Execute = [this, type] { DumpChangeDisplayAs(type); },
                                         .Checked = [this, type] { return FDumpView->ViewType() == type; }});
    }

    SetPopupMenu(FDumpView, FMenu);
    dravel::RegisterMenu(FMenu);
    FDumpView->SetSource(this);
    FDumpView->OnChangeRequest.Add(this, [this](const std::string& typed) {
        if (Paused())
            DumpChangeProcedure(typed);
    });
    // Text dragged from the editor is an address expression.
    FDumpView->OnDragOver = [](const QMimeData& data) {
        return dynamic_cast<const tavrin::TEditTextDragObject*>(&data) != nullptr;
    };
    FDumpView->OnDragDrop.Add(this, [this](const QMimeData& data) {
        const std::string text = data.text().toStdString();
        if (!text.empty())
            DumpGotoAddress(text);
    });
}

TBaseCPUViewMemoryFrame::~TBaseCPUViewMemoryFrame() {
    FDumpView->SetSource(nullptr);
    dravel::UnregisterMenu(FMenu);
}

void TBaseCPUViewMemoryFrame::FinishMenu() {
    FMenu->AddSeparator("N7");
    FMenu->Add(&EditCopyAction(), "DumpViewCopyItem");
}

TCpuDebugger* TBaseCPUViewMemoryFrame::Cpu() const { return dynamic_cast<TCpuDebugger*>(Debugger()); }

size_t TBaseCPUViewMemoryFrame::ReadMemory(TCpuAddress address, std::span<uint8_t> buffer) {
    if (!FDumpView->isVisible() || !Debugger() || !Paused() || LayoutProcType() == TCpuProcessType::Win32Managed)
        return 0;
    // Until the kernel has the bytes they show as unread; the rows are read again once they have come. The rows of
    // one block hear of it together: the first reads them all again, and the others find that a reading came after
    // they asked (a row still unread then asked again, and hears at its turn).
    if (TCpuDebugger* cpu = Cpu(); cpu && !cpu->MemoryReady(address, buffer.size(), [frame = QPointer(this),
                                                                                       asked = FReadings] {
            if (frame && frame->FReadings == asked) {
                ++frame->FReadings;
                frame->FDumpView->RefreshBuffer();
            }
        }))
        return 0;
    const std::vector<uint8_t> bytes = Debugger()->ReadMemory(address, buffer.size());
    const size_t count = std::min(bytes.size(), buffer.size());
    std::copy_n(bytes.begin(), count, buffer.begin());
    return count;
}

void TBaseCPUViewMemoryFrame::WriteMemory(TCpuAddress address, std::vector<uint8_t> bytes,
                                          std::function<void(size_t)> written) {
    TCpuDebugger* cpu = Cpu();
    if (cpu && Paused())
        cpu->WriteMemory(address, std::move(bytes), std::move(written));
    else
        written(0);
}

std::optional<TCpuAddress> TBaseCPUViewMemoryFrame::ReadAddressAt(TCpuAddress address) {
    if (!Debugger())
        return std::nullopt;
    const std::vector<uint8_t> bytes = Debugger()->ReadMemory(address, sizeof(TCpuAddress));
    if (bytes.size() != sizeof(TCpuAddress))
        return std::nullopt;
    TCpuAddress value = 0;
    for (size_t index = bytes.size(); index-- > 0;)
        value = value << 8 | bytes[index];
    return value;
}

void TBaseCPUViewMemoryFrame::DumpChangeProcedure(std::string_view initial) {
    Change(initial, FDumpView->ViewType(), TParseFlag::AlignmentSize, [this](const std::vector<uint8_t>& bytes) {
        FDumpView->WriteAtSelection(
            bytes,
            [frame = QPointer(this)] {
                if (TCpuDebugger* cpu = frame ? frame->Cpu() : nullptr)
                    cpu->MemoryChanged();
            },
            [](const std::string& why) { ShowError(why); });
    });
}

void TBaseCPUViewMemoryFrame::DumpGotoAddress(std::string_view expression) {
    GetGotoAddress(
        [this](TCpuAddress address) {
            FDumpView->SetPreviousOffset(FDumpView->SelectedOffset());
            if (!FDumpView->Descending())
                FDumpView->SetTopOffset(address);
            FDumpView->SetSelectedOffset(address);
        },
        {}, expression);
}

void TBaseCPUViewMemoryFrame::DumpPrevious() {
    const TCpuAddress previous = FDumpView->PreviousOffset();
    FDumpView->SetPreviousOffset(FDumpView->SelectedOffset());
    FDumpView->SetSelectedOffset(previous);
}

void TBaseCPUViewMemoryFrame::DumpChangeDisplayAs(TViewType type) { FDumpView->SetViewType(type); }

void TBaseCPUViewMemoryFrame::DoInternalUpdate(bool) { FDumpView->RefreshBuffer(); }

void TBaseCPUViewMemoryFrame::DoSetDisabled(bool disabled) {
    FDumpView->setEnabled(!disabled);
    FDumpView->RefreshBuffer();
}

void TBaseCPUViewMemoryFrame::DoCurrentDebuggerChanged() {
    if (Debugger())
        FDumpView->setVisible(LayoutProcType() != TCpuProcessType::Win32Managed);
}

bool TBaseCPUViewMemoryFrame::DoEditAction() {
    SetClipboardText(FDumpView->GetSelectedData());
    return true;
}

}  // namespace drossel
