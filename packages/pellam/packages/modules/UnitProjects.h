#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TSourceModule;
struct ICustomProject;
struct IFormUpdater;
struct IProject;
}  // namespace tavrin

namespace pellam {

/// The projects a unit with a form belongs to, as its handler speaks to them: the unit joins a project with its
/// form's entry, and the projects that list it follow a rename of the form. A new unit whose form is to be its
/// project's main form waits for the project it joins first.
class TUnitProjects {
public:
    /// What it takes of its handler. The references outlive it.
    struct THost {
        const TWeak<TSourceModule>& Module;
        /// The form's name; empty without a form.
        const std::string& FormName;
        const Ref<IRoot>& Root;
        const Ref<IFormUpdater>& FormUpdater;
        /// The unit's name as its source declares it; empty for a source that declares none.
        std::function<std::string()> ModuleName;
        /// The projects whose files include the unit.
        std::function<std::vector<Ref<ICustomProject>>()> Owners;
    };

    explicit TUnitProjects(THost host) : FHost(std::move(host)) {}

    /// Adds the unit to the project, or else to the active one; answers the project it was added to, empty when
    /// there was none.
    Ref<IProject> Add(const Ref<ICustomProject>& project);
    /// Tells the projects that list the unit that its form is named newName now.
    void RenameForm(std::string_view newName);
    /// Undo has taken the form back to its saved state: the projects that list the unit, whose text followed its
    /// steps, are told so too.
    void Unmodified();
    /// The form becomes the main form of the next project that the unit joins.
    void SetMainFormPending(bool pending) { FMainFormPending = pending; }

private:
    THost FHost;
    bool FMainFormPending = false;
};

}  // namespace pellam
