/*
 * Converts places in a view's text between display columns, character positions and offsets, and
 * reads, edits, marks and renumbers its lines. Text edits go through EkEval as commands, while
 * many reads go straight to the view's Editor, often under EkCriticalSection. Changes to line
 * flags and dirty marks spread through ForEachInRing, so that the other views of the ring repaint
 * too. The colour queries let the kernel fill a paint context for one line and then look up the
 * runs it produced.
 */
#include <algorithm>

#include "base/Utf8.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"

namespace tavrin {
namespace {

// Indexes into the editor's colours.
constexpr int MarkedBlockElement = 15, SearchMatchElement = 16, FirstLineElement = 28, RightMarginElement = 37;

// Needs LastLine to be at least 1, since std::clamp requires ordered bounds. With 40 lines, 0
// becomes 1 and 99 becomes 40.
int ClampLine(const TEkView& view, int line) {
    return std::clamp(line, 1, view.Editor->LastLine());
}

void MarkDirtyInRing(TEkView& view, int line, int flags) {
    view.ForEachInRing([&](TEkView& each) { MarkLinesDirty(each, line, line, flags); });
}

// Writes the whole flag word and marks the line for repainting under one lock. Callers work out
// the new word themselves, from flags they read before the lock is taken.
void SetLineFlags(TEkView& view, int line, uint16_t flags) {
    std::lock_guard lock(EkCriticalSection);
    view.Editor->SetLineFlags(line, flags);
    MarkLineDirty(view, line);
}

// A search match hides a marked block, and either hides the syntax colour.
int ElementOf(const TAttrEntry& run) {
    return run.MarkAttr == TMarkAttr::Match   ? SearchMatchElement
           : run.MarkAttr == TMarkAttr::Block ? MarkedBlockElement
                                              : run.SyntaxCode;
}

}  // namespace

int ComparePos(TCharPos a, TCharPos b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

void ConvertPos(const TEkView& view, bool toCharPos, TEdPos& edPos, TCharPos& charPos) {
    edPos = {std::max(edPos.Col, 0), ClampLine(view, edPos.LineNum)};
    charPos = {std::max(charPos.Index, 0), ClampLine(view, charPos.LineNum)};
    if (toCharPos)
        charPos = view.Editor->ToCharPos(edPos);
    else
        edPos = view.Editor->ToEdPos(charPos);
}

// Only the line is clamped here; unlike in ConvertPos, the index goes on as it is.
TEdPos CharPosToEdPos(const TEkView& view, TCharPos pos) {
    return view.Editor->ToEdPos({pos.Index, ClampLine(view, pos.LineNum)});
}

TCharPos EdPosToCharPos(const TEkView& view, TEdPos pos) {
    return view.Editor->ToCharPos({pos.Col, ClampLine(view, pos.LineNum)});
}

int64_t ConvertCharPosToPos(const TEkView& view, TCharPos pos) {
    std::lock_guard lock(EkCriticalSection);
    return view.Editor->Text().OffsetOf(pos);
}

// Takes the lock itself. The mutex is recursive, so a caller that already holds it can call this
// too.
TCharPos ConvertPosToCharPos(const TEkView& view, int64_t offset) {
    std::lock_guard lock(EkCriticalSection);
    return view.Editor->Text().PosOf(offset);
}

void SeekTo(const TEkView& view, TEdFile& file, int64_t offset, TSeekOrigin whence) {
    std::lock_guard lock(EkCriticalSection);
    view.Editor->Seek(file, offset, whence);
}

size_t ReadChars(const TEkView& view, TEdFile& file, char* dest, size_t amount) {
    std::lock_guard lock(EkCriticalSection);
    return view.Editor->Read(file, dest, amount);
}

// Both ends are resolved before the edit, while the offsets still fit the text. The file position
// stays where it was, which is then the start of whatever followed the deleted part.
bool DeleteTo(TEkView& view, const TEdFile& file, int64_t count) {
    TCharRange range{ConvertPosToCharPos(view, file.Pos), ConvertPosToCharPos(view, file.Pos + count)};
    return EkEval(view, {TReplaceRangeArgs{range, ""}}) == TEdResult::Ok;
}

bool InsertAt(TEkView& view, TEdFile& file, std::string_view text, bool keepLineBreaks) {
    // An empty range from pos to pos turns the replacement into an insertion, and the evaluation
    // fills in end.
    TCharPos pos = ConvertPosToCharPos(view, file.Pos), end;
    if (EkEval(view, {TReplaceRangeArgs{{pos, pos}, text, &end, keepLineBreaks}}) != TEdResult::Ok)
        return false;
    // Moves the file position behind the new text, so that repeated calls insert one piece after
    // another. After a refused edit it has not moved.
    SeekTo(view, file, ConvertCharPosToPos(view, end), TSeekOrigin::Start);
    return true;
}

int TotalLinesInBuffer(const TEkView& view) {
    std::lock_guard lock(EkCriticalSection);
    return view.Editor->NLines;
}

int GetLineLength(const TEkView& view, int line) {
    return view.Editor->Text().LineLength(line);
}

int GetLineLength(const TEkView& view) {
    return GetLineLength(view, view.Cursor.LineNum);
}

// The text is copied while the lock is held, so the result stays valid when another thread's turn
// comes or the line changes.
std::string GetLineText(const TEkView& view, int line) {
    std::lock_guard lock(EkCriticalSection);
    return std::string(view.Editor->Text().Line(line));
}

// Returns the whole UTF-8 character at the caret, not one byte. On the line "ab", index 1 gives
// "b", index 2 the line break's text and index 3 or more a blank, as the caret may stand beyond
// the end.
std::string RipCharacter(const TEkView& view) {
    auto [index, line] = queries::Caret(view);
    std::string_view text = view.Editor->Text().Line(line);
    if (index < std::ssize(text))
        return std::string(text.substr(index, DecodeUtf8(text, index).Length));
    return std::string(index == std::ssize(text) ? LineBreakText(GetLineBreakStyle(view, line)) : " ");
}

// Tells whether a byte starts a character of several bytes or lies inside one. For a two-byte
// character at index 0, index 0 is Lead and index 1 is Trail. An index outside the line counts as
// Single.
TByteType EkvByteType(const TEkView& view, int index, int line) {
    std::string_view text = view.Editor->Text().Line(line);
    if (index < 0 || index >= std::ssize(text))
        return TByteType::Single;
    // The ruler finds the start of the character that covers index, so a smaller start means that
    // index points into its middle.
    if (view.Editor->Ruler(line).AtIndex(index).Index < index)
        return TByteType::Trail;
    return DecodeUtf8(text, index).Length > 1 ? TByteType::Lead : TByteType::Single;
}

// Asks HasLine first, so a line number outside the text gives None instead of reaching Info.
TLineBreakStyle GetLineBreakStyle(const TEkView& view, int line) {
    const TTextStore& text = view.Editor->Text();
    return text.HasLine(line) ? text.Info(line).Break : TLineBreakStyle::None;
}

void SetLineBreakStyle(TEkView& view, int line, TLineBreakStyle style) {
    EkEval(view, {TSetLineBreakArgs{line, style}}, ugGroupWithAny);
}

// Other bits are kept: flags 5 with mask 2 become 7, and ClearLineFlag with the same mask brings
// back 5.
void SetLineFlag(TEkView& view, int line, uint16_t mask) {
    SetLineFlags(view, line, view.Editor->LineFlags(line) | mask);
}

void ClearLineFlag(TEkView& view, int line, uint16_t mask) {
    SetLineFlags(view, line, view.Editor->LineFlags(line) & ~mask);
}

void ClearLineModifiedFlags(TEkView& view) {
    EkEval(view, {TEdOp::ClearLineModifiedFlags});
}

void MarkLineDirty(TEkView& view, int line) {
    MarkDirtyInRing(view, line, RepaintAll);
}

// A range whose last line lies before its first marks nothing.
void MarkLineRangeDirty(TEkView& view, int firstLine, int lastLine) {
    if (firstLine <= lastLine)
        view.ForEachInRing([&](TEkView& each) { MarkLinesDirty(each, firstLine, lastLine, RepaintAll); });
}

void MarkGutterDirty(TEkView& view, int line) {
    MarkDirtyInRing(view, line, RepaintGutter);
}

void FreezeLineNumbers(TEkView& view) {
    EkEval(view, {TEdOp::FreezeLineNumbers, TEdOp::PaintAllViews, TEdOp::EndMac});
}

bool LinesAreFrozen(const TEkView& view) {
    return view.Editor->LinesAreFrozen();
}

int RealToFrozen(const TEkView& view, int line) {
    return view.Editor->RealToFrozen(line);
}

// Returns 0 for a frozen number below 1, which is no line at all; other numbers end up between 1
// and the last line.
int CalcRealLine(const TEkView& view, int frozenLine) {
    return frozenLine < 1 ? 0 : ClampLine(view, view.Editor->FrozenToReal(frozenLine));
}

void GotoFrozenLine(TEkView& view, int line) {
    EkEval(view, {TGotoFrozenArgs{line}, TEdOp::EndMac});
}

// Element i belongs to line start + i, the layout PutRealToFrozenBuf expects. A count of zero or
// less gives an empty vector.
std::vector<int> GetRealToFrozenBuf(const TEkView& view, int start, int count) {
    std::vector<int> frozen;
    for (int line = start; line < start + count; ++line)
        frozen.push_back(RealToFrozen(view, line));
    return frozen;
}

void PutRealToFrozenBuf(TEkView& view, int start, std::span<const int> frozen) {
    std::lock_guard lock(EkCriticalSection);
    for (int number : frozen)
        view.Editor->SetFrozenNumber(start++, number);
}

// EkBeginPaint comes first because it prepares the context; the fields changed here must be set
// after it and before the line is fetched.
void GetLineContents(TEkView& view, int line, TPaintContext& context, bool foldContext) {
    EditKernel().EkBeginPaint(view, context, true);
    context.LastCell = EndlessCol;
    context.TabChar = context.SpaceChar = 0;
    EditKernel().EkGetLineContents(view, ClampLine(view, line), context, foldContext);
}

// Lays the line out as for painting and reads the colour off the result, which makes it agree with
// what the painter is given.
TAttributeAtPos GetAttributeAtPos(TEkView& view, TEdPos pos, bool ignoreBlock, bool checkMargin, bool rawLineFlags) {
    TPaintContext context;
    EditKernel().EkBeginPaint(view, context, true);
    context.LastCell = std::clamp(pos.Col, 1, EndlessCol);
    // This can only switch the block off: a context that already hides it stays that way.
    context.ShowMarkedBlock &= !ignoreBlock;
    EditKernel().EkGetLineContents(view, ClampLine(view, pos.LineNum), context, true);

    auto flags = static_cast<uint8_t>(context.LineFlags);
    // Just the low byte of the flags counts, and the lowest set bit picks the element: flags 4
    // give 28 + 2 = 30, flags 6 give 28 + 1 = 29. Without flags the element is 0.
    int lineElement = rawLineFlags || flags == 0 ? flags : FirstLineElement + std::countr_zero(flags);
    int margin = view.Editor->RightMargin;
    // The margin column and the one after it both count as the margin, and this goes before the
    // text's own colour.
    if (checkMargin && (pos.Col == margin || pos.Col == margin + 1))
        return {RightMarginElement, lineElement};
    // Finds the first run that ends at or after the column: with runs ending at 4, 9 and 20,
    // column 5 lies in the second. The runs must be in order and reach LastCell, because the
    // result is dereferenced without a test.
    return {ElementOf(*std::ranges::lower_bound(context.AttrVec, context.LastCell, {}, &TAttrEntry::ToCol)),
            lineElement};
}

void ClampViews(TEkView& view) {
    view.ForEachInRing([last = view.Editor->LastLine()](TEkView& each) {
        each.Cursor.LineNum = std::min(each.Cursor.LineNum, last);
        each.WinTopLine = std::min(each.WinTopLine, last);
    });
}

}  // namespace tavrin
