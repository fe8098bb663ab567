#pragma once

#include "pellam/Pellam.h"
#include "plugin-api/Personalities.h"
#include "tavrin/repository/gallery/NewItems.h"

namespace tavrin {
class TDocModule;
struct ICustomProject;
struct IProjectCreator;
struct ISourceCreator;
}  // namespace tavrin

/// The bases of the gallery items that make Pascal projects, units and forms.
namespace pellam {

/// Adds a blank form to a project, by default the active one.
class TNewFormItem : public TNewQuorvelTemplate {
public:
    TDocModule* CreateForm(TDocModule* project) { return CreateEmptyForm(project, {}); }

protected:
    void Selected(TBrowseOption) override { CreateForm(nullptr); }
    virtual TDocModule* CreateEmptyForm(TDocModule* project, std::string_view ancestor);
    /// The project is empty when none is open.
    virtual TDocModule* CreateBlankForm(const Ref<ICustomProject>& project, std::string_view ancestor) = 0;
};

class TNewSarvikProjectItem : public TNewProjectItem {
public:
    /// Empty unless projects are named at once; then the user chooses it, or aborts.
    std::string GetProjectFileName() override;
    bool UseMSBuild() const;

protected:
    void Selected(TBrowseOption option) override;
    virtual std::string GetFileNameMask() const { return "Project%d.spr"; }
    virtual std::string GetProjectType() const { return "Application"; }
    /// These two ask the current personality's IModulesCreatorFunctionsTrait, and answer nothing without one.
    virtual Ref<IProjectCreator> GetProjectCreator();
    virtual Ref<ICustomProject> CreateStandardProject(std::string_view projectName, std::string_view optionFile,
                                                      bool existing, bool show, const Ref<IProjectCreator>& creator);
};

class TNewApplicationItem : public TNewSarvikProjectItem {};

class TNewPackageItem : public TNewSarvikProjectItem {
public:
    std::string GetProjectFileName() override;

protected:
    std::string GetFileNameMask() const override { return "Package%d.spk"; }
};

/// An item of the native Pascal personality.
template <class TBase>
class TPascalItem : public TBase {
public:
    std::string GetPersonality() const override { return sSarvikPersonality; }
};

using TNewPascalApplicationItem = TPascalItem<TNewApplicationItem>;
using TNewPascalFormItem = TPascalItem<TNewFormItem>;
// TODO(designer): TPascalProjectFormTemplate, over TProjectFormTemplate.

/// Makes a module of the active project from a creator.
class TCreatorTemplate : public TPascalItem<TNewQuorvelTemplate> {
protected:
    void Selected(TBrowseOption option) override;
    /// Nothing when there is nothing to make.
    virtual Ref<ISourceCreator> GetCreator() = 0;
};

/// Whether the active project may get forms of that designer.
bool IsCorvinDesignerActive();
bool IsTesselDesignerActive();

}  // namespace pellam
