#pragma once

#include <optional>
#include <string_view>

#include "compiler/PascalProperties.h"

namespace pellam {

/// How the class that the source declares declares the property, for the debugger, through the parser of the source
/// model: the declaration that code insight reads. Any thread.
std::optional<ormic::TPropertyDecl> ReadPropertyDecl(std::string_view source, std::string_view className,
                                                    std::string_view property);

/// The methods and properties that the class declares itself, as code insight reads them. Any thread.
std::optional<ormic::TClassMembers> ReadClassMembers(std::string_view source, std::string_view className);

/// Makes them the debugger's reader.
void InitPropertyDeclReader();
void DonePropertyDeclReader();

}  // namespace pellam
