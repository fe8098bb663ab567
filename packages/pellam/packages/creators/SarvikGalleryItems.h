#pragma once

#include "pellam/Pellam.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/repository/gallery/NewItems.h"

namespace tavrin {
class TDocModule;
struct ICustomProject;
struct ICustomProjectGroupProject;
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
    /// Makes a blank form of the ancestor in the project; the project is empty when none is open.
    using TBlankFormMaker = TDocModule* (*)(const Ref<ICustomProject>& project, std::string_view ancestor);

    void Selected(TBrowseOption) override { CreateFormOnceLoaded({}); }
    /// Adds the form to the active project once the form designer has loaded, its library mapped off the main
    /// thread; the item is gone by then, so what makes the form goes on its own.
    void CreateFormOnceLoaded(std::string ancestor);
    virtual TDocModule* CreateEmptyForm(TDocModule* project, std::string_view ancestor);
    /// Makes the form now, through the item's maker. The form that choosing the item makes once the designer has
    /// loaded comes from the maker alone, as the item may be gone by then.
    virtual TDocModule* CreateBlankForm(const Ref<ICustomProject>& project, std::string_view ancestor);
    virtual TBlankFormMaker BlankFormMaker() const = 0;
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

/// The gallery's category of the forms of the active project, to inherit from.
inline constexpr char InheritableItemsCategory[] = "Quorvel.Sarvik.Inheritable";

/// Makes a new form that inherits from a form of the project: Name is that form, FileName its unit.
class TProjectFormTemplate : public TGalleryTemplate {
public:
    TProjectFormTemplate() { Operations = TGalleryItemOperation::AddsToProject; }

    /// That of the form's file.
    TTimeStamp GetFileDate() const override;
    TBrowseOptions GetBrowseOptions() const override { return TBrowseOption::Inherit; }

    /// As the project lists the form: "TFrame" for a frame.
    std::string DesignClass;
};
using TProjectFormTemplateClass = std::function<std::unique_ptr<TProjectFormTemplate>()>;

/// A personality's own kind of item for the forms of its projects.
void RegisterProjFormTemplateClass(TProjectFormTemplateClass templateClass, std::string_view personality);
void UnregisterProjFormTemplateClass(std::string_view personality);
/// The class registered first for the current personality; empty when it has none.
TProjectFormTemplateClass ProjectFormTemplateClass();
/// An item for each form among a project's entries, of the class the current personality registered.
void AddProjectFormTemplates(const TFileEntries& entries, TGalleryItems& items);

/// Opens the ancestor's unit and adds a new unit to the active project whose form inherits from that one.
class TPascalProjectFormTemplate : public TPascalItem<TProjectFormTemplate> {
protected:
    void Selected(TBrowseOption option) override;
};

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
