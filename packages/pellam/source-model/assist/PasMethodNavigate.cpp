/*
 * Finds the routine body to jump to from the cursor and moves the editor view there. The first
 * Navigate collects the starts of the bodies in scope in a sorted set and picks one relative to
 * the cursor. The second turns the view's cursor into a text position, asks the first, and
 * converts the answer back.
 */
#include "pellam/source-model/assist/PasMethodNavigate.h"

#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/ModuleIntf.h"

namespace pellam {
namespace {

using TBodies = std::set<int>;

/// A method's signature, or a routine inside one.
void AddBody(TBodies& bodies, const auto& routine) {
    // A position of 0 means no body, but the nested routines are visited either way.
    if (routine.BeginPos > 0)
        bodies.insert(routine.BeginPos);
    for (const TNestedProcSymbol& nested : routine.NestedProcedures.Symbols())
        AddBody(bodies, nested);
}

void AddSignatures(TBodies& bodies, const TSymbolTable<TMethodSymbol>& methods) {
    for (const TMethodSymbol& method : methods.Symbols())
        for (const TMethodSignature& signature : method.Signatures())
            AddBody(bodies, signature);
}

void AddClassSignatures(TBodies& bodies, const TSymbolTable<TClassSymbol>& classes) {
    for (const TClassSymbol& symbol : classes.Symbols()) {
        AddClassSignatures(bodies, symbol.Nested.Classes);
        AddSignatures(bodies, symbol.Methods);
    }
}

}  // namespace

std::optional<int> Navigate(TUnitManager& unit, int cursorPos, TNavigateType type, bool classOnly) {
    // Held until the return, since the method, its owner and the symbols are read through
    // pointers.
    const auto lock = unit.Lock();
    const auto [current, owner] = unit.FindMethodAndOwner(cursorPos);
    const auto symbol = unit.UnitSymbol();
    TBodies bodies;
    if (symbol)
        AddSignatures(bodies, classOnly && owner ? owner->Methods : symbol->Procedures);
    if (symbol && !classOnly)
        AddClassSignatures(bodies, symbol->Classes);
    if (bodies.empty())
        return std::nullopt;
    if (type == TNavigateType::First || type == TNavigateType::Last)
        return type == TNavigateType::First ? *bodies.begin() : *bodies.rbegin();

    // With bodies at 100, 200 and 300 and the cursor at 200, Next gives 300 and Previous 100. From
    // 250, Previous gives 200, which may be the start of the body that the cursor is in.
    if (const auto next = bodies.upper_bound(cursorPos); type == TNavigateType::Next && next != bodies.end())
        return *next;
    if (const auto here = bodies.lower_bound(cursorPos); type == TNavigateType::Previous && here != bodies.begin())
        return *std::prev(here);
    // With no body further on in that direction, the answer is the start of the routine around the
    // cursor, if it has one.
    return current && current->BeginPos > 0 ? std::optional(current->BeginPos) : std::nullopt;
}

bool Navigate(IOTAEditView& view, TOTANavigateType type, bool classOnly) {
    // The cast below needs both enumerations to have the same order; this compares their last
    // values.
    static_assert(static_cast<int>(TOTANavigateType::Last) == static_cast<int>(TNavigateType::Last));
    const TEditView* page = TEditView::Of(Ref<IInterface>(&view));
    TEditBuffer* buffer = page ? page->GetEditBuffer() : nullptr;
    const auto module = buffer ? Supports<IModule>(buffer->Module()) : nullptr;
    const auto unit = module ? ManagerCache().GetUnitManager(module) : nullptr;
    if (!unit)
        return false;
    const int cursorPos = static_cast<int>(view.CharPosToPos(view.ConvertPos(view.GetCursorPos())));
    const auto target = Navigate(*unit, cursorPos, static_cast<TNavigateType>(type), classOnly);
    // The fallback can lead to where the cursor already is, which does not count as a move.
    if (!target || *target == cursorPos)
        return false;
    view.SetCursorPos(view.ConvertPos(view.PosToCharPos(*target)));
    view.MoveViewToCursor();
    view.Paint();
    return true;
}

}  // namespace pellam
