/*
 * Keeps the registered factories of updaters and picks one by file name. The search runs from the
 * newest registration back, so a later factory can take over files that an earlier one also
 * handles. It ends in a fallback, so callers get a factory for any name. The list holds
 * references, which keep a factory alive until it is unregistered or the list is cleared.
 */
#include "tavrin/insight/CreateUpdaters.h"

#include "base/Paths.h"
#include "tavrin/projects/code/CodeUpdater.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/ModuleIntf.h"

namespace tavrin {
namespace {

/// For a file in no language that the IDE knows: it finds nothing and changes nothing.
class TNullCodeUpdater : public TCodeUpdater, public IModuleUpdater {
public:
    explicit TNullCodeUpdater(const Ref<IModule>& module) : TCodeUpdater(module->GetSource()), FModule(module) {}

    bool GetIsEditable() override { return true; }
    void Modified() override {}
    bool SourceIsValid() override { return true; }
    void Validate() override {}

    // Follows the weak reference at each call, so the name keeps up with the file's, and the
    // module must still be alive.
    std::string GetModuleName() override { return ExtractFileName(FModule->GetSource()->GetFileName()); }
    std::string GetModuleTab() override { return GetModuleName(); }
    void SetModuleName(std::string_view) override {}
    void ValidateIdent(std::string_view) override {}
    std::string GetAncestorClassName(std::string_view) override { return {}; }

    TStrings GetUsedInterfaceUnits() override { return {}; }
    TStrings GetUsedImplementationUnits() override { return {}; }
    TStrings GetUsedPackages() override { return {}; }
    bool Imports(std::string_view) override { return false; }
    void ImportUnit(std::string_view, bool) override {}
    void EnsureUnitsUsed(const TStrings&) override {}
    // Answers the list whole, where the getters above answer empty ones.
    TStrings FilterUsedUnits(const TStrings& unitNames) override { return unitNames; }

    bool HasCompanionFile(std::string_view) override { return false; }
    std::string GetCompanionFileName(std::string_view) override { return {}; }
    std::string HasForm(std::span<const std::string>) override { return {}; }
    TStrings GetAdditionalFiles() override { return {}; }

    bool ShowSource() override { return true; }
    // Not a fixed answer: it comes from the base, which was given the module's source.
    bool GetReadOnly() override { return TCodeUpdater::GetReadOnly(); }
    void ModuleClosed() override {}

private:
    TWeak<IModule> FModule;
};

// Only module updaters come from here. Its other methods keep the interface's defaults, so callers
// must expect empty references.
struct TNullUpdaters : ICreateUpdaters {
    Ref<IModuleUpdater> CreateModuleUpdater(const Ref<IModule>& module) override {
        return New<TNullCodeUpdater>(module);
    }
};

std::vector<Ref<ICreateUpdaters>> CreatorList;

}  // namespace

void RegisterCreateUpdaters(Ref<ICreateUpdaters> factory) {
    // A factory registered twice keeps its first place and does not become the newest.
    if (std::ranges::find(CreatorList, factory) == CreatorList.end())
        CreatorList.push_back(std::move(factory));
}

void UnRegisterCreateUpdaters(const Ref<ICreateUpdaters>& factory) {
    std::erase(CreatorList, factory);
}

Ref<ICreateUpdaters> FindCreateUpdaters(std::string_view fileName) {
    // If A and then B are registered and both handle a file, B is the answer.
    for (const auto& factory : CreatorList | std::views::reverse)
        if (factory->CanHandleFile(fileName))
            return factory;
    // Made anew for each call, so two fallbacks are never the same object.
    return New<TNullUpdaters>();
}

void DoneCreateUpdaters() {
    CreatorList.clear();
}

}  // namespace tavrin
