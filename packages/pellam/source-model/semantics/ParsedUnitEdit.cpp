// Keeping a unit's model after an edit: where the edit stays inside the statements of one block, which the model
// holds nothing of, the declarations read before are kept and only moved with the text.
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "pellam/source-model/semantics/ParsedUnit.h"
#include "pellam/source-model/semantics/RoutineHeadings.h"

namespace pellam::semantics {

using namespace ormic::insight;

namespace {

/// The index of the END that closes the block whose BEGIN, ASM, CASE or TRY is at `first`, as a parse that passes over
/// statements finds it; the number of tokens when none does.
size_t BlockEnd(const TTokenList& tokens, size_t first) {
    int depth = 0;
    for (size_t i = first; i < tokens.size(); ++i) {
        const TToken k = tokens[i].Kind;
        if (k == tk::Begin || k == tk::Case || k == tk::Try || k == tk::Asm || k == tk::Record)
            ++depth;
        else if (k == tk::End && --depth <= 0)
            return i;
    }
    return tokens.size();
}

/// The edit between two texts: the old text's bytes [Start, OldEnd) became the new text's [Start, NewEnd).
struct TTextEdit {
    size_t Start = 0, OldEnd = 0, NewEnd = 0;
};

TTextEdit EditBetween(std::string_view before, std::string_view after) {
    const size_t shorter = std::min(before.size(), after.size());
    const size_t start =
        size_t(std::mismatch(before.begin(), before.begin() + long(shorter), after.begin()).first - before.begin());
    // The common end, compared a block at a time.
    constexpr size_t Block = 4096;
    size_t common = 0;
    while (common + Block <= shorter - start && std::memcmp(before.data() + before.size() - common - Block,
                                                            after.data() + after.size() - common - Block, Block) == 0)
        common += Block;
    while (common < shorter - start && before[before.size() - 1 - common] == after[after.size() - 1 - common])
        ++common;
    return {start, before.size() - common, after.size() - common};
}

/// Moves every position of a unit's declarations that stands behind an edit by as much as the edit moved the text.
/// Routines, scopes and types may be shared by several symbols (a method's declaration and its body share the
/// locals), so each is moved once.
class TPositionShift {
public:
    TPositionShift(const TTextEdit& edit, const TSourceTokens& before, const TSourceTokens& after)
        : FOldEnd(edit.OldEnd),
          FDelta(ptrdiff_t(edit.NewEnd) - ptrdiff_t(edit.OldEnd)),
          FOldLine(before.LineOf(int(edit.OldEnd))),
          FOldColumn(before.ColumnOf(int(edit.OldEnd))),
          FNewLine(after.LineOf(int(edit.NewEnd))),
          FNewColumn(after.ColumnOf(int(edit.NewEnd))) {}

    void Offset(uint32_t& at) const {
        if (at >= FOldEnd)
            at = uint32_t(ptrdiff_t(at) + FDelta);
    }
    void Offset(int& at) const {
        if (at >= int(FOldEnd))
            at = int(at + FDelta);
    }
    void Spot(TSourceSpot& spot) const {
        if (spot.Line > FOldLine) {
            spot.Line += FNewLine - FOldLine;
        } else if (spot.Line == FOldLine && spot.Column >= FOldColumn) {
            spot.Line = FNewLine;
            spot.Column += FNewColumn - FOldColumn;
        }
    }

    void Unit(TCodeUnit& unit) {
        Spot(unit.Declared);
        Spot(unit.ErrorAt);
        Spot(unit.Symbol.Declared);
        Scope(unit.Interface);
        Scope(unit.Implementation);
    }

private:
    /// An object held once is met once; only shared ones are remembered.
    template <typename T>
    bool FirstVisit(const std::shared_ptr<T>& object) {
        return object && (object.use_count() == 1 || FVisited.insert(object.get()).second);
    }

    void Scope(TCodeScope& scope) {
        for (auto& used : scope.Uses)
            Spot(used.Declared);
        Symbols(scope.Symbols);
    }
    void Symbols(std::vector<TCodeSymbol>& symbols) {
        for (auto& s : symbols)
            Symbol(s);
    }
    void Symbol(TCodeSymbol& s) {
        Spot(s.Declared);
        Type(s.Type);
        Type(s.Definition);
        if (TPropertyParts* property = s.PropertyToChange())
            Params(property->Indexes);
        Routine(s.Routine);
    }
    void Params(std::vector<TCodeParam>& params) {
        for (auto& p : params) {
            Spot(p.Declared);
            Type(p.Type);
        }
    }
    void Type(TTypeRef& ref) { Type(ref.Inline); }
    void Type(const std::shared_ptr<TCodeType>& type) {
        if (!FirstVisit(type))
            return;
        Type(type->Ancestor);
        for (auto& i : type->Interfaces)
            Type(i);
        Type(type->HelperFor);
        Type(type->Target);
        Symbols(type->Members);
        Routine(type->Signature);
    }
    void Routine(const std::shared_ptr<TCodeRoutine>& routine) {
        if (!FirstVisit(routine))
            return;
        if (std::vector<TCodeParam>* params = routine->OwnParams.Get())
            Params(*params);
        Type(routine->Result);
        Spot(routine->Implementation);
        if (routine->BodyBegin) {
            Offset(routine->BodyBegin);
            Offset(routine->BodyEnd);
            Offset(routine->DeclBegin);
        }
        if (routine->ParamsAt)
            Offset(routine->ParamsAt);
        if (FirstVisit(routine->Locals.Shared()))
            Scope(*routine->Locals);
    }

