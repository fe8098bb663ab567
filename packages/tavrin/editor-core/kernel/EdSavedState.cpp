/*
 * Writes bookmarks and folded regions as short texts and restores them from such texts. The Take
 * functions share one string_view by reference and cut pieces off its front, so each starts where
 * the last stopped and their order is the format. Damaged input yields zeros or empty strings
 * instead of errors, and the Insert functions skip entries whose numbers make no sense.
 */
#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"

namespace tavrin {
namespace {

constexpr int SavedBookmarks = 10;
/// Keeps the numbers of a damaged file from overflowing.
constexpr int FarthestCol = 1 << 29;

// A length beyond the end, npos included, takes all that is left, which lets the callers pass the
// result of a find unchecked.
std::string_view TakeFront(std::string_view& text, size_t length) {
    std::string_view front = text.substr(0, length);
    text.remove_prefix(front.size());
    return front;
}

std::string_view TakeAll(std::string_view& text, std::string_view chars) {
    return TakeFront(text, text.find_first_not_of(chars));
}

// The end character itself stays in the text; without one, everything is taken.
std::string_view TakeUpTo(std::string_view& text, char end) {
    return TakeFront(text, text.find(end));
}

// Gives 0 where no digit follows. A minus sign is no digit, so the result is not negative.
int TakeNumber(std::string_view& text) {
    TakeAll(text, "\t ,");
    return StrToIntDef(TakeAll(text, "0123456789"), 0);
}

TCharPos TakePosition(std::string_view& text) {
    TakeAll(text, "({},");
    int line = StrToIntDef(TakeUpTo(text, ','), 0);
    TakeFront(text, 1);
    return {std::min(StrToIntDef(TakeUpTo(text, '}'), 0), FarthestCol), line};
}

// Escapes quotes, backslashes and brackets, so that a(b) is written as 'a\(b\)' and
// TakeDescription can find the real end.
std::string Quoted(std::string_view description) {
    std::string text = "'";
    for (char c : description) {
        if (std::string_view("'()\\{}").find(c) != std::string_view::npos)
            text += '\\';
        text += c;
    }
    return text + "'";
}

std::string TakeDescription(std::string_view& text) {
    std::string description;
    TakeAll(text, ")}");
    if (!text.starts_with(','))
        return description;
    TakeAll(text, ",{");
    // The test serves as the length: 1 drops the quote, 0 drops nothing.
    TakeFront(text, text.starts_with('\''));
    while (!text.empty() && !text.starts_with('\'')) {
        // Once the backslash is gone the next character is taken whatever it is, so an escaped
        // quote does not end the loop.
        TakeFront(text, text.starts_with('\\'));
        description += TakeFront(text, 1);
    }
    TakeAll(text, "')}");
    return description;
}

}  // namespace

// Saves number, line and column, as in {3,120,7}; a mark without an internal id is not set and is
// left out.
std::string PrintBookmarks(const TEkView& view) {
    std::string text;
    for (int mark = 0; mark < SavedBookmarks; ++mark) {
        if (int id = UserMarkToInternalMark(view, mark)) {
            TEdPos pos = CharPosToEdPos(view, GetMarkerPos(view, id));
            text += Format("{%d,%d,%d}", mark, pos.LineNum, pos.Col);
        }
    }
    return text;
}

void InsertSavedBookmarks(TEkView& view, std::string_view text) {
    // Ends when no opening brace is left, since TakeFront then has nothing to return.
    for (TakeUpTo(text, '{'); !TakeFront(text, 1).empty(); TakeUpTo(text, '{')) {
        int mark = TakeNumber(text), line = TakeNumber(text), col = TakeNumber(text);
        // Missing or damaged numbers read as 0, so a group such as {3,0,7} is passed over.
        if (mark < BookmarkCount && line > 0 && col > 0) {
            SetMarkerPos(view, FirstBookmarkMarker + mark, EdPosToCharPos(view, {std::min(col, FarthestCol), line}));
            MarkMarkerLinesDirty(view, mark);
        }
        TakeUpTo(text, '}');
    }
}

std::string PrintElisions(const TEkView& view) {
    std::string text;
    for (const TElision& block : GetAllElidedBlocks(view)) {
        auto [start, end] = block.Range;
        text += Format("{{%d,%d},{%d,%d},{%s}}", start.LineNum, start.Index, end.LineNum, end.Index,
                       Quoted(block.Description.BlockDesc));
    }
    return text;
}

void InsertSavedElisions(TEkView& view, std::string_view text) {
    // Folds that the view already has win over the saved ones.
    if (IsElisionTreePresent(view))
        return;
    if (text.empty()) {
        // A tree without blocks says that nothing was folded, where no tree would have regions folded anew.
        AddElisionBlock(view, {0, 1}, {1, 1}, {}, false);
        RemoveElisionBlock(view, {0, 1}, {1, 1});
    }
    // Each round takes at least one character, so the loop ends on damaged text too.
    while (!text.empty()) {
        TCharPos start = TakePosition(text), end = TakePosition(text);
        std::string description = TakeDescription(text);
        // A region must reach a later line; this also drops entries that were read as zeros.
        if (end.LineNum > start.LineNum)
            AddElisionBlock(view, start, end, {.BlockDesc = description}, true);
    }
    ReconcileViewState(view);
}

}  // namespace tavrin
