/*
 * Finds declared classes by their dotted names and works out where the implementation of a new
 * method belongs. `Implementing` has to be called in source order, since it also notes whether the
 * methods stand alphabetically; `MethodAddPos` hands that list and flag to `NeighbourPos` and
 * falls back on `MethodCodePos` where that gives 0.
 */
#include "pellam/source-model/symbols/TypeSymbols.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

auto CommonPrefixLength(std::string_view a, std::string_view b) {
    return std::ranges::mismatch(a, b).in1 - a.begin();
}

/// Beside one of the methods that sort next to the name; 0 when it belongs after them all.
int NeighbourPos(std::vector<const TMethodSymbol*> methods, bool inOrder, std::string_view name) {
    // Sorts its own copy, so the caller's list stays in source order.
    std::ranges::sort(methods, TLessText(), &TMethodSymbol::GetIdent);
    const auto [same, next] = std::ranges::equal_range(methods, name, TLessText(), &TMethodSymbol::GetIdent);
    const bool hasNext = next != methods.end();

    // Among GetA, SetMode and Show, a new SetName shares three letters with SetMode and one with
    // Show, so it goes after SetMode. A tie also goes to the previous method.
    if (!inOrder && same - methods.begin() >= 2) {
        const TMethodSymbol& previous = *same[-1];
        if (!hasNext || CommonPrefixLength(name, (*next)->GetIdent()) <= CommonPrefixLength(name, previous.GetIdent()))
            return previous.Signature().CodeEnd;
    }
    if (hasNext)
        return (*next)->Signature().CodePos;
    // After all the others by name: after the last of them, which in a program stands before its declarations
    // rather than before its main block.
    return same != methods.begin() ? same[-1]->Signature().CodeEnd : 0;
}

}  // namespace

TClassSymbol* TDeclaredTypes::FindClass(std::string_view className) const {
    const size_t dot = className.find('.');
    // Without a dot, `substr` takes the whole name.
    TClassSymbol* outer = Classes.FindSymbol(className.substr(0, dot));
    return outer && dot != std::string_view::npos ? outer->Nested.FindClass(className.substr(dot + 1)) : outer;
}

TClassSymbol::TClassSymbol(std::string_view ident, int identPos, TAccess access)
    : TStructuredTypeSymbol(ident, identPos, access) {
    AddNamePosition(identPos);
}

std::string TClassSymbol::FullName() const {
    return Owner ? Owner->FullName() + "." + GetIdent() : GetIdent();
}

void TClassSymbol::AddNamePosition(int position) {
    ClassTypeNamePos.push_back(position);
    ClassNamePositions.push_back(position + 1);
}

void TClassSymbol::Implementing(const TMethodSymbol& method) {
    Implemented = true;
    // An equal name, as of an overload, counts as out of order too.
    if (!MethodsOrdered.empty() && CompareText(MethodsOrdered.back()->GetIdent(), method.GetIdent()) >= 0)
        MethodsSorted = false;
    MethodsOrdered.push_back(&method);
}

int TClassSymbol::MethodAddPos(std::string_view name) const {
    if (name.empty())
        return MethodCodePos;
    if (const int position = NeighbourPos(MethodsOrdered, MethodsSorted, name))
        return position;
    if (MethodCodePos == 0)
        throw EParseError(Format(
            "Could not find source location to add method %s. \"END.\" or INITIALIZATION not found in unit source",
            name));
    return MethodCodePos;
}

}  // namespace pellam
