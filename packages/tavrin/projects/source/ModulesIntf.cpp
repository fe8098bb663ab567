/*
 * Passes questions about reserved words and module files on to the language personalities, and
 * finds a project's type library among the files its updater lists.
 */
#include "tavrin/projects/source/ModulesIntf.h"

#include "base/Paths.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/ProjectUpdaters.h"

namespace tavrin {

bool IsReservedWord(std::string_view word) {
    auto trait = PersonalityServices()->FindTrait<IModulesQueryFunctionsTrait>();
    return trait && trait->IsReservedWord(word);
}

TDocModule* FindModuleFile(std::string_view fileName, bool flag) {
    // The first personality that finds a module ends the search; those without the trait are
    // passed over.
    for (const auto& personality : PersonalityServices()->GetPersonalities())
        if (auto trait = PersonalityServices()->FindTrait<IModulesQueryFunctionsTrait>(personality))
            if (TDocModule* module = trait->FindModuleFile(fileName, flag))
                return module;
    return nullptr;
}

std::string FindTypeLibName(const Ref<IProject>& project) {
    // A closing project is not asked for its updater and counts as one without a type library.
    auto updater = project && !project->GetProjectIsClosing() ? Supports<IProjectUpdater>(project) : nullptr;
    if (updater)
        for (const auto& entry : updater->GetUsesTList())
            if (std::string extension = ExtractFileExt(entry->FileName()); extension == ".ridl" || extension == ".tlb")
                return entry->FileName();
    return {};
}

}  // namespace tavrin
