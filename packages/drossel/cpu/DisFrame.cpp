/*
 * Supplies a disassembly view with its lines, labels, source positions and marks, taken from the
 * engine debugger that the pane is bound to. Answers to the view avoid waiting: where the code has
 * not been read they are placeholders or empty, and a callback clears the view's cache once the
 * kernel has it, so that the lines are made anew. Lines drawn while the process was not paused are
 * kept in FRepaintList until DoInternalUpdate redraws them. FShownThread tells a newly chosen
 * thread from fresh news about the same one, and FCurModID with FCurFuncTok give managed offsets
 * their function.
 */
#include "drossel/cpu/DisFrame.h"

#include <QPainter>
#include <QPointer>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "controls/cpu/AddressStatus.h"
#include "drossel/cpu/CpuEngine.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "drossel/engine/VornDebugOpts.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "ui/Layout.h"
#include "ui/Menus.h"

namespace drossel {
namespace {

/// At most this far back the previous instruction is looked for.
constexpr TCpuAddress PrevSearchStep = 32, PrevSearchLimit = 128;
/// The opcode column has room for this many bytes, so that the columns stay aligned.
constexpr uint32_t OpcodeCells = 8;

std::string OpcodeColumn(std::span<const uint8_t> bytes, uint32_t size) {
    std::string column;
    // An instruction of 3 bytes fills six characters and is padded with five blank cells to 16;
    // one of 10 bytes takes 20 and pushes its text to the right. Bytes that could not be read are
    // left blank as well.
    for (uint32_t cell = 0; cell < std::max(size, OpcodeCells); ++cell)
        column += cell < bytes.size() && cell < size ? Format("%.2x", bytes[cell]) : std::string("  ");
    return column;
}

}  // namespace

TDisViewFrame::TDisViewFrame(ICpuDebugger* debugger, QWidget* parent) : TBaseCPUViewFrame("DisViewFrame", debugger) {
    if (parent)
        setParent(parent);
    FStatus = new TAddressStatus("AddressStatus");
    // The status line starts empty, as no address has been shown yet.
    FStatus->Data().ShowAnyThing = false;
    FStatus->Changed();
    FView = new TDisassemblerView("DisassemblerView1");
    SetHelpContext(FView, 5590);
    FView->setMinimumSize(30, 30);
    FView->SetSource(this);
    // Missing options leave the cache on; it is switched off only where the options exist and say
    // so.
    if (const TVornDebugOptions* options = GlobalVornDebuggerOptions(); options && !options->DisassemblyCaching())
        FView->SetDisableCaching(true);
    SetBody(Column{FStatus, Stretch(FView)});
    FView->OnAddressChanged.Add(this, [this](TCpuAddress address) { AddressChanged(address); });
    FView->OnPaintGutter.Add(this, [this](TCpuAddress address, QPainter& painter, QRect rect, bool other) {
        PaintGutter(address, painter, rect, other);
    });
    FView->OnPaintEndOfLine.Add(this, [this](TCpuAddress address, QPainter& painter, QRect rect, bool other) {
        PaintEndOfLine(address, painter, rect, other);
    });
    FView->OnGutterClicked.Add(
        this, [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) { GutterClicked(button, modifiers); });
    // Only a press of the right button updates the flag, so it keeps telling where the last right
    // click fell, in the gutter or in the text.
    FView->OnMouseDown.Add(this, [this](Qt::MouseButton button, QPoint point) {
        if (button == Qt::RightButton)
            FInGutter = point.x() < FView->GutterWidth();
    });
    BuildMenu();
}

TDisViewFrame::~TDisViewFrame() {
    // The view can outlast this body while the base class takes its children down. Detached, it
    // cannot ask a source whose overrides are already gone.
    FView->SetSource(nullptr);
    dravel::UnregisterMenu(FMenu);
}

TDebugger* TDisViewFrame::Engine() const { return BoundEngine(*this); }

// Positioning

vorn::TProcAddr TDisViewFrame::LProcAddr(TCpuAddress address) const {
    TProcess* process = Engine() ? Engine()->ProcessList().Current() : nullptr;
    if (!process || process->GetProcessState() == TOTAProcessState::Nothing)
        return vorn::EmptyProcAddr;
    // In a managed process the view's address is an offset within the current function, so it
    // takes the module and function token to name a place, and 32 bits hold it.
    if (LayoutProcType() == TCpuProcessType::Win32Managed)
        return vorn::GetDotNetProcAddr(static_cast<uint32_t>(address), FCurModID, FCurFuncTok);
    return vorn::GetNativeProcAddr(address);
}

// Does more than read: the thread's place also becomes the current managed function, which may
// clear the view's cache. Zero stands for no thread as well as for a place that could not be read.
TCpuAddress TDisViewFrame::CurrentAddress() {
    TThread* thread = Engine() ? Engine()->ProcessList().CurrentThread() : nullptr;
    if (!thread)
        return 0;
    try {
        const vorn::TProcAddr current = thread->GetCurAddr();
        SetCurProcAddr(current);
        return vorn::GetFlatAddr(current);
    } catch (const std::exception&) {
        return 0;
    }
}

void TDisViewFrame::ShowAtEIP() {
    TProcess* process = Engine() ? Engine()->ProcessList().Current() : nullptr;
    SetDisassemblyViewAddress(process && process->GetProcessState() != TOTAProcessState::Nothing ? CurrentAddress()
                                                                                                 : 0);
}

void TDisViewFrame::SetDisassemblyViewAddress(TCpuAddress address) {
    FView->SetTopAddress(address);
    FView->SetSelectedAddress(address);
}

void TDisViewFrame::SetDisassemblyViewProcAddress(const vorn::TProcAddr& addr) {
    vorn::TProcAddr native = addr;
    if (TProcess* process = Engine() ? Engine()->ProcessList().Current() : nullptr)
        try {
            vorn::TProcAddr converted;
            // When the kernel cannot convert the address, or throws, the address is used as it was
            // given.
            if (vorn::IsOk(process->VornProcess().GetNativeAddress(addr, converted)))
                native = converted;
        } catch (const std::exception&) {
        }
    // Set before the selection, so that the view asks about the new address with the right module
    // and function.
    SetCurProcAddr(native);
    FView->SetSelectedAddress(vorn::GetFlatAddr(native));
}

void TDisViewFrame::SetCurProcAddr(const vorn::TProcAddr& addr) {
    // Native addresses stand for themselves and leave the two fields alone. For another managed
    // function the cache must go, because the same offsets now mean different code.
    if (addr.Form != vorn::TAddrForm::Managed || (addr.ModId == FCurModID && addr.FuncTok == FCurFuncTok))
        return;
    FCurModID = addr.ModId;
    FCurFuncTok = addr.FuncTok;
    FView->ClearCache();
}

bool TDisViewFrame::IsCurrentAddress(TCpuAddress address) {
    TThread* thread = Engine() ? Engine()->ProcessList().CurrentThread() : nullptr;
    // A place that is still being asked for marks no line yet: the pane is updated once it has come.
    if (!thread || !thread->CurAddrReady(nullptr))
        return false;
    try {
        const vorn::TProcAddr current = thread->GetCurAddr();
        // A native place is compared by its flat address. A managed one must match in module,
        // function and offset, since the offset alone occurs in each function.
        if (IsNativeProcess(LayoutProcType()))
            return vorn::GetFlatAddr(current) == address;
        if (LayoutProcType() == TCpuProcessType::Win32Managed)
            return current.ModId == FCurModID && current.FuncTok == FCurFuncTok && current.Off == address;
    } catch (const std::exception&) {
    }
    return false;
}

// Display

void TDisViewFrame::SetShowAddress(bool on) {
    FShowAddress = on;
    // The cached lines are finished texts with the address already in them, so they must be made
    // again.
    FView->ClearCache();
}

void TDisViewFrame::SetShowOpcodes(TDisassemblyShowOpcode show) {
    FShowOpcodes = show;
    FView->ClearCache();
}

void TDisViewFrame::SetInternalShowMSIL(bool on) {
    FInternalShowMSIL = on;
    // The wish is kept in FInternalShowMSIL even where it has no effect, so
    // DoCurrentDebuggerChanged can apply it when a managed process comes.
    FView->SetShowAdditionalDisasm(on && LayoutProcType() == TCpuProcessType::Win32Managed);
}

void TDisViewFrame::Repaint() { FView->viewport()->update(); }

bool TDisViewFrame::CodeReady(TCpuAddress address) {
    // Follows the engine and its current process without a test, so it may be called only after
    // Paused() was found true. The callback goes through a QPointer, because the pane can be
    // closed before the kernel answers.
    return Engine()->ProcessList().Current()->VornProcess().PrepareCode(LProcAddr(address), [frame = QPointer(this)] {
        if (frame)
            frame->FView->ClearCache();
    });
}

// What the control asks

std::string TDisViewFrame::Disassemble(TCpuAddress& address) {
    const TCpuAddress start = address;
    // On return `address` must be the start of the next line. Where nothing can be decoded it
    // advances by one byte, so that the view still gets on.
    if (!Paused()) {
        // Only the first line of a batch asks for a redraw; the others join the list, which that
        // one redraw works off as a whole.
        if (FRepaintList.empty())
            RedrawWhenReadAside();
        FRepaintList.push_back(start);
        address = start + 1;
        return FormatCpuAddress(start) + " ----";
    }
    TProcess& process = *Engine()->ProcessList().Current();
    try {
        // Until the kernel has read the code, the line shows that it is being read.
        if (!CodeReady(start)) {
            address = start + 1;
            return FormatCpuAddress(start) + " …";
        }
        std::string text;
        uint32_t size = 0;
        const vorn::TResult result = process.VornProcess().Disassemble(LProcAddr(start), text, size);
        if (!vorn::IsOk(result) || size == 0) {
            // Bytes that do not decode take a line each.
            address = start + 1;
            return LayoutProcType() == TCpuProcessType::Win32Managed ? std::string() : FormatCpuAddress(start) + " ????";
        }
        // An instruction of 3 bytes at 0x401000 makes the next line start at 0x401003.
        address = start + size;
        // Auto gives the opcodes up as soon as the view reports them crowded.
        const bool opcodes = FShowOpcodes == TDisassemblyShowOpcode::Always ||
                             (FShowOpcodes == TDisassemblyShowOpcode::Auto && !FView->OpcodesCrowded());
        std::string line;
        if (FShowAddress)
            line = FormatCpuAddress(start) + " ";
        if (opcodes) {
            // The instruction's bytes, too, are read without waiting.
            if (!process.Memory().Ready(start, size, [frame = QPointer(this)] {
                    if (frame)
                        frame->FView->ClearCache();
                })) {
                address = start + 1;
                return FormatCpuAddress(start) + " …";
            }
            const std::string bytes = process.ReadProcessMemory(start, size);
            line += OpcodeColumn({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, size) + " ";
        }
        return line + text;
    } catch (const std::exception&) {
        // The line is put on the list so that the next update tries it again.
        FRepaintList.push_back(start);
        address = start + 1;
        std::string byte = "..";
        try {
            const std::string bytes = process.ReadProcessMemory(start, 1);
            byte = bytes.empty() ? std::string("??") : Format("%.2x", static_cast<uint8_t>(bytes[0]));
        } catch (const std::exception&) {
        }
        return Format("%s %s ***%s***", FormatCpuAddress(start), byte, "UNEXPECTED DISASSEMBLY ERROR");
    }
}

void TDisViewFrame::RedrawWhenReadAside() {
    TProcess* process = Engine() ? Engine()->ProcessList().Current() : nullptr;
    // The adapter reports a stopped process as running while an evaluation goes on aside, so the
    // engine's own state is asked here. A process that really runs needs no callback, as its next
    // stop updates the pane.
    if (!process || !IsPausedState(process->GetProcessState()))
        return;
    try {
        // Updates without following: the view stays where it is and only the listed lines are
        // drawn again.
        process->VornProcess().WhenAsideDone([frame = QPointer(this)] {
            if (frame)
                frame->InternalUpdate(false);
        });
    } catch (const std::exception&) {
        // A process that the kernel no longer holds is not read again.
    }
}

TCpuAddress TDisViewFrame::NextAddress(TCpuAddress address) {
    if (!Paused())
        return address + 1;
    try {
        // As Disassemble shows it: a byte at a time until the code has been read.
        if (!CodeReady(address))
            return address + 1;
        std::string text;
        uint32_t size = 0;
        if (vorn::IsOk(Engine()->ProcessList().Current()->VornProcess().Disassemble(LProcAddr(address), text, size)) &&
            size > 0)
            return address + size;
    } catch (const std::exception&) {
    }
    // Failures also move on by a byte. Returning the address unchanged would keep a walk through
    // the code in one place.
    return address + 1;
}

TCpuAddress TDisViewFrame::PrevAddress(TCpuAddress address) {
    // With no readable code a line is one byte long, so the previous line starts one byte earlier,
    // matching NextAddress.
    if (!Paused())
        return address - 1;
    TDebugger* engine = Engine();
    TProcess* process = engine ? engine->ProcessList().Current() : nullptr;
    TThread* thread = engine ? engine->ProcessList().CurrentThread() : nullptr;
    if (!process || !thread)
        return address - 1;
    // The walk decodes the bytes before the address, which are read without waiting: until the kernel has them
    // (and the registers that decoding takes) nothing decodes into the address from above.
    const TCpuAddress earliest = address >= PrevSearchLimit ? address - PrevSearchLimit : 0;
    const auto repaint = [frame = QPointer(this)] {
        if (frame)
            frame->FView->ClearCache();
    };
    const bool registers = thread->ContextReady(repaint);
    // The range covers what the search below can touch: for 0x401000 it begins at 0x400F80 and is
    // 128 + 15 bytes long. The extra 15 are needed because an instruction that starts just before
    // the address is decoded from a full-length window.
    if (!process->Memory().Ready(earliest, address - earliest + LongestInstruction, repaint) || !registers)
        return 0;
    // Instructions have no fixed length: decode forward from a little earlier until a chain lands on the address.
    const auto step = [&](TCpuAddress from) -> std::optional<TCpuAddress> {
        // No callback is passed, as the whole range and the registers were found ready above.
        const auto instruction = DecodeInstruction(*engine, from);
        if (!instruction || instruction->Size == 0)
            return std::nullopt;
        return from + instruction->Size;
    };
    TCpuAddress start = address >= PrevSearchStep ? address - PrevSearchStep : 0;
    TCpuAddress last = 0;
    std::optional<TCpuAddress> firstFailure;
    bool wrapped = false;
    // Each start is decoded forward. Say the address is 0x100 and the chain from 0xE0 jumps from
    // 0xFD to 0x102: it missed, and 0xE1 is tried next. If that chain reaches 0xFE and an
    // instruction of 2 bytes ends at 0x100, the answer is 0xFE.
    while (start < address) {
        TCpuAddress cur = start;
        bool failed = false;
        while (cur < address) {
            // Remembered before the step, so that after a chain that fits it holds the start of
            // the instruction that ends at the address.
            last = cur;
            const auto next = step(cur);
            if (!next) {
                failed = true;
                break;
            }
            cur = *next == cur ? cur + 1 : *next;
        }
        if (!failed && cur == address)
            return last;
        // Bytes that do not decode send the search 32 back instead of one forward. For 0x500 the
        // starts 0x4E0, 0x4C0, 0x4A0 and 0x480 are tried; 0x460 lies more than 128 back and ends
        // it with 0.
        if (failed) {
            // After a jump back the starts creep forward again and may reach the first one that
            // failed. Meeting it a second time means that the search goes in circles, so it stops.
            if (!firstFailure)
                firstFailure = start;
            else if (*firstFailure == start)
                return 0;
            // Subtracting 32 here would wrap below zero. The search restarts at 0 instead, but
            // only once.
            if (start < PrevSearchStep) {
                if (wrapped)
                    return 0;
                wrapped = true;
                start = 0;
            } else {
                start -= PrevSearchStep;
            }
            if (address - start > PrevSearchLimit)
                return 0;
            // Skips the increment below, which is meant for a chain that decoded but missed the
            // address.
            continue;
        }
        ++start;
    }
    return 0;
}

std::optional<std::string> TDisViewFrame::Label(TCpuAddress address) {
    if (!Paused() || LayoutProcType() == TCpuProcessType::Win32Managed)
        return std::nullopt;
    try {
        if (!CodeReady(address))
            return std::nullopt;
        std::string name;
        vorn::TSymbolKind kind{};
        // A refusal, like an exception, just leaves the line without a label.
        if (!vorn::IsOk(Engine()->ProcessList().Current()->VornProcess().GetSymbol(LProcAddr(address), name, kind)))
            return std::nullopt;
        // Only exact starts are labels: a name with an offset is the middle of a routine.
        if (kind != vorn::TSymbolKind::Exact || name.empty() || name.starts_with('0') ||
            name.find('+') != std::string::npos)
            return std::nullopt;
        // Very long names are cut to 256 characters.
        return name.substr(0, 256);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<TCPUSourceLine> TDisViewFrame::FindSourceLine(TCpuAddress address) {
    if (!Paused())
        return std::nullopt;
    try {
        if (!CodeReady(address))
            return std::nullopt;
        vorn::TProcAddr start;
        uint32_t size = 0;
        vorn::TCodePos pos;
        // A position with file index 0 is treated as having no source, even when the call itself
        // succeeded.
        if (!vorn::IsOk(Engine()->ProcessList().Current()->VornProcess().FindSourceLine(LProcAddr(address), start, size,
                                                                                        pos)) ||
            pos.FileIndex == 0)
            return std::nullopt;
        // Returns the start and size that the kernel reported for the line's code, not the address
        // that was asked about.
        return TCPUSourceLine{vorn::GetFlatAddr(start), static_cast<int>(size),
                              MakeCPUSourcePos(pos.FileIndex, pos.LineNo, pos.SymtabNo)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::pair<TCpuAddress, TCpuAddress>> TDisViewFrame::FindLineCode(const TCPUSourcePos& pos) {
    if (!Paused())
        return std::nullopt;
    try {
        vorn::IVornProc& kernel = Engine()->ProcessList().Current()->VornProcess();
        std::vector<vorn::TProcAddr> starts;
        if (!vorn::IsOk(kernel.GetLineCodes({pos.FileIndex, pos.Line, pos.SymbolTable}, starts)) || starts.empty() ||
            !vorn::IsValidAddr(starts.front()))
            return std::nullopt;
        const TCpuAddress address = vorn::GetFlatAddr(starts.front());
        std::optional<TCpuAddress> next;
        // The code of the line is taken to end where its next piece starts or, when it has just
        // one, where the code of the following line starts.
        if (starts.size() > 1)
            next = vorn::GetFlatAddr(starts[1]);
        else if (std::vector<vorn::TProcAddr> following;
                 vorn::IsOk(kernel.GetLineCodes({pos.FileIndex, pos.Line + 1, pos.SymbolTable}, following)) &&
                 !following.empty() && vorn::IsValidAddr(following.front()))
            next = vorn::GetFlatAddr(following.front());
        // Code at 0x401000 with the next start at 0x401008 has the size 8. The size is 0 when no
        // next start is known or when it lies before the address, where subtracting would wrap to
        // a huge number.
        return std::pair{address, next && *next > address ? *next - address : 0};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string TDisViewFrame::FileName(const TCPUSourcePos& pos) {
    if (!Paused())
        return {};
    TLinkUnit* unit = Engine()->ProcessList().Current()->FindLinkUnit(pos.SymbolTable);
    // An empty name stands for an unknown unit too, and SourceText takes it as having no text.
    return unit ? unit->GetFileName(pos.FileIndex) : std::string();
}

std::optional<std::string> TDisViewFrame::SourceText(const TCPUSourcePos& pos) {
    const std::string file = FileName(pos);
    if (file.empty())
        return std::nullopt;
    // The text comes from buffers open in the editor. One is looked for by the full name first and
    // then by the bare file name, which finds a file recorded under another directory.
    tavrin::TEditBuffer* buffer = tavrin::FindEditBuffer(file);
    if (!buffer)
        buffer = tavrin::FindEditBuffer(ExtractFileName(file));
    const int line = static_cast<int>(pos.Line);
    // Lines count from 1. The position comes from the debug information, and the buffer may have
    // fewer lines than that.
    if (!buffer || line < 1 || line > tavrin::TotalLinesInBuffer(buffer->GetEkView()))
        return std::nullopt;
    const std::string text = tavrin::GetLineText(buffer->GetEkView(), line);
    // Drops the indentation. In a blank line the search gives npos, and the minimum turns it into
    // the length, so substr returns an empty text instead of throwing.
    return text.substr(std::min(text.size(), text.find_first_not_of(" \t")));
}

std::vector<std::string> TDisViewFrame::AdditionalLines(TCpuAddress, TCpuAddress) {
    // Intermediate code belongs to managed processes, which this debugger does not run.
    return {};
}

bool TDisViewFrame::IsBreakpoint(TCpuAddress address) {
    TDebugger* engine = Engine();
    if (address == 0 || !engine)
        return false;
    TAddressBreakpoint* breakpoint = engine->Owning().BkptAddressList().Find(vorn::GetNativeProcAddr(address));
    // Temporary, disabled and data breakpoints do not count: only an enabled one on execution
    // makes the answer true.
    return breakpoint && breakpoint->Kind() != TAddressBreakpointKind::Temporary && breakpoint->GetEnabled() &&
           breakpoint->Access() == vorn::TAccessType::Execute;
}

// Following the debugger

bool TDisViewFrame::CurrentAddressReady(bool follow) {
    // False means that the place is still on its way and that the callback will run
    // DoInternalUpdate again. Without a thread the answer is true, and CurrentAddress then gives
    // 0.
    TThread* thread = Engine() ? Engine()->ProcessList().CurrentThread() : nullptr;
    // Where a thread stands is mostly known from the stop; else the pane follows it once the kernel has told.
    return !thread || thread->CurAddrReady([frame = QPointer(this), follow, shown = GetDisassemblyViewAddress()] {
        // A place that comes once the view was moved elsewhere, as to a frame chosen meanwhile, leaves it there.
        if (frame)
            frame->DoInternalUpdate(follow && frame->GetDisassemblyViewAddress() == shown);
    });
}

void TDisViewFrame::DoInternalUpdate(bool follow) {
    if (Paused()) {
        // Noted even when the view does not follow, so that DoThreadChanged can recognise the same
        // thread later.
        FShownThread = Engine() ? Engine()->ProcessList().CurrentThread() : nullptr;
        if (follow && CurrentAddressReady(follow))
            FView->SteppingSetSelectedAddress(CurrentAddress());
    } else if (Engine() && Engine()->GetProcessState() == TOTAProcessState::Stopping) {
        // While the process is stopping, only the line last painted as the current one is redrawn,
        // since its mark no longer holds.
        FView->InvalidateAtAddress(FLastPaintedEIPAddress, false);
    }
    for (auto it = FRepaintList.rbegin(); it != FRepaintList.rend(); ++it)
        FView->InvalidateAtAddress(*it, false);
    FRepaintList.clear();
    UpdateAddressStatus();
}

void TDisViewFrame::DoThreadChanged() {
    TThread* thread = Engine() ? Engine()->ProcessList().CurrentThread() : nullptr;
    // The windows hear of the same thread again when what they show of it has changed, as when the names its calls
    // are declared with have come: the view stays where the user has moved it, and only another thread chosen moves
    // it to where that one stands.
    if (thread && FShownThread == thread) {
        Repaint();
        UpdateAddressStatus();
        return;
    }
    // Set before the place is asked for: if the thread is announced again while its place is on
    // its way, that counts as the same thread and only repaints.
    FShownThread = thread;
    if (Paused() && CurrentAddressReady(true))
        FView->SteppingSetSelectedAddress(CurrentAddress());
    UpdateAddressStatus();
}

void TDisViewFrame::DoDebugTerminate() {
    TDebugger* engine = BoundEngine(*this);
    // With a single process listed, the one that ends is the last, and the view is emptied. With
    // others left, what it shows stays.
    if (engine && engine->ProcessList().Items().size() == 1) {
        FView->SetSelectedAddress(0);
        FView->SetTopAddress(0);
        FStatus->Data().ShowAnyThing = false;
        FStatus->Changed();
    }
}

void TDisViewFrame::DoRunDebugUpdate() {
    TBaseCPUViewFrame::DoRunDebugUpdate();
    // A running process has no current line, so the one painted last is redrawn without its mark.
    if (Engine() && Engine()->GetProcessState() == TOTAProcessState::Running)
        FView->InvalidateAtAddress(FLastPaintedEIPAddress, false);
}

void TDisViewFrame::DoBreakpointUpdate() {
    if (isVisible())
        Repaint();
}

void TDisViewFrame::DoProcessChanged() {
    // Cleared before the base class updates the pane, so that the update cannot bring back lines
    // of the former process.
    FView->ClearCache();
    TBaseCPUViewFrame::DoProcessChanged();
}

void TDisViewFrame::DoMemChangedDebugUpdate(bool flag) {
    // Written memory may hold code, so the cached instructions may no longer match it.
    FView->ClearCache();
    TBaseCPUViewFrame::DoMemChangedDebugUpdate(flag);
    UpdateAddressStatus();
}

void TDisViewFrame::DoSetDisabled(bool) { FView->ClearCache(); }

void TDisViewFrame::DoCurrentDebuggerChanged() {
    // The layout depends on the process, so the lines of intermediate code are decided again for
    // the new one. Without a process the former setting stays.
    if (Engine() && Engine()->ProcessList().Current())
        FView->SetShowAdditionalDisasm(LayoutProcType() == TCpuProcessType::Win32Managed && FInternalShowMSIL);
    // Outside the test above, because lines of the former debugger must go even when the new one
    // has no process.
    FView->ClearCache();
}

// The status line is one text line high plus a pixel, so its height has to follow each change of
// font.
void TDisViewFrame::DoOptionsChanged() { FStatus->setFixedHeight(fontMetrics().height() + 1); }

}  // namespace drossel
