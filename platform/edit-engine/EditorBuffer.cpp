#include "edit-engine/EditorBuffer.h"

#include <algorithm>
#include <numeric>
#include <ranges>
#include <span>
#include <unordered_map>

#include "base/Text.h"
#include "base/TextDiff.h"
#include "base/Utf8.h"
#include "edit-engine/Tokenizer.h"

namespace qvreditu {
namespace {

constexpr uint16_t EngineLineFlags = LineFlagSaved | LineFlagUnsaved;

enum : uint8_t { FoldStarts = 1, FoldFolded = 2, FoldEnds = 4, FoldHolds = 8, FoldGoesOn = 16 };

TEkView::TMemory::TFoldPicture FoldPicture(const TEkView& view) {
    const TEditorBuffer& buffer = *view.Editor;
    const TFoldTree& folds = buffer.Folds;
    TEkView::TMemory::TFoldPicture picture{buffer.Revision(), view.WinTopLine};
    const int rows = std::max(view.WinLength, 0) + 2;
    const int topRank = folds.RankOf(view.WinTopLine);
    bool any = false;
    for (int row = 0; row < rows; ++row) {
        const int line = folds.LineOfRank(topRank + row);
        uint8_t marks = 0;
        if (line <= buffer.LastLine()) {
            if (!folds.StartingAt(line).empty())
                marks |= FoldStarts | (folds.FoldedAt(line) ? FoldFolded : 0);
            else if (folds.AnyEndsAt(line))
                marks |= FoldEnds | (folds.AnyHolds(line + 1) && folds.StartingAt(line + 1).empty() ? FoldGoesOn : 0);
            else if (folds.AnyHolds(line))
                marks |= FoldHolds;
        }
        any = any || marks != 0 || line != view.WinTopLine + row;
        picture.Lines.push_back(line);
        picture.Marks.push_back(marks);
    }
    // Without blocks no row can show a mark, whatever scrolling or edits do after.
    if (!any && folds.Blocks().empty())
        return {};
    return picture;
}

int CountLines(const TTextStore& text) {
    return text.Size() ? text.LineCount() : 0;
}

/// The commonest line end near the top.
std::optional<TLineBreakStyle> UsualLineBreak(const TTextStore& text) {
    constexpr int linesToCount = 200;
    std::map<TLineBreakStyle, int> counts;
    for (int line = 1; line < std::min(text.LineCount(), linesToCount); ++line)
        ++counts[text.Break(line)];
    if (counts.empty())
        return {};
    return std::ranges::max_element(counts, {}, [](const auto& count) { return count.second; })->first;
}

/// A CR that comes to stand before an LF makes one line end with it. The edit then takes in both, so that its edges
/// are positions both before and after it. Answers the wider edit's text.
std::optional<std::string> WidenOverLineBreaks(const TTextStore& store, TCharRange& range, std::string_view text) {
    auto [start, after] = range;
    bool crBefore = start.Index == 0 && start.LineNum > 1 && store.Break(start.LineNum - 1) == TLineBreakStyle::CR;
    bool lfAfter = store.Break(after.LineNum) == TLineBreakStyle::LF && after == store.LineEnd(after.LineNum);
    bool joinsLeft = crBefore && (text.empty() ? lfAfter : text.front() == '\n');
    bool joinsRight = lfAfter && (text.empty() ? crBefore : text.back() == '\r');
    if (!joinsLeft && !joinsRight)
        return {};
    range = {joinsLeft ? store.LineEnd(start.LineNum - 1) : start, joinsRight ? TCharPos{0, after.LineNum + 1} : after};
    return Concat({joinsLeft ? "\r" : "", text, joinsRight ? "\n" : ""});
}

/// Moves a view's caret and top with the text, and marks what it must repaint.
void FollowInView(TEkView& view, TCharPos caret, const TTextChange& change, bool recolorsBelow) {
    if (view.Cursor.LineNum > change.OldEnd.LineNum)
        view.Cursor.LineNum += change.LineDelta();
    else if (caret >= change.Start)
        view.Cursor = view.Editor->ToEdPos(change.Map(caret));
    view.Match.reset();
    view.Memory.Anchor.reset();
    view.Memory.GoalCell = 0;
    view.Memory.TypedLine = change.MapLine(view.Memory.TypedLine);

    if (change.LineDelta() != 0) {
        view.ScrollRangeChanged = true;
        if (change.Start.LineNum < view.WinTopLine) {
            view.WinTopLine = change.Map({0, view.WinTopLine}).LineNum;
            view.MarkAllDirty();
        }
    }
    bool allBelow = recolorsBelow || change.LineDelta() != 0;
    MarkLinesDirty(view, change.Start.LineNum, allBelow ? std::numeric_limits<int>::max() : change.NewEnd.LineNum);
    // The rows that the edit marked are painted with the fold marks that they have now, and so are those whose marks
    // the edit changed: the picture of the marks is that of the screen again, for the next change of the folds.
    if (TEkView::TMemory::TFoldPicture& picture = view.Memory.Folds; !picture.Lines.empty()) {
        if (picture.TextRevision + 1 == view.Editor->Revision())
            picture.TextRevision = view.Editor->Revision();
        MarkChangedFolds(view);
    }
}

/// Gives each line of the new text the frozen number of the old line that it carries on, as the shortest edit script
/// from the old lines to the new pairs them; a line that only the new text has is one made since the freeze. Answers
/// the line of the new text, from 1, where each old line now stands: the one that carries it on, or for an old line
/// that the new text drops, the first one after the carried line before it.
std::vector<int> CarryFrozenNumbers(const TTextStore& old, TTextStore& text) {
    const std::vector<std::string_view> before = old.Lines(), after = text.Lines();
    const std::vector<int> frozen = old.FrozenNumbers();
    const size_t oldCount = before.size(), newCount = after.size();
    // A file changed elsewhere is mostly as it was: only the lines between the ends that both share are compared.
    size_t head = 0, tail = 0;
    while (head < oldCount && head < newCount && before[head] == after[head])
        ++head;
    while (tail < oldCount - head && tail < newCount - head &&
           before[oldCount - 1 - tail] == after[newCount - 1 - tail])
        ++tail;

    // The old line that each new one carries on, from 0, or -1.
    std::vector<int> carried(newCount, -1);
    for (size_t line = 0; line < head; ++line)
        carried[line] = static_cast<int>(line);
    for (size_t line = 1; line <= tail; ++line)
        carried[newCount - line] = static_cast<int>(oldCount - line);
    std::unordered_map<std::string_view, int> numbers;
    const auto numbered = [&](const std::vector<std::string_view>& lines) {
        std::vector<int> middle;
        middle.reserve(lines.size() - head - tail);
        for (size_t line = head; line < lines.size() - tail; ++line)
            middle.push_back(numbers.try_emplace(lines[line], static_cast<int>(numbers.size())).first->second);
        return middle;
    };
    const std::vector<int> oldMiddle = numbered(before);
    for (const TDiffStep& step : DiffSequences(oldMiddle, numbered(after)))
        if (step.Edit == TDiffEdit::Same)
            carried[head + step.New] = static_cast<int>(head) + step.Old;

    std::vector<int> carriedNumbers(newCount);
    int previous = 0;
    for (size_t line = 0; line < newCount; ++line)
        previous = carriedNumbers[line] = carried[line] >= 0 ? frozen[carried[line]] : -std::abs(previous);
    text.SetFrozenNumbers(carriedNumbers);

    std::vector<int> standsAt(oldCount, 0);
    for (size_t line = 0; line < newCount; ++line)
        if (carried[line] >= 0)
            standsAt[carried[line]] = static_cast<int>(line) + 1;
    const int lastLine = std::max(static_cast<int>(newCount), 1);
    for (int line = 0, carriedBefore = 0; line < static_cast<int>(oldCount); ++line) {
        if (standsAt[line])
            carriedBefore = standsAt[line];
        else
            standsAt[line] = std::min(carriedBefore + 1, lastLine);
    }
    return standsAt;
}

/// Moves the positions that stand for lines to the lines that carry theirs on.
void FollowLines(TTrackTables& tables, std::span<const int> standsAt) {
    tables.ForEachFollowingLines([&](TCharPos& pos) {
        if (pos.LineNum >= 1 && pos.LineNum <= std::ssize(standsAt))
            pos.LineNum = standsAt[pos.LineNum - 1];
    });
}

}  // namespace

void TEditorBuffer::Seek(TEdFile& file, int64_t offset, TSeekOrigin origin) const {
    int64_t base = origin == TSeekOrigin::Start ? 0 : origin == TSeekOrigin::Current ? file.Pos : FText.Size();
    file.Pos = std::clamp<int64_t>(base + offset, 0, FText.Size());
    file.CharPos = FText.PosOf(file.Pos);
    std::string_view rest = FText.Line(file.CharPos.LineNum).substr(file.CharPos.Index);
    file.MidChar = rest.empty() ? FText.OffsetOf(file.CharPos) != file.Pos : IsUtf8Continuation(rest.front());
}

size_t TEditorBuffer::Read(TEdFile& file, char* dest, size_t amount) const {
    size_t count = 0;
    int64_t end = file.Pos + static_cast<int64_t>(std::min<size_t>(amount, FText.Size()));
    FText.Write(file.Pos, end, [&](std::string_view bytes) { count += bytes.copy(dest + count, bytes.size()); });
    Seek(file, static_cast<int64_t>(count), TSeekOrigin::Current);
    return count;
}

void TEditorBuffer::SetLineFlags(int line, uint16_t flags) {
    if (FText.HasLine(line))
        FText.SetMarks(line, FText.Info(line).Frozen, flags);
}

void TEditorBuffer::MarkLinesSaved() {
    ++FSaveCount;
    FText.ChangeFlags([](uint16_t flags) -> uint16_t {
        return flags & LineFlagUnsaved ? (flags & ~LineFlagUnsaved) | LineFlagSaved : flags;
    });
}

void TEditorBuffer::FreezeLines() {
    ++FFreezeCount;
    FFrozen = true;
    FFrozenRevision = FRevision;
    FText.FreezeNumbers();
}

int TEditorBuffer::RealToFrozen(int line) const {
    if (!FFrozen)
        return line;
    return FText.HasLine(line) ? std::max(FText.Info(line).Frozen, 0) : 0;
}

int TEditorBuffer::FrozenToReal(int frozen) const {
    if (!FFrozen)
        return frozen;
    auto lines = std::views::iota(1, LastLine());
    auto found =
        std::ranges::lower_bound(lines, frozen, {}, [&](int line) { return std::abs(FText.Info(line).Frozen); });
    return static_cast<int>(found - lines.begin()) + 1;
}

void TEditorBuffer::SetFrozenNumber(int line, int frozen) {
    if (!FFrozen)
        FreezeLines();
    if (FText.HasLine(line))
        FText.SetMarks(line,
                       frozen > 0 ? frozen
                       : line > 1 ? -std::abs(FText.Info(line - 1).Frozen)
                                  : 0,
                       FText.Info(line).Flags);
}

void TEditorBuffer::SetSyntaxLang(TEkView& view, uint8_t language) {
    FSyntaxLang = language;
    FClasses.SetTokenizer(FTokenizers.Find(language));
    view.ForEachInRing([](TEkView& each) { each.MarkAllDirty(); });
}

void TEditorBuffer::SetTabRack(TEkView& view, TTabRack rack) {
    std::erase_if(rack.Stops, [](int stop) { return stop < 1; });
    std::ranges::sort(rack.Stops);
    if (rack == FTabRack)
        return;
    view.ForEachInRing([&](TEkView& each) {
        int index = ToCharPos(each.Cursor).Index;
        each.Cursor.Col = TLineRuler(FText.Line(each.Cursor.LineNum), rack).AtIndex(index).Col;
        each.MarkAllDirty();
    });
    FTabRack = std::move(rack);
    FRulerMarks.Clear();
}

void TEditorBuffer::Load(TEkView& view, TTextStore text) {
    GoOnReversing(view, std::nullopt);
    // The text read anew is one edit of the whole: the lines that it keeps still map to those of the last freeze, as
    // a program built then and still running needs.
    // Breakpoints and the execution point go with their lines likewise.
    std::vector<int> standsAt;
    if (FFrozen)
        standsAt = CarryFrozenNumbers(FText, text);
    FText = std::move(text);
    FollowLines(TrackTables, standsAt);
    NLines = CountLines(FText);
    LineBreak = UsualLineBreak(FText).value_or(LineBreak);
    ++FRevision;
    FClasses.Invalidate();
    FRulerMarks.Clear();
    Folds.Clear();
    History.Clear();
    History.ForgetSaved();
    EdModes.Set(TEdMode::BlockHidden);
    view.ForEachInRing([&](TEkView& each) {
        each.Cursor.LineNum = std::clamp(each.Cursor.LineNum, 1, LastLine());
        each.WinTopLine = std::clamp(each.WinTopLine, 1, LastLine());
        each.Match.reset();
        each.Memory = {};
        each.ScrollRangeChanged = true;
        each.MarkAllDirty();
    });
    TrackTables.Notify();
    if (OnLoad)
        OnLoad();
}

std::string TEditorBuffer::WithOwnLineBreaks(std::string_view text) const {
    return AdjustLineBreaks(text, LineBreakText(LineBreak));
}

TBlockState TEditorBuffer::BlockState() const {
    return {{Markers.Get(BlockStartMarker), Markers.Get(BlockEndMarker)}, BlockType, Has(TEdMode::BlockHidden)};
}

void TEditorBuffer::SetBlockState(const TBlockState& block) {
    Markers.Set(BlockStartMarker, block.Range.Start);
    Markers.Set(BlockEndMarker, block.Range.After);
    BlockStartIntoTab = BlockEndIntoTab = 0;
    BlockType = block.Type;
    EdModes.Set(TEdMode::BlockHidden, block.Hidden);
}

/// Takes over what the client has said about the text by setting or clearing the Modified flag.
void TEditorBuffer::NoteSavedState() {
    if (!ModifyFlags.Has(TModifyFlag::Modified))
        History.MarkSaved();
    else if (History.AtSaved())
        History.ForgetSaved();
}

TCharPos TEditorBuffer::Replace(TEkView& view, TCharRange range, std::string_view text, TEditKind kind) {
    // An edit comes after the whole of an undo under way, in the text and in the history.
    GoOnReversing(view, std::nullopt);
    range.Start = FText.Clamp(range.Start);
    range.After = std::max(FText.Clamp(range.After), range.Start);
    if (range.Start == range.After && text.empty())
        return range.Start;
    std::optional<std::string> widened = WidenOverLineBreaks(FText, range, text);

    NoteSavedState();
    TEdPos cursor = view.Cursor;
    TBlockState block = BlockState();
    TUndoEdit reversal{.Kind = kind};
    TTextChange change = Apply(view, range, widened ? *widened : text, reversal);
    History.Record(std::move(reversal), cursor, block);
    if (Has(TEdMode::Quiet))
        History.Clear();
    ModifyFlags |= {TModifyFlag::Modified, TModifyFlag::Changed};
    if (OnChange)
        OnChange(change);
    return change.NewEnd;
}

/// Changes the text and all that follows it, and fills in how to reverse that.
TTextChange TEditorBuffer::Apply(TEkView& view, TCharRange range, std::string_view text, TUndoEdit& reversal) {
    auto [start, after] = range;
    reversal.Offset = FText.OffsetOf(start);
    reversal.Length = std::ssize(text);
    reversal.Text = FText.Bytes(reversal.Offset, FText.OffsetOf(after));
    reversal.SaveCount = FSaveCount;
    reversal.FreezeCount = FFreezeCount;
    for (int line = start.LineNum; line <= after.LineNum; ++line)
        reversal.Lines.push_back(FText.Info(line));

    // A caret's column means another index once the text has changed.
    view.ForEachInRing([&](TEkView& each) {
        bool touched = each.Cursor.LineNum >= start.LineNum && each.Cursor.LineNum <= after.LineNum;
        each.Memory.CaretBeforeEdit = touched ? ToCharPos(each.Cursor) : TCharPos{};
    });

    bool keepsLastLine = start.Index == 0 && (after.Index == 0 || after.Index < FText.LineLength(after.LineNum));
    TTextChange change{start, after, FText.Replace(range, text), keepsLastLine};
    FRulerMarks.Follow(change);
    NLines = CountLines(FText);
    ++FRevision;
    AssignLineInfo(change, reversal.Lines);

    Markers.Follow(change);
    Markers.Set(PrevPosMarker, change.NewEnd);
    TrackTables.Follow(change);
    Folds.Follow(change);
    bool recolorsBelow = FClasses.Follow(change);
    view.ForEachInRing([&](TEkView& each) { FollowInView(each, each.Memory.CaretBeforeEdit, change, recolorsBelow); });
    return change;
}

/// One of the new lines carries on an old one; the others are made since the freeze. All count as changed, except
/// a line that only had whole lines put in or taken out before it.
void TEditorBuffer::AssignLineInfo(const TTextChange& change, const std::vector<TLineInfo>& oldLines) {
    int first = change.Start.LineNum, last = change.NewEnd.LineNum;
    const TLineInfo& kept = change.KeepsLastLine ? oldLines.back() : oldLines.front();
    int keptLine = change.KeepsLastLine ? last : first;
    int frozenBefore = !change.KeepsLastLine       ? kept.Frozen
                       : first < last && first > 1 ? FText.Info(first - 1).Frozen
                                                   : 0;
    bool untouched = change.KeepsLastLine && change.OldEnd.Index == 0 && change.NewEnd.Index == 0;

    for (int line = first; line <= last; ++line) {
        uint16_t flags = line == keptLine ? kept.Flags : 0;
        if (line != keptLine || !untouched)
            flags = (flags & ~EngineLineFlags) | LineFlagUnsaved;
        FText.SetMarks(line, line == keptLine ? kept.Frozen : -std::abs(frozenBefore), flags);
    }
    FText.SetClass(first, oldLines.front().Class);
}

void TEditorBuffer::RestoreLineInfo(int firstLine, const TUndoEdit& edit) {
    for (int line = firstLine; const TLineInfo& old : edit.Lines) {
        TLineInfo info = FText.Info(line);
        if (edit.SaveCount == FSaveCount)
            info.Flags = (info.Flags & ~EngineLineFlags) | (old.Flags & EngineLineFlags);
        if (edit.FreezeCount == FFreezeCount)
            info.Frozen = old.Frozen;
        FText.SetMarks(line++, info.Frozen, info.Flags);
    }
}

/// An undo or redo under way: the step, taken from the history, whose first edits are back.
struct TEditorBuffer::TReversal {
    TEkExecuteOp Op;
    TUndoStep Step;
    TBlockState Block;
    /// A writer works through a view whose caret is nowhere near.
    bool ByWriter;
    size_t Index = 0;
    /// Client records told short of the step's end, in the order that the text reaches theirs.
    std::vector<std::pair<size_t, const TClientUndo*>> Within;
    size_t NextWithin = 0;
    TTextChange Change;
    /// Where the caret stood before the part under way.
    TEdPos Shown;
    /// Not empty for new edits made in parts, which widen over line breaks as Replace does.
    std::string Caption;

