/*
 * Searches a buffer line by line and replaces what it finds, with the state between calls kept in
 * a TSearchState that the caller owns. Start fills that state and makes the first search; Again
 * goes on from the caret. Both end in Conclude, which moves the caret to the match and notes it
 * together with the buffer's revision. Replace edits the noted match and marks it as replaced,
 * which tells Again how to go on; with ReplacedAll it alternates with Again until nothing is
 * found, a step fails or time is up.
 */
#include "edit-engine/search/Searching.h"

#include <chrono>

#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Queries.h"
#include "edit-engine/commands/Editing.h"
#include "edit-engine/commands/Motion.h"
#include "edit-engine/search/SearchPattern.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu::searching {
namespace {

using enum TEdResult;

// PatternFor grants this afresh at each call, also to a pattern that it kept; Again goes on with
// the pattern as it is.
constexpr std::chrono::seconds LongestDelay(2);

// Lines count from 1 and indexes from 0. Without sfWholeFile the result can be empty, so a caller
// has to test it first.
std::optional<TMarkedBlock> Scope(const TEditorBuffer& buffer, TEdSearchFlags flags) {
    if (flags.Has(sfWholeFile))
        return TMarkedBlock{{{0, 1}, buffer.Text().End()}};
    return queries::StoredBlock(buffer);
}

/// The first match in the search's direction that lies in the scope and beyond the origin.
std::optional<TCharRange> Find(const TEditorBuffer& buffer, const TSearchState& state, const TMarkedBlock& scope,
                               TCharPos origin) {
    bool forward = state.Flags.Has(sfGoForward);
    int first = scope.Range.Start.LineNum, last = scope.Range.After.LineNum;
    int line = forward ? std::max(origin.LineNum, first) : std::min(origin.LineNum, last);
    for (; line >= first && line <= last && state.Pattern->Error() == SearchOk; line += forward ? 1 : -1) {
        std::string_view text = buffer.Text().Line(line);
        int from = 0, to = static_cast<int>(text.size());
        // A column block cuts a part out of each of its lines; another block cuts only its first
        // and last, and the lines between count whole.
        if (scope.IsColumn() || line == first || line == last) {
            TCharRange part = queries::PartOnLine(buffer, scope, line);
            from = part.Start.Index;
            to = part.After.Index;
        }
        if (line == origin.LineNum && forward)
            from = std::max(from, origin.Index);
        else if (line == origin.LineNum)
            to = std::min(to, origin.Index);
        // An origin past the end leaves nothing of the line: going forward from index 30 on a line
        // of 12, from is 30 and to is 12. Equal bounds are still searched, since an empty match
        // fits there.
        if (from > to)
            continue;
        if (auto match = forward ? state.Pattern->Find(text, from, to) : state.Pattern->FindLast(text, from, to))
            return TCharRange{{static_cast<int>(match->Start), line}, {static_cast<int>(match->End), line}};
    }
    return {};
}

// The result may lie outside the line, and Find relies on that: on an empty line, forward gives 1
// and backward -1, so that Find skips the line and goes on to its neighbour.
TCharPos OneFurther(const TEditorBuffer& buffer, TCharPos pos, bool forward) {
    std::string_view text = buffer.Text().Line(pos.LineNum);
    return {forward ? NextGlyph(text, pos.Index) : PreviousGlyph(text, pos.Index), pos.LineNum};
}

/// Moves the caret without losing the block that is being searched.
void MoveCaret(TEkView& view, const TSearchState& state, TCharPos pos) {
    TEditorBuffer& buffer = *view.Editor;
    // Start refuses a hidden block, so a flag changed by the move would get in the way of the next
    // search in that block.
    bool wasHidden = buffer.Has(TEdMode::BlockHidden);
    // Tidying a line now would change the text under the match.
    view.Memory.TypedLine = 0;
    motion::MoveTo(view, pos);
    if (!state.Flags.Has(sfWholeFile))
        buffer.EdModes.Set(TEdMode::BlockHidden, wasHidden);
}

// The caller gets the general SearchError; the precise reason stays in the state.
TEdResult Fail(TSearchState& state, TSearchResult error) {
    state.Error = error;
    return SearchError;
}

TEdResult Conclude(TEkView& view, TSearchState& state, std::optional<TCharRange> match, bool* found) {
    // A pattern that gave up yields no match either, so its error is looked at first. Otherwise it
    // would pass for "not found", which is Ok with found left false.
    if (state.Pattern->Error() != SearchOk)
        return Fail(state, state.Pattern->Error());
    if (!match)
        return Ok;
    TEditorBuffer& buffer = *view.Editor;
    if (!buffer.Has(TEdMode::Quiet)) {
        // Refolding comes first: after the calls of Reveal it would close the blocks just opened
        // for this match.
        buffer.Folds.RefoldEphemerals();
        buffer.Folds.Reveal(match->Start, true);
        buffer.Folds.Reveal(match->After, true);
    }
    MoveCaret(view, state, match->Start);
    view.Match = state.Last = match;
    // This lets the match be replaced, once, and only while the buffer keeps the revision noted
    // next.
    state.Replaced = false;
    state.Revision = buffer.Revision();
    *found = true;
    return Ok;
}

}  // namespace