    size_t FOldEnd;
    ptrdiff_t FDelta;
    int FOldLine, FOldColumn, FNewLine, FNewColumn;
    std::unordered_set<const void*> FVisited;
};

bool SameToken(const TSourceToken& a, const TSourceToken& b, ptrdiff_t shift) {
    return a.Kind == b.Kind && a.Pos + shift == b.Pos && a.End() + shift == b.End();
}

/// Where the bodies of the routines nested in `routine` stand, those nested in them too, as the model reads them when
/// it keeps no locals.
void NestedBlocks(const TParsedUnit& previous, const TCodeSymbol& routine, const TTextEdit& edit,
                  std::vector<std::pair<int, int>>& blocks) {
    const TCodeRoutine& r = *routine.Routine;
    if (r.Locals || !previous.ReadLocals || edit.Start < r.DeclBegin || edit.OldEnd > r.BodyBegin)
        return;
    if (const auto locals = previous.ReadLocals(routine, *previous.Tokens))
        for (const TCodeSymbol& nested : locals->Symbols)
            if (nested.Routine && nested.Routine->BodyBegin) {
                blocks.emplace_back(int(nested.Routine->BodyBegin), int(nested.Routine->BodyEnd));
                NestedBlocks(previous, nested, edit, blocks);
            }
}

/// The block, by the indexes of its BEGIN (or ASM) and END tokens in the old text, that holds the edit inside its
/// statements; nothing when the edit reaches beyond the statements of every block.
std::optional<std::pair<size_t, size_t>> BlockAround(const TParsedUnit& previous, const TTextEdit& edit) {
    const auto& old = previous.Tokens->Tokens();
    std::vector<std::pair<int, int>> blocks;
    for (const TCodeSymbol* body : previous.Bodies) {
        blocks.emplace_back(int(body->Routine->BodyBegin), int(body->Routine->BodyEnd));
        NestedBlocks(previous, *body, edit, blocks);
    }
    if (previous.MainBlockBegin)
        blocks.emplace_back(previous.MainBlockBegin, previous.MainBlockEnd);
    for (const auto& [begin, end] : blocks) {
        if (begin >= int(edit.Start) || end < int(edit.OldEnd))
            continue;
        const size_t first = previous.Tokens->TokenAt(begin), last = previous.Tokens->TokenAt(end);
        // Nested routines' bodies stand before their routine's own, so the first block that holds the edit is the
        // only one.
        if (last < old.size() && old[first].Pos == begin && old[last].Pos == end && old[last].Kind == tk::End &&
            old[first].End() <= int(edit.Start) && old[last].Pos >= int(edit.OldEnd))
            return std::pair{first, last};
    }
    return std::nullopt;
}

/// Whether the new tokens are the old ones but inside the block, those behind it moved by `shift`.
bool SameAroundBlock(const TTokenList& old, const TTokenList& now, size_t first, size_t last, ptrdiff_t shift) {
    const size_t behind = old.size() - last;
    if (now.size() < first + 1 + behind)
        return false;
    return std::equal(old.begin(), old.begin() + long(first) + 1, now.begin(),
                      [](const auto& a, const auto& b) { return SameToken(a, b, 0); }) &&
           std::equal(old.begin() + long(last), old.end(), now.begin() + long(now.size() - behind),
                      [shift](const auto& a, const auto& b) { return SameToken(a, b, shift); });
}

}  // namespace

TKeptAfterEdit KeepAfterEdit(const TParsedUnit& previous, std::shared_ptr<const std::string>& text) {
    // The declarations are moved in place: a model that anybody else holds, such as a list of completions that
    // shows its symbols, or a reader on another thread, is left as it was for them, and the text is read again.
    if (!previous.Tokens || !previous.Unit || previous.Unit.use_count() > 1)
        return {};
    const TTextEdit edit = EditBetween(previous.Tokens->Text(), *text);
    const auto block = BlockAround(previous, edit);
    if (!block)
        return {};
    const auto [first, last] = *block;
    const ptrdiff_t shift = ptrdiff_t(edit.NewEnd) - ptrdiff_t(edit.OldEnd);
    // Only the block is cut again where the scanner's state there is known; else the whole text is, and then what
    // stands around the block must have stayed.
    auto tokens = TSourceTokens::AfterEdit(*previous.Tokens, text, first, last, shift);
    if (!tokens) {
        tokens = std::make_shared<TSourceTokens>(std::move(text), previous.Unit->FileName);
        if (tokens->Mode() != previous.Tokens->Mode() ||
            !SameAroundBlock(previous.Tokens->Tokens(), tokens->Tokens(), first, last, shift))
            return {.Tokens = std::move(tokens)};
    }
    const size_t newLast = tokens->Tokens().size() - (previous.Tokens->Tokens().size() - last);
    if (BlockEnd(tokens->Tokens(), first) != newLast)
        return {.Tokens = std::move(tokens)};
    // The parse passed over the statements that changed: what it read stays, moved with the text behind the edit.
    TPositionShift moved(edit, *previous.Tokens, *tokens);
    moved.Unit(const_cast<TCodeUnit&>(*previous.Unit));
    TParsedUnit parsed = previous;
    moved.Offset(parsed.ImplementationPos);
    if (parsed.MainBlockBegin) {
        moved.Offset(parsed.MainBlockBegin);
        moved.Offset(parsed.MainBlockEnd);
    }
    parsed.Tokens = std::move(tokens);
    // The parameters that the routines leave in the text are read from the new one.
    if (const auto* headings = dynamic_cast<const TRoutineHeadings*>(parsed.Unit->Headings.get()))
        headings->ReadFrom(parsed.Tokens);
    parsed.AwaitsUnitNames = parsed.AwaitsUnitNames || parsed.Tokens->AwaitsUnitNames();
    parsed.UnitNamesAsked.Add(parsed.Tokens->UnitNamesAsked());
    return {.Parsed = std::move(parsed)};
}

}  // namespace pellam::semantics