    /// How many of the step's edits a client's text has; one told after the text has them all.
    size_t MadeFor(const TClientUndo& client) const {
        const auto& at = client.AtEdits;
        return !at ? Step.Edits.size() : Op == EKExecuteOpRedo ? at->After : at->Before;
    }
};

TEditorBuffer::TEditorBuffer(const TTokenizers& tokenizers) : FTokenizers(tokenizers), FClasses(FText) {}

TEditorBuffer::~TEditorBuffer() = default;

/// Takes the step from the history and readies it to be applied.
std::unique_ptr<TEditorBuffer::TReversal> TEditorBuffer::BeginReversal(TEkExecuteOp op) {
    NoteSavedState();
    std::optional<TUndoStep> step = op == EKExecuteOpRedo ? History.TakeRedo() : History.TakeUndo();
    if (!step)
        return nullptr;
    auto reversal = std::make_unique<TReversal>(TReversal{.Op = op, .Step = std::move(*step)});
    TUndoStep& taken = reversal->Step;
    reversal->Block = std::exchange(taken.Block, BlockState());
    reversal->ByWriter = taken.Edits.front().Kind == TEditKind::Writer;
    // Undo takes back edits and client records from the last to the first, redo replays them in order.
    std::ranges::reverse(taken.Edits);
    std::ranges::reverse(taken.Clients);
    // Part way, the text is neither the one before the step nor the one after it.
    ModifyFlags |= {TModifyFlag::Modified, TModifyFlag::Changed};
    const size_t count = taken.Edits.size();
    for (const auto& client : taken.Clients)
        if (const size_t made = reversal->MadeFor(*client); made > 0 && made < count)
            reversal->Within.emplace_back(made, client.get());
    std::ranges::stable_sort(reversal->Within, [&](const auto& a, const auto& b) {
        return op == EKExecuteOpRedo ? a.first < b.first : a.first > b.first;
    });
    return reversal;
}

/// Applies the step's edits that are left, each turned into its own opposite, until that time; answers whether all
/// are back.
bool TEditorBuffer::ReverseEdits(TEkView& view, TReversal& reversal,
                                 std::optional<std::chrono::steady_clock::time_point> until) {
    const size_t count = reversal.Step.Edits.size();
    const TEkExecuteOp op = reversal.Op;
    // The caret goes to the step's place once its edits are back. While they are applied it waits at the text's
    // start, where following each edit costs nothing: at the end of a long line each one measured the line from the
    // edit on. Between the parts it stands where it stood, so that the page stays put.
    reversal.Shown = view.Cursor;
    view.Cursor = {1, 1};
    while (reversal.Index < count) {
        const size_t index = reversal.Index++;
        TUndoEdit& edit = reversal.Step.Edits[index];
        TUndoEdit opposite{.Kind = edit.Kind};
        TCharRange range{FText.PosOf(edit.Offset), FText.PosOf(edit.Offset + edit.Length)};
        const std::optional<std::string> widened =
            reversal.Caption.empty() ? std::nullopt : WidenOverLineBreaks(FText, range, edit.Text);
        reversal.Change = Apply(view, range, widened ? *widened : edit.Text, opposite);
        RestoreLineInfo(reversal.Change.Start.LineNum, edit);
        edit = std::move(opposite);
        if (OnChange)
            OnChange(reversal.Change);
        for (const size_t made = op == EKExecuteOpRedo ? index + 1 : count - index - 1;
             reversal.NextWithin < reversal.Within.size() && reversal.Within[reversal.NextWithin].first == made;
             ++reversal.NextWithin)
            reversal.Within[reversal.NextWithin].second->Execute(op);
        if (until && reversal.Index < count && std::chrono::steady_clock::now() >= *until) {
            view.Cursor = {reversal.Shown.Col, std::min(reversal.Shown.LineNum, LastLine())};
            return false;
        }
    }
    return true;
}

/// Puts the caret where the step leaves it, tells the clients told at its end, and hands the step to the history.
void TEditorBuffer::EndReversal(TEkView& view, TReversal& reversal) {
    TUndoStep& step = reversal.Step;
    const TEkExecuteOp op = reversal.Op;
    if (op == EKExecuteOpRedo)
        view.Cursor = step.CursorAfter && !reversal.ByWriter ? *step.CursorAfter : ToEdPos(reversal.Change.NewEnd);
    else
        view.Cursor = reversal.ByWriter ? ToEdPos(reversal.Change.Start) : step.Cursor;
    SetBlockState(reversal.Block);
    view.ForEachInRing([](TEkView& each) { each.Memory.TypedLine = 0; });
    const size_t count = step.Edits.size();
    for (const auto& client : step.Clients)
        if (const size_t made = reversal.MadeFor(*client); made == 0 || made >= count)
            client->Execute(op);
    if (op == EKExecuteOpRedo)
        History.PutRedone(std::move(step));
    else
        History.PutUndone(std::move(step));
    Folds.Reveal(ToCharPos(view.Cursor));
    ModifyFlags.Set(TModifyFlag::Modified, !History.AtSaved());
    ModifyFlags.Set(TModifyFlag::Changed);
}

bool TEditorBuffer::Undo(TEkView& view) {
    GoOnReversing(view, std::nullopt);
    const std::unique_ptr<TReversal> reversal = BeginReversal(EKExecuteOpUndo);
    if (!reversal)
        return false;
    ReverseEdits(view, *reversal, std::nullopt);
    EndReversal(view, *reversal);
    return true;
}

bool TEditorBuffer::Redo(TEkView& view) {
    GoOnReversing(view, std::nullopt);
    const std::unique_ptr<TReversal> reversal = BeginReversal(EKExecuteOpRedo);
    if (!reversal)
        return false;
    ReverseEdits(view, *reversal, std::nullopt);
    EndReversal(view, *reversal);
    return true;
}

bool TEditorBuffer::UndoOrRedoUntil(TEkView& view, TEkExecuteOp op, std::chrono::steady_clock::time_point until) {
    GoOnReversing(view, std::nullopt);
    FReversal = BeginReversal(op);
    if (!FReversal)
        return false;
    GoOnReversing(view, FReversal->Step.Edits.size() < ReversalEditsAtOnce
                            ? std::nullopt
                            : std::optional<std::chrono::steady_clock::time_point>(until));
    return true;
}

bool TEditorBuffer::EditInPartsUntil(TEkView& view, std::vector<TUndoEdit> edits, std::string caption,
                                     std::chrono::steady_clock::time_point until) {
    GoOnReversing(view, std::nullopt);
    if (edits.empty())
        return false;
    NoteSavedState();
    const size_t count = edits.size();
    FReversal = std::make_unique<TReversal>(
        TReversal{.Op = EKExecuteOpRedo, .Step = History.NewStep(view.Cursor, BlockState()), .Block = BlockState()});
    FReversal->Step.Edits = std::move(edits);
    FReversal->ByWriter = true;
    FReversal->Caption = caption.empty() ? "Editing" : std::move(caption);
    ModifyFlags |= {TModifyFlag::Modified, TModifyFlag::Changed};
    GoOnReversing(
        view, count < ReversalEditsAtOnce ? std::nullopt : std::optional<std::chrono::steady_clock::time_point>(until));
    return true;
}

bool TEditorBuffer::GoOnReversing(TEkView& view, std::optional<std::chrono::steady_clock::time_point> until) {
    if (!FReversal)
        return true;
    if (!ReverseEdits(view, *FReversal, until))
        return false;
    const std::unique_ptr<TReversal> ended = std::move(FReversal);
    EndReversal(view, *ended);
    return true;
}

std::optional<TEditorBuffer::TReversalProgress> TEditorBuffer::ReversalProgress() const {
    if (!FReversal)
        return std::nullopt;
    return TReversalProgress{FReversal->Op, FReversal->Index, FReversal->Step.Edits.size(), FReversal->Caption};
}

void MarkLinesDirty(TEkView& view, int firstLine, int lastLine, int flags) {
    if (!view.Editor || lastLine < 1)
        return;
    const TFoldTree& folds = view.Editor->Folds;
    int top = folds.RankOf(view.LVecFirst);
    view.MarkRowsDirty(folds.RankOf(firstLine) - top, folds.RankOf(lastLine) - top, flags);
}

void MarkChangedFolds(TEkView& view) {
    TEkView::TMemory::TFoldPicture now = FoldPicture(view);
    TEkView::TMemory::TFoldPicture before = std::exchange(view.Memory.Folds, now);
    const bool bare = before.Lines.empty();
    if (bare) {
        // Nothing showed a mark: the rows show the lines from the top one, whatever they were.
        before.Lines.resize(now.Lines.size());
        std::iota(before.Lines.begin(), before.Lines.end(), view.WinTopLine);
        before.Marks.assign(now.Lines.size(), 0);
        if (now.Lines.empty())
            return;
    } else if (before.TextRevision != view.Editor->Revision() || before.TopLine != view.WinTopLine) {
        // Each edit takes the picture anew: another text here has been changed without one.
        return view.MarkAllDirty();
    }
    if (now.Lines.empty()) {
        now.Lines.resize(before.Lines.size());
        std::iota(now.Lines.begin(), now.Lines.end(), view.WinTopLine);
        now.Marks.assign(before.Lines.size(), 0);
    }
    if (before.Lines != now.Lines)
        return view.MarkAllDirty();
    for (size_t row = 0; row < now.Marks.size(); ++row) {
        if (before.Marks[row] == now.Marks[row])
            continue;
        const bool textToo = ((before.Marks[row] ^ now.Marks[row]) & FoldFolded) != 0;
        view.MarkRowsDirty(static_cast<int>(row), static_cast<int>(row), textToo ? RepaintAll : RepaintGutter);
    }
}

}  // namespace qvreditu
