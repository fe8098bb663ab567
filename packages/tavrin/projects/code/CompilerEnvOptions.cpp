/*
 * Finds the compiler settings of a personality through the personality services; without those
 * services the result is empty, so callers must check it.
 */
#include "tavrin/projects/code/CompilerEnvOptions.h"

#include "plugin-api/Personalities.h"

namespace tavrin {

Ref<ICompilerEnvOptionsTrait> GetCompilerEnvOptions(std::string_view personality) {
    auto services = PersonalityServices();
    if (!services)
        return {};
    return personality.empty() ? services->FindTrait<ICompilerEnvOptionsTrait>()
                               : services->FindTrait<ICompilerEnvOptionsTrait>(personality);
}

}  // namespace tavrin
