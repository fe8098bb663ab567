#include "tavrin/debugger/views/CallStackList.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "debug-interface/ValueComing.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ProcessStates.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/ShowSource.h"

namespace tavrin {
namespace {

/// Ends the access however the start answered.
class TCallStackAccess {
public:
    explicit TCallStackAccess(const Ref<IOTAThread>& thread) : FThread(thread), FState(thread->StartCallStackAccess()) {}
    ~TCallStackAccess() { FThread->EndCallStackAccess(); }
    TOTACallStackState State() const { return FState; }

private:
    Ref<IOTAThread> FThread;
    TOTACallStackState FState;
};

}  // namespace

bool TCallStackList::Accessible() {
    return DebugMgr && DebugMgr->GetCurrentProcess() && IsProcessStopped(DebugMgr->GetProcessState()) &&
           DebugMgr->GetCurrentThread();
}

bool TCallStackList::Prepare(std::function<void()> ready) {
    if (!Accessible())
        return true;
    const auto prepared = Supports<IOTAThreadPreparedCallStack>(DebugMgr->GetCurrentThread());
    return !prepared || prepared->PrepareCallStack(std::move(ready));
}

int TCallStackList::Update() {
    FOutdated = false;
    int count = 1;
    if (Accessible()) {
        const Ref<IOTAThread> thread = DebugMgr->GetCurrentThread();
        const TCallStackAccess access(thread);
        count = thread->GetCallCount();
    }
    for (auto& item : FItems)
        if (item)
            item->Dirty = true;
    FItems.resize(count);
    return count;
}

TCallStackList::TFetch TCallStackList::Fetch(std::optional<std::pair<int, int>> rows, bool fullyQualified,
                                             std::function<void(int row)> changed) {
    if (!Accessible())
        return TFetch::Inaccessible;
    const Ref<IOTAThread> thread = DebugMgr->GetCurrentThread();
    const TCallStackAccess access(thread);
    if (access.State() == TOTACallStackState::Wait)
        return TFetch::NotReady;
    // A thread that reads its values without waiting has the rows show what it has, and tells of the rest as it comes.
    const auto prepared = Supports<IOTAThreadPreparedCallStack>(thread);
    const auto read = [changed](int frame) {
        if (changed)
            changed(frame - 1);
    };
    for (int row = 0; row < Count(); ++row) {
        if (rows && (row < rows->first || row > rows->second))
            continue;
        auto& slot = FItems[row];
        if (slot && !slot->Dirty)
            continue;
        const int frame = row + 1;
        if (!slot)
            slot.emplace();
        // A value whose reading completes while the header is built marks the row again, to be fetched anew.
        slot->Dirty = false;
        std::string header = prepared         ? prepared->GetCallHeaderLater(frame, fullyQualified, read)
                             : fullyQualified ? thread->GetCallHeader(frame)
                                              : thread->GetSimpleCallHeader(frame);
        // A dirty row may stand for another call, even where its header reads the same: its place is asked anew.
        slot->Header = std::move(header);
        slot->LocationFileName.clear();
        slot->LocationLineNum = -1;
        slot->BreakpointState = TCallItemBreakpointState::Unknown;
        slot->DebugInfoState = TCallItemDebugInfoState::Unknown;
    }
    return TFetch::Done;
}

void TCallStackList::HeaderChanged(int row) {
    if (TCallListItem* item = Item(row))
        item->Dirty = true;
}

bool TCallStackList::ValuesComing(int first, int last) {
    // As the thread shows a value that it still reads.
    for (int row = std::max(first, 0); row <= last && row < Count(); ++row)
        if (FItems[row] && FItems[row]->Header.find(vorn::CallValueComing) != std::string::npos)
            return true;
    return false;
}

TCallListItem* TCallStackList::Item(int row) {
    return row >= 0 && row < Count() && FItems[row] ? &*FItems[row] : nullptr;
}

namespace {

/// Whether the call that the header names stands in a file edited since the program was built, which alone can have
/// moved its lines: the header begins with the name of its unit, which is that of its file. A file saved since, or
/// read anew from the disk, counts as edited too.
bool InEditedFile(std::string_view header) {
    const std::string_view unit = header.substr(0, header.find_first_of(".,( "));
    return std::ranges::any_of(EditBufferList(), [&](TEditBuffer* buffer) {
        return buffer->GetEkView().Editor->ChangedSinceFreeze() &&
               SameText(ChangeFileExt(ExtractFileName(buffer->FileName()), ""), unit);
    });
}

}  // namespace

std::string TCallStackList::Header(int row) {
    const TCallListItem* item = Item(row);
    if (!item)
        return {};
    // The debugger ends the header with the line of its frame, numbered as the program was built; lines typed since
    // have moved it in the text, as they move the frame's breakpoints and its execution point. The frame's place is
    // asked for only where that can be so: a debugger that cannot find a frame's source asks the user where it is,
    // which only showing that source should do.
    if (item->Header.find(", line ") == std::string::npos ||
        (item->LocationLineNum == -1 && !InEditedFile(item->Header)))
        return item->Header;
    const TOTASourceLocation location = Location(row);
    const std::string compiled = Format(", line %d", location.Line);
    if (location.FileName.empty() || location.Line <= 0 || !item->Header.ends_with(compiled))
        return item->Header;
    return item->Header.substr(0, item->Header.size() - compiled.size()) +
           Format(", line %d", ShownLine(location.FileName, location.Line));
}

TCallItemBreakpointState TCallStackList::BreakpointState(int row) {
    TCallListItem* item = Item(row);
    if (!item)
        return TCallItemBreakpointState::None;
    if (item->BreakpointState == TCallItemBreakpointState::Unknown) {
        item->BreakpointState = TCallItemBreakpointState::None;
        if (const auto debugger = DebugMgr->GetCurrentDebugger())
            if (const auto breakpoint = debugger->GetFrameBreakpoint(row + 1))
                item->BreakpointState = breakpoint->GetEnabled() ? TCallItemBreakpointState::Enabled
                                                                 : TCallItemBreakpointState::Disabled;
    }
    return item->BreakpointState;
}

TCallItemDebugInfoState TCallStackList::DebugInfoState(int row) {
    TCallListItem* item = Item(row);
    if (!item)
        return TCallItemDebugInfoState::NoDebug;
    if (item->DebugInfoState == TCallItemDebugInfoState::Unknown) {
        const auto debugger = DebugMgr->GetCurrentDebugger();
        item->DebugInfoState = debugger && debugger->FrameHasDebugInfo(row + 1) ? TCallItemDebugInfoState::HasDebug
                                                                                : TCallItemDebugInfoState::NoDebug;
    }
    return item->DebugInfoState;
}

bool TCallStackList::StatesUnasked(int row) {
    const TCallListItem* item = Item(row);
    return item && (item->BreakpointState == TCallItemBreakpointState::Unknown ||
                    item->DebugInfoState == TCallItemDebugInfoState::Unknown);
}

void TCallStackList::BreakpointsChanged() {
    for (auto& item : FItems)
        if (item)
            item->BreakpointState = TCallItemBreakpointState::Unknown;
}

TOTASourceLocation TCallStackList::Location(int row) {
    TCallListItem* item = Item(row);
    if (!item)
        return {};
    // A row of an earlier stop would be placed by the new stop's frame, read from gdb while the main thread waits.
    if (item->LocationLineNum == -1 && Accessible() && !FOutdated) {
        const TOTASourceLocation location = DebugMgr->GetCurrentThread()->GetCallPos(row + 1);
        item->LocationFileName = location.FileName;
        item->LocationLineNum = location.Line;
    }
    return {item->LocationFileName, item->LocationLineNum};
}

}  // namespace tavrin
