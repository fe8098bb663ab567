#pragma once

#include "base/Interfaces.h"

/// The personality traits that are about its projects.
namespace tavrin {

class TDocModule;
struct ICustomProject;
struct IProjectCreator;

/// Hears of a project's new file name before the project has it.
struct IProjectNamingTrait : virtual IInterface {
    virtual void ProjectRenaming(ICustomProject& project, std::string_view newFileName) = 0;
};

struct IModulesCreatorFunctionsTrait : virtual IInterface {
    virtual Ref<IProjectCreator> GetProjectCreator(std::string_view fileName) = 0;
    virtual TDocModule* CreateStandardProject(std::string_view projectName, std::string_view optionFile, bool existing,
                                              bool show, const Ref<IProjectCreator>& creator) = 0;
};

/// Which projects the commands that compile apply to.
struct IProjectCompileMenuItemTrait : virtual IInterface {
    virtual bool CanCompile(const Ref<ICustomProject>& project) = 0;
    /// What the last compile of the project made, in a dialog.
    virtual void ShowProjectInformation(const Ref<ICustomProject>& project) = 0;
};

/// The name to show for each file.
using TViewFiles = std::map<std::string, std::string>;

/// What the View menu lists of a project's units, and of its forms.
struct IViewMenuUnitItemTrait : virtual IInterface {
    virtual bool CanView() = 0;
    virtual TViewFiles GetViewFiles(ICustomProject& project) = 0;
};
struct IViewMenuFormItemTrait : virtual IInterface {
    virtual bool CanView() = 0;
    virtual TViewFiles GetViewForms(ICustomProject& project) = 0;
};
/// What View > Toggle Form/Unit does in the active module, and what it is called there.
struct IViewMenuToggleFormUnitItemTrait : virtual IInterface {
    virtual bool CanToggle() = 0;
    virtual std::string GetToggleCaption() = 0;
    virtual void Toggle() = 0;
};

}  // namespace tavrin
