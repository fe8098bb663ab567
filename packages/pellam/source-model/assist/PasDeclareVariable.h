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
/// of variables when that comes just before the body, else in a new one. In a program's main block, or a unit's
/// initialization or finalization, the variable is a global one before that block: of the program, or of the
/// implementation section. Nothing elsewhere, for a name that is declared there already or is a parameter, or without
/// a type. Line breaks are "\r\n".
std::optional<TInsertion> LocalVariableDeclaration(TUnitManager& unit, std::string_view text, int position,
                                                   std::string_view name, std::string_view typeName);

/// Declares the variable in the module's source, as one step of undo. Answers whether it did.
bool DeclareLocalVariable(const Ref<IModule>& module, int position, std::string_view name, std::string_view typeName);

}  // namespace pellam
