#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "pellam/Pellam.h"

namespace tavrin {
struct IModule;
}

namespace pellam {

class TUnitManager;

/// A text to insert, and where.
struct TInsertion {
    int Position = 0;
    std::string Text;
};

/// The declaration of a local variable of the innermost routine whose body holds the position: in its last section
/// of variables when that comes just before the body, else in a new one. Nothing outside a routine, for a name that
/// the routine declares already or has as a parameter, or without a type. Line breaks are "\r\n".
std::optional<TInsertion> LocalVariableDeclaration(TUnitManager& unit, std::string_view text, int position,
                                                   std::string_view name, std::string_view typeName);

/// Declares the variable in the module's source, as one step of undo. Answers whether it did.
bool DeclareLocalVariable(const Ref<IModule>& module, int position, std::string_view name, std::string_view typeName);

}  // namespace pellam
