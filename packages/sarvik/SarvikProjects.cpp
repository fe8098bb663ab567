/*
 * Creates and loads the modules of Pascal projects. The creating and loading methods of
 * TSarvikProjectTraits gather what they are given into a TProjectOrigin and meet in NewProject,
 * which chooses the program or the package class by the name of the main source. For a new project
 * that name comes from the creator's source, for a stored one from what is stored. TNative gives
 * both classes the same icon, module handlers and code interface.
 */
#include "sarvik/SarvikProjects.h"

#include "base/Paths.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/ProjectHandler.h"
#include "pellam/personality/project/SarvikCodeIProject.h"
#include "pellam/personality/registration/PascalOpenHandlers.h"
#include "plugin-api/Creators.h"
#include "plugin-api/Personalities.h"
#include "sarvik/ProjectItems.h"
#include "tavrin/services/AppStrs.h"

namespace sarvik {
namespace {

// Programs and packages need the same additions over different bases, so the base is a parameter
// and its constructors are taken over as they are.
template <class TBase>
class TNative : public TBase {
public:
    using TBase::TBase;

    std::string GetMainIcon() override { return DefaultProjectIcon(); }

protected:
    // The assignment replaces the whole list of imports, so anything put there earlier is dropped.
    void InstallModuleHandlers() override {
        // Each is put in front of those before it.
        this->FImports = {fnUserToolsFile, Concat({MSBTargetLocation, "Mirtane.Sarvik.Targets"})};
        // First, since the other handlers parse the source as they come.
        this->GetModuleIntf()->AddModuleHandler(New<TProjectItems>(*this));
        TSarvikProjectModuleHandler::Install(*this);
    }

    Ref<TCodeIDocModule> CreateModuleIntf() override {
        // Chosen while compiling: the branch that does not fit the base is discarded, where a
        // plain if would need both to compile for each base.
        if constexpr (std::is_base_of_v<TBaseSarvikPackageProject, TBase>)
            return New<TSarvikCodeIPackageProject>(this);
        else
            return New<TSarvikCodeIProject>(this);
    }

    // The code interface is told first, while the project is still whole; the base class begins
    // its own teardown after that. Packages take the same path, so their interface must answer to
    // TSarvikCodeIProject as well.
    void BeforeDestruction() override {
        As<TSarvikCodeIProject>(this)->BeforeProjectDestruction();
        TBase::BeforeDestruction();
    }
};

using TSarvikProject = TNative<TBaseSarvikProject>;
using TSarvikPackageProject = TNative<TBaseSarvikPackageProject>;

// Create passes a creator and Load passes none, hence the open list of arguments. The origin is
// taken by value because it may be changed before it is moved on.
template <class... TCreator>
TDocModule* NewProject(TProjectOrigin origin, std::string_view mainSource, const TCreator&... creator) {
    if (!IsPackageSource(mainSource))
        return NewModule<TSarvikProject>(std::move(origin), sSarvikPersonality, creator...);
    // Overrides the type the caller gave, so a project whose main source is a package's is a
    // "Package" whatever was asked for.
    origin.ProjectType = "Package";
    return NewModule<TSarvikPackageProject>(std::move(origin), sSarvikPersonality, creator...);
}

TDocModule* Load(const TProjectOrigin& origin) {
    return NewProject(origin, StoredMainSourceName(origin, sSarvikPersonality));
}

}  // namespace

TDocModule* TSarvikProjectTraits::Create(const Ref<IInterface>& given, std::string_view projectType,
                                         bool supportMSBuild) {
    // Without a given creator one is made from the type: "Console" leads to TPascalConsoleCreator
    // with an empty file name. An unknown type gives no creator, and that, like a creator without
    // a source, ends in a null module.
    const auto creator = Supports<IProjectCreator>(given ? given : MakeProjectCreator(projectType, {}));
    const auto source = creator ? creator->GetSource() : nullptr;
    if (!source)
        return nullptr;
    // The source serves here only for its name, which decides between program and package; the
    // creator itself goes on to the new module.
    return NewProject({.ProjectType = std::string(projectType), .SupportMSBuild = supportMSBuild}, source->GetName(),
                      creator);
}

TDocModule* TSarvikProjectTraits::CreateProjectModule(const Ref<IInterface>& creator, std::string_view projectType,
                                                      const Ref<IXMLDocument>&) {
    // It would be converted and saved at once.
    return Create(creator, projectType, UseMSBuildSarvik());
}

TDocModule* TSarvikProjectTraits::CreateMSBProjectModule(const Ref<IInterface>& creator, std::string_view projectType) {
    return Create(creator, projectType, true);
}

// An upgraded project that is already there is returned at once, and the old file is then not
// loaded.
TDocModule* TSarvikProjectTraits::LoadProjectModule(std::string_view fileName, std::string_view fileSystem,
                                                    std::string_view projectType, const Ref<IXMLDocument>& doc) {
    // Converting it again would write over what has been done since.
    if (TDocModule* converted = CheckAndOpenUpgradedProject(fileName, false))
        return converted;
    // SupportMSBuild and MSProjectFile are not named, so they keep their defaults;
    // LoadMSBProjectModule sets both.
    return Load({.FileName = std::string(fileName),
                 .FileSystem = std::string(fileSystem),
                 .ProjectType = std::string(projectType),
                 .Document = doc});
}

TDocModule* TSarvikProjectTraits::LoadMSBProjectModule(std::string_view fileName, std::string_view projectType,
                                                       const Ref<IXMLDocument>& doc,
                                                       const Ref<IMSProjectFile>& msProject) {
    return Load({.FileName = std::string(fileName),
                 .ProjectType = std::string(projectType),
                 .Document = doc,
                 .SupportMSBuild = true,
                 .MSProjectFile = msProject});
}

// The creator passed in belongs to a plug-in and lends only its file name; the one returned is
// always new. Types are compared without regard to case, and an unknown one gives null, on which
// Create gives up.
Ref<IInterface> TSarvikProjectTraits::MakeProjectCreator(std::string_view creatorType, const Ref<IInterface>& creator) {
    const auto plugIn = Supports<IOTAProjectCreator>(creator);
    const std::string fileName = plugIn ? plugIn->GetFileName() : "";
    if (SameText(creatorType, "Application"))
        return New<TPascalApplicationCreator>(fileName);
    if (SameText(creatorType, "Console"))
        return New<TPascalConsoleCreator>(fileName);
    if (SameText(creatorType, "Library"))
        return New<TPascalLibraryCreator>(fileName);
    return SameText(creatorType, "Package") ? New<TPascalPackageCreator>(fileName) : nullptr;
}

Ref<IInterface> TSarvikProjectTraits::MakeModuleCreator(std::string_view creatorType, const Ref<IInterface>& creator) {
    const auto plugIn = Supports<IOTAModuleCreator>(creator);
    // Without a plug-in's creator the file, form and ancestor names are all left at their
    // defaults.
    if (SameText(creatorType, "Form"))
        return New<TPascalFormUnitCreator>(plugIn ? TFormNames{.FileName = plugIn->GetImplFileName(),
                                                               .FormName = plugIn->GetFormName(),
                                                               .AncestorName = plugIn->GetAncestorName()}
                                                  : TFormNames{});
    return SameText(creatorType, "Unit") ? New<TPascalUnitCreator>(plugIn ? plugIn->GetImplFileName() : "") : nullptr;
}

}  // namespace sarvik