// Direction and scope are masked out, so turning a search round keeps the compiled pattern. One
// with an error is built anew, which gives a pattern that was given up as too costly another try.
// The state shares ownership, so its pattern lives on when the view takes another.
std::shared_ptr<TSearchPattern> PatternFor(TEkView& view, std::string_view text, TEdSearchFlags flags) {
    flags = flags & TEdSearchFlags{sfCase, sfWord, sfRegExp};
    std::shared_ptr<TSearchPattern>& kept = view.Memory.Pattern;
    if (!kept || kept->Text() != text || kept->Flags() != flags || kept->Error() != SearchOk)
        kept = std::make_shared<TSearchPattern>(text, flags);
    kept->LimitDelay(LongestDelay);
    return kept;
}

TEdResult Start(TEkView& view, const TSearchArgs& args) {
    const TEditorBuffer& buffer = *view.Editor;
    // The whole state is overwritten, so no match of an earlier search is left over.
    TSearchState& state = *args.State = {PatternFor(view, args.Str, args.Flags), args.Flags};
    *args.Result = false;
    if (state.Pattern->Error() != SearchOk)
        return Fail(state, state.Pattern->Error());

    std::optional<TMarkedBlock> scope = Scope(buffer, args.Flags);
    if (!args.Flags.Has(sfWholeFile)) {
        if (buffer.Has(TEdMode::BlockHidden))
            return Fail(state, SearchNoMarkedRange);
        if (!scope)
            return Fail(state, SearchInvalidRange);
        if (args.Flags.Has(sfFromCursor) && !queries::Value(view, TEdQuery::CursorInBlock))
            return Fail(state, SearchCursorOutsideRange);
    }
    // The buffer's edge serves for a block too, since Find moves the origin up to the scope.
    TCharPos edge = args.Flags.Has(sfGoForward) ? TCharPos{0, 1} : buffer.Text().End();
    TCharPos origin = args.Flags.Has(sfFromCursor) ? queries::Caret(view) : edge;
    return Conclude(view, state, Find(buffer, state, *scope, origin), args.Result);
}

TEdResult Again(TEkView& view, const TSearchAgainArgs& args) {
    const TEditorBuffer& buffer = *view.Editor;
    TSearchState& state = *args.State;
    *args.Result = false;
    if (!state.Pattern)
        return Failed;
    // A block that has gone since Start counts as nothing found, not as an error.
    std::optional<TMarkedBlock> scope = Scope(buffer, state.Flags);
    if (!scope)
        return Ok;

    bool forward = state.Flags.Has(sfGoForward);
    // Once the text has changed otherwise, the noted offsets mean nothing, and the search just
    // goes on from the caret.
    std::optional<TCharRange> last = state.Revision == buffer.Revision() ? state.Last : std::nullopt;
    TCharPos origin = queries::Caret(view);
    // From the same place the last match would be found again. One glyph further, matches may
    // overlap: "aa" in "aaa" is found at 0, then at 1. After a replacement the caret is already
    // past it, and a step would miss a match that follows directly.
    if (last && !state.Replaced && origin == (forward ? last->Start : last->After))
        origin = OneFurther(buffer, origin, forward);
    // Take x* on "xa", with the x replaced by "y": the search from 1 finds an empty match at 1,
    // which touches the last one, so the second search starts at 2.
    std::optional<TCharRange> match = Find(buffer, state, *scope, origin);

    // An empty match that touches the last one would be found for ever.
    if (match && last && match->Start == match->After && match->Start == (forward ? last->After : last->Start))
        match = Find(buffer, state, *scope, OneFurther(buffer, match->Start, forward));
    return Conclude(view, state, match, args.Result);
}

