/*
 * Keeps the groups of message lines and passes the ownership of lines along. Add and AddChild set
 * a line's links and index before they send their event. Remove hands lines to its caller, while
 * Clear parks them in ClearedLines, which posted calls empty bit by bit. DoneMsgLines clears the
 * groups, drops the list and then frees whatever still waits.
 */
#include "tavrin/editor-core/messages/MsgLines.h"

#include <chrono>
#include <deque>
#include <optional>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"

namespace tavrin {
namespace {

std::unique_ptr<TLineBufferList> TheList;

/// Lines of cleared groups, freed a slice at a time in later turns: a group of a million results takes seconds to
/// free, and the list it leaves is empty at once.
std::deque<TLines> ClearedLines;
bool FreeingPosted = false;

void PostFreeingClearedLines() {
    // At most one call is pending, however many groups are cleared in the meantime.
    if (std::exchange(FreeingPosted, true))
        return;
    Post(nullptr, [] {
        // Reset before anything is freed: were it still set, the posting below would return at
        // once and the remaining lines would wait with no call to free them.
        FreeingPosted = false;
        TLineBuffer::FreeClearedLines(PostedCallsSlice / 2);
        if (!ClearedLines.empty())
            PostFreeingClearedLines();
    });
}

void CheckMainThread() {
    if (!IsMainThread())
        throw EInvalidOperation("Messages can only be added on the main thread");
}

std::string_view KindText(TMsgKind kind) {
    switch (kind) {
        case TMsgKind::Hint: return "Hint";
        case TMsgKind::Warn: return "Warning";
        case TMsgKind::Error: return "Error";
        case TMsgKind::Fatal: return "Fatal Error";
        default: return {};
    }
}

}  // namespace

TLine& TLine::AddChild(std::unique_ptr<TLine> child) {
    CheckMainThread();
    // Taken before the move, which leaves `child` null.
    TLine& added = *child;
    added.FParent = this;
    added.FIndex = static_cast<int>(FChildren.size());
    FChildren.push_back(std::move(child));
    // Group climbs the parents, so a child at any depth is announced by the group of its top line.
    // Under a parent that is in no group yet, nothing is sent.
    if (IMessageGroup* group = Group())
        group->ChildAdded.Send(added);
    return added;
}

std::string TCompilerMsgLine::GetLineText() const {
    std::string text;
    const std::string_view kind = KindText(FKind);
    // Prefix "Ormic" with an error gives "[Ormic Error] ", the error alone "[Error] ", the prefix
    // alone "[Ormic] ", and neither no brackets. A child line has none either.
    if (!Parent() && !(kind.empty() && FPrefixStr.empty()))
        text = Concat({"[", FPrefixStr, kind.empty() || FPrefixStr.empty() ? "" : " ", kind, "] "});
    if (!GetFileName().empty())
        text += Format("%s(%d): ", ExtractFileName(GetFileName()), GetLine());
    return text + Message();
}

bool IsErrorLine(const TLine& line) {
    const auto* message = dynamic_cast<const TCompilerMsgLine*>(&line);
    return message && !line.Parent() && (message->Kind() == TMsgKind::Error || message->Kind() == TMsgKind::Fatal);
}

int TLineBuffer::GetGroupIndex() {
    const auto& groups = LineBufferList().Items();
    const auto found = std::ranges::find(groups, this, &Ref<IMessageGroup>::Get);
    return found == groups.end() ? -1 : static_cast<int>(found - groups.begin());
}

TLine& TLineBuffer::Add(std::unique_ptr<TLine> line) {
    CheckMainThread();
    TLine& added = *line;
    // The count before the line goes in, so the first gets 0.
    added.FIndex = GetCount();
    added.FGroup = this;
    FLineList.push_back(std::move(line));
    LineAdded.Send(added);
    return added;
}

int TLineBuffer::GetErrorCount() {
    return static_cast<int>(std::ranges::count_if(FLineList, [](const auto& line) { return IsErrorLine(*line); }));
}

TLines TLineBuffer::Remove(const TLineFilter& matches) {
    TLines removed;
    // The list is rebuilt from empty, so kept lines close the gaps: of 0, 1 and 2 with 1 removed,
    // the last becomes 1. The filter still sees each line with its old index.
    for (auto& line : std::exchange(FLineList, {})) {
        if (matches(*line)) {
            line->FGroup = nullptr;
            removed.push_back(std::move(line));
        } else {
            line->FIndex = GetCount();
            FLineList.push_back(std::move(line));
        }
    }
    // Sent while `removed` still holds the lines, so handlers can let go of them before they end.
    if (!removed.empty())
        LinesRemoved.Send();
    return removed;
}

void TLineBuffer::FreeClearedLines(std::optional<TMilliseconds> slice) {
    const auto start = std::chrono::steady_clock::now();
    int freed = 0;
    while (!ClearedLines.empty()) {
        // A line's end may clear another group, which comes after this one.
        TLines& lines = ClearedLines.front();
        while (!lines.empty()) {
            lines.pop_back();
            // The clock is read once in 256 lines, so even a slice of zero frees up to 256. A
            // return here may leave an empty entry in front, which the next call pops.
            if (slice && ++freed % 256 == 0 && std::chrono::steady_clock::now() - start >= *slice)
                return;
        }
        ClearedLines.pop_front();
    }
}

void TLineBuffer::Clear() {
    // An empty group counts as being at its end, so with Auto the view follows the next line. This
    // holds even when there was nothing to clear.
    FAtEnd = true;
    if (FLineList.empty())
        return;
    // A line that someone still holds, as the parent of more lines to come, leaves the group at once.
    for (const auto& line : FLineList)
        line->FGroup = nullptr;
    // The list is already empty when LinesRemoved goes out, and the lines are still alive, as they
    // are freed in a later turn.
    ClearedLines.push_back(std::exchange(FLineList, {}));
    PostFreeingClearedLines();
    LinesRemoved.Send();
}

void TLineBuffer::SetAutoScroll(bool value) {
    FAutoScrollType = value ? TMessageGroupAutoScrollType::Always : TMessageGroupAutoScrollType::Never;
}

bool TLineBuffer::FollowsNewLines() {
    return FAutoScrollType == TMessageGroupAutoScrollType::Auto ? FAtEnd : GetAutoScroll();
}

TLineBufferList::TLineBufferList() {
    // Becomes the front item, which RemoveList refuses to take out, so BuildGroup has one to
    // answer. This must not go through LineBufferList(), whose pointer is still null while this
    // constructor runs.
    AddList("Build")->SetCanClose(false);
}

Ref<IMessageGroup> TLineBufferList::GetGroup(std::string_view name) const {
    const auto found = std::ranges::find_if(FItems, [name](auto& group) { return group->GetGroupName() == name; });
    return found == FItems.end() ? nullptr : *found;
}

Ref<IMessageGroup> TLineBufferList::AddList(std::string_view name) {
    Ref<IMessageGroup> group = GetGroup(name);
    if (!group)
        Append(group = New<TLineBuffer>(name));
    return group;
}

void TLineBufferList::Append(Ref<IMessageGroup> group) {
    FItems.push_back(group);
    OnListAdded.Send(*group);
}

void TLineBufferList::RemoveList(Ref<IMessageGroup> group) {
    // `group` is held by value, so it outlives its erasure from the list. A group that is not in
    // the list sends no event.
    if (group == FItems.front() || std::erase(FItems, group) == 0)
        return;
    OnListRemoved.Send(*group);
    group->Clear();
}

void TLineBufferList::ClearAll() {
    // A copy, since RemoveList changes FItems during the loop. It runs from the last tab to the
    // first.
    for (const auto& group : std::vector(FItems.rbegin(), FItems.rend())) {
        group->Clear();
        if (group->GetCanClose())
            RemoveList(group);
    }
}

void TLineBufferList::CustomizeLocalMenu(QMenu& menu, IMessageGroup& group, TLine* line) {
    group.CustomizeLocalMenu(menu, line);
    OnCustomizeLocalMenu.Send(menu, group, line);
}

TLineBufferList& LineBufferList() {
    if (!TheList)
        TheList = std::make_unique<TLineBufferList>();
    return *TheList;
}

void DoneMsgLines() {
    if (TheList)
        TheList->ClearAll();
    // The groups go before the last lines are freed. A call that is still posted then finds
    // ClearedLines empty and does nothing.
    TheList.reset();
    TLineBuffer::FreeClearedLines();
}

}  // namespace tavrin
