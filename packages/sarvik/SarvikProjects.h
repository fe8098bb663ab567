#pragma once

#include "sarvik/Sarvik.h"
#include "tavrin/projects/files/ProjectFileUtils.h"

namespace sarvik {

/// Opens and creates the personality's projects. The extension of the main source tells a package from the rest.
class TSarvikProjectTraits : public IProjectCreationTrait, public IMSBProjectCreationTrait, public IModuleCreatorTrait {
public:
    TDocModule* CreateProjectModule(const Ref<IInterface>& creator, std::string_view projectType,
                                    const Ref<IXMLDocument>& doc) override;
    TDocModule* CreateMSBProjectModule(const Ref<IInterface>& creator, std::string_view projectType) override;
    TDocModule* LoadProjectModule(std::string_view fileName, std::string_view fileSystem, std::string_view projectType,
                                  const Ref<IXMLDocument>& doc) override;
    TDocModule* LoadMSBProjectModule(std::string_view fileName, std::string_view projectType,
                                     const Ref<IXMLDocument>& doc, const Ref<IMSProjectFile>& msProject) override;

    /// The types are "Console", "Application", "Library" and "Package"; and "Unit" and "Form".
    Ref<IInterface> MakeProjectCreator(std::string_view creatorType, const Ref<IInterface>& creator) override;
    Ref<IInterface> MakeModuleCreator(std::string_view creatorType, const Ref<IInterface>& creator) override;

private:
    TDocModule* Create(const Ref<IInterface>& creator, std::string_view projectType, bool supportMSBuild);
};

}  // namespace sarvik