namespace {

/// Replaces the last match and those after it on its line, which the search finds one after the other, in one edit:
/// replaced one by one, each would move the rest of the line, and a long line of matches would take the square of
/// its length. For text that is searched for as it stands, going forward, with a replacement of one line: the matches
/// that the search would find after each replacement are those of the line as it was. Answers whether it could.
std::optional<TEdResult> ReplaceOnTheLine(TEkView& view, TSearchState& state, std::string_view replacement,
                                          int& replaced) {
    TEditorBuffer& buffer = *view.Editor;
    // Whether an expression or a whole word matches can depend on the text beside it, which a
    // replacement changes.
    if (!state.Flags.Has(sfGoForward) || state.Flags.Has(sfRegExp) || state.Flags.Has(sfWord) ||
        replacement.find_first_of("\r\n") != replacement.npos)
        return std::nullopt;
    const std::optional<TMarkedBlock> scope = Scope(buffer, state.Flags);
    const TCharRange first = *state.Last;
    if (!scope || first.Start.LineNum != first.After.LineNum || first.Start.Index >= first.After.Index)
        return std::nullopt;
    const std::string_view line = buffer.Text().Line(first.Start.LineNum);
    std::string text;
    TCharPos after = first.Start;
    int count = 0;
    // The buffer stays as it is during the loop, so the offsets hold. With "a" to become "bb" in
    // "a-a", the text grows to "bb", then to "bb-bb", and the count is 2.
    for (std::optional<TCharRange> match = first;
         match && match->Start.LineNum == first.Start.LineNum && match->After.LineNum == first.Start.LineNum &&
         match->Start.Index < match->After.Index;
         match = Find(buffer, state, *scope, match->After)) {
        text.append(line.substr(after.Index, match->Start.Index - after.Index)).append(replacement);
        after = match->After;
        ++count;
    }
    const std::string old(line.substr(first.Start.Index, after.Index - first.Start.Index));
    buffer.Markers.Set(TempPosMarker, first.Start);
    buffer.Markers.Set(TempEndMarker, after);
    // One permission covers the whole run. A refusal is an answer too, unlike nullopt, so
    // ReplaceAll stops instead of trying the matches singly.
    if (const TEdResult result = editing::Permit(buffer, TQueryEdit::DeleteBlock, old); result != Ok)
        return result;
    // The last match now spans the whole run, so the search goes on behind it.
    state.Last = TCharRange{first.Start, buffer.Replace(view, {first.Start, after}, text)};
    replaced += count;
    return Ok;
}

TEdResult ReplaceAll(TEkView& view, const TReplaceArgs& args) {
    TSearchState& state = *args.State;
    int& replaced = *args.ReplacedAll;
    if (args.Unfinished)
        *args.Unfinished = false;
    // Each round replaces at least one match and then looks for the next. The inner call of
    // Replace passes no ReplacedAll, so it handles a single match.
    for (;;) {
        const std::optional<TEdResult> onTheLine = ReplaceOnTheLine(view, state, args.Replace, replaced);
        if (onTheLine && *onTheLine != Ok)
            return *onTheLine;
        if (onTheLine) {
            state.Replaced = true;
            state.Revision = view.Editor->Revision();
            view.Match.reset();
            MoveCaret(view, state, state.Last->After);
        } else if (const TEdResult result = Replace(view, {args.State, args.Replace}); result != Ok) {
            return result;
        } else {
            ++replaced;
        }
        bool found = false;
        if (const TEdResult result = Again(view, {args.State, &found}); result != Ok || !found)
            return result;
        // The time is checked only once another match is found. Unfinished thus means that a match
        // is waiting in the state, where the next call can take it up.
        if (args.Until && std::chrono::steady_clock::now() >= *args.Until) {
            if (args.Unfinished)
                *args.Unfinished = true;
            return Ok;
        }
    }
}

}  // namespace

TEdResult Replace(TEkView& view, const TReplaceArgs& args) {
    if (args.ReplacedAll)
        return ReplaceAll(view, args);
    TEditorBuffer& buffer = *view.Editor;
    TSearchState& state = *args.State;
    if (!state.Pattern || !state.Last || state.Replaced || state.Revision != buffer.Revision())
        return Failed;
    auto [start, after] = *state.Last;
    std::string_view line = buffer.Text().Line(start.LineNum);
    // The state holds only the range, so the pattern runs again within it to get the groups that
    // Expand needs.
    std::optional<TRegexMatch> match = state.Pattern->Find(line, start.Index, after.Index);
    std::string old(line.substr(start.Index, after.Index - start.Index));
    std::string text = buffer.WithOwnLineBreaks(state.Pattern->Expand(args.Replace, match.value_or(TRegexMatch{})));

    buffer.Markers.Set(TempPosMarker, start);
    buffer.Markers.Set(TempEndMarker, after);
    // An empty match removes nothing, so leave is asked for the insertion instead.
    TEdResult result = old.empty() ? editing::Permit(buffer, TQueryEdit::InsertText, text)
                                   : editing::Permit(buffer, TQueryEdit::DeleteBlock, old);
    if (result != Ok)
        return result;
    state.Last->After = buffer.Replace(view, *state.Last, text);
    state.Replaced = true;
    state.Revision = buffer.Revision();
    view.Match.reset();
    // The caret passes the new text in the search's direction. Otherwise replacing "a" by "aa"
    // would find its own result without end.
    MoveCaret(view, state, state.Flags.Has(sfGoForward) ? state.Last->After : start);
    return Ok;
}

void MoveToMatch(TEkView& view, bool start) {
    if (view.Match)
        view.Cursor = view.Editor->ToEdPos(start ? view.Match->Start : view.Match->After);
}

}  // namespace qvreditu::searching
