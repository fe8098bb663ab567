#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

/// Questions about modules that only a personality can answer.
namespace tavrin {

class TDocModule;
struct IProject;

struct IModulesQueryFunctionsTrait : virtual IInterface {
    virtual bool IsReservedWord(std::string_view word) = 0;
    /// The meaning of the flag is the personality's.
    virtual TDocModule* FindModuleFile(std::string_view fileName, bool flag) = 0;
};

/// In the current personality's language.
bool IsReservedWord(std::string_view word);
/// Asks each personality in turn.
TDocModule* FindModuleFile(std::string_view fileName, bool flag);
/// The project's type library; empty when it has none.
std::string FindTypeLibName(const Ref<IProject>& project);

}  // namespace tavrin
