/*
 * Supplies the IDE with the objects that read and change Pascal source, and decides which options
 * class a project gets. One registered factory, TPascalUpdaters, makes updaters for modules,
 * classes and forms from managers in a shared cache, and makes those for projects and packages
 * from managers of their own. Options manager classes are registered by personality, in separate
 * tables for projects and packages, and must be there before CreateProjectOptions runs.
 */
#include "pellam/personality/registration/PasUpdaters.h"

#include "pellam/source-model/managers/PascalCodeManager.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/personality/explorer/PasExplorer.h"
#include "pellam/personality/options/ProjectOptions.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/PackageEditorState.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "pellam/source-model/updaters/Completers.h"
#include "pellam/source-model/updaters/FormUpdater.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/services/modules/Creators.h"

namespace pellam {
namespace {

// The class under which the current factory was registered. It is set and cleared together with
// RegisteredUpdaters, and decides who may replace or unregister it.
std::optional<TInterfaceId> RegisteredUpdatersClass;
Ref<ICreateUpdaters> RegisteredUpdaters;
TTextMap<TProjOptsManagerClass> ProjectOptionsClasses, PackageOptionsClasses;

// Throws when the personality has no entry in the table for its kind, so callers need no test for
// an empty result. The two tables are independent: an entry for projects does not serve packages.
TProjOptsManagerClass RegisteredManagerClass(const std::string& personality, bool isPackage) {
    const auto& classes = isPackage ? PackageOptionsClasses : ProjectOptionsClasses;
    if (const auto found = classes.find(personality); found != classes.end())
        return found->second;
    throw Exception(Format(isPackage ? "Cannot locate package project options for personality: %s"
                                     : "Cannot locate project options for personality: %s",
                           personality));
}

}  // namespace

Ref<IExplorerController> TPascalUpdaters::GetExplorerController() {
    return PasExplorerController();
}

bool TPascalUpdaters::CanHandleFile(std::string_view fileName) {
    // A type library carries no Pascal source, so the current personality decides, and the answer
    // can change with it. The other kinds depend on the file name alone.
    if (HasExtension(fileName, ".tlb"))
        return IndexText(PersonalityServices()->GetCurrentPersonality(), {sSarvikPersonality, sDotNetPersonality}) >= 0;
    return IsPascalUnitFile(fileName) || IsProgramSourceFile(fileName) || IsPackageSource(fileName);
}

// The manager comes from the cache, so what it knows of the module can be shared between updaters;
// the updater itself is new at each call. The two methods below work the same way with unit and
// class managers.
Ref<IModuleUpdater> TPascalUpdaters::CreateModuleUpdater(const Ref<IModule>& module) {
    return New<TPascalCodeUpdater>(ManagerCache().GetCodeManager(module));
}

Ref<IClassCompleter> TPascalUpdaters::CreateClassCompleter(const Ref<IModule>& module) {
    return New<TPascalClassCompleter>(ManagerCache().GetUnitManager(module));
}

Ref<IFormUpdater> TPascalUpdaters::CreateFormUpdater(const Ref<IModule>& module, std::string_view formName) {
    return New<TPascalFormUpdater>(ManagerCache().GetClassManager(module), formName);
}

Ref<IProjectUpdater> TPascalUpdaters::CreateProjectUpdater(const Ref<IProject>& project) {
    const auto document = As<ICustomProject>(project);
    const auto module = As<IModule>(document);
    // A source that is not a package's gets the plain project updater and leaves here.
    if (!IsPackageSource(project->GetSource()->GetFileName()))
        return New<TPascalProjectUpdater>(New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown));
    // A personality may supply its own package code manager through this trait; without the trait
    // the standard one is used.
    const auto trait = PersonalityServices()->FindTrait<IPackageStateCreatorTrait>(document->GetPersonality());
    auto updater =
        New<TPascalPackageCodeUpdater>(trait ? trait->CreatePackageCodeManager(module)
                                             : New<TPascalPackageCodeManager>(module, TModuleTarget::Package));
    // The state is made from the project and set before the updater is returned, so a caller does
    // not receive a package updater without it.
    updater->SetPackageState(New<TPackageEditorState>(project));
    return updater;
}

Ref<IProjectOptions> TPascalUpdaters::CreateProjectOptions(const Ref<IProject>& project, std::string_view fileName,
                                                           const Ref<IProjectCreator>& creator) {
    // By the name: a parse would come before there are options to take its directives.
    const bool isPackage = IsPackageSource(project->GetMainSourceName());
    // Looked up even for a project that brings its own manager class, so its personality must be
    // registered in either case or this throws.
    TProjOptsManagerClass managerClass =
        RegisteredManagerClass(As<ICustomProject>(project)->GetPersonality(), isPackage);
    TProjectOptionsClass optionsClass;
    // A project's own classes take precedence. The manager class is replaced only if the project
    // gives one, so a project may choose just the options class and keep the registered manager.
    if (const auto own = Supports<IGetProjectOptionsClass>(project)) {
        optionsClass = own->GetProjectOptionsClass();
        if (const auto ownManager = own->GetOptionsManagerClass(isPackage))
            managerClass = ownManager;
    }
    // The creator is passed on only if it can initialize options; otherwise the manager gets null
    // and the options are told that nothing initializes them.
    const bool initializes = bool(Supports<IOptionsInitializer>(creator));
    auto manager = managerClass(project, fileName, initializes ? creator : nullptr);
    return optionsClass ? optionsClass(std::move(manager), initializes)
                        : New<TProjectOptions>(std::move(manager), initializes);
}

// Keeps one factory at a time. A newcomer replaces the present one only if it also implements the
// registered class: a class derived from TPascalUpdaters takes over from it, while a plain
// TPascalUpdaters that comes after the derived one is ignored.
void RegisterPascalUpdaters(TInterfaceId factoryClass, Ref<TPascalUpdaters> factory) {
    if (RegisteredUpdatersClass) {
        if (!RegisteredUpdatersClass->IsImplementedBy(factory.Get()))
            return;
        UnRegisterPascalUpdaters(*RegisteredUpdatersClass);
    }
    RegisteredUpdatersClass = factoryClass;
    RegisteredUpdaters = factory;
    RegisterCreateUpdaters(RegisteredUpdaters);
}

void UnRegisterPascalUpdaters(TInterfaceId factoryClass) {
    // A class that was ignored or replaced does not match here, so its unregistration leaves the
    // current factory in place. With nothing registered the optional is empty and differs from any
    // class.
    if (RegisteredUpdatersClass != factoryClass)
        return;
    UnRegisterCreateUpdaters(std::exchange(RegisteredUpdaters, {}));
    RegisteredUpdatersClass.reset();
}

void RegisterProjectOptionsClass(std::string_view personality, TProjOptsManagerClass managerClass) {
    // emplace keeps an existing entry: a second class for the same personality is ignored until
    // the first is unregistered. The package table follows the same rule.
    ProjectOptionsClasses.emplace(personality, std::move(managerClass));
}

void RegisterPackageOptionsClass(std::string_view personality, TProjOptsManagerClass managerClass) {
    PackageOptionsClasses.emplace(personality, std::move(managerClass));
}

void UnregisterProjectOptionsClass(std::string_view personality) {
    // Erasing a personality that has no entry does nothing, so an unmatched call is harmless.
    ProjectOptionsClasses.erase(std::string(personality));
}

void UnregisterPackageOptionsClass(std::string_view personality) {
    PackageOptionsClasses.erase(std::string(personality));
}

}  // namespace pellam
