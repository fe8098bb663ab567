#pragma once

#include <functional>
#include <string>

#include "pellam/packages/modules/FormLoad.h"
#include "plugin-api/Notifier.h"

namespace tavrin {
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

class TUnitProjects;

/// The opening of a unit's form as its module opens, or once it follows the unit's code: the form's designer chosen,
/// the form read from its file or made by the module's creator, the form's updater taking over from the unit's, and
/// what the creator and the user are told of it. A unit whose form is already open by itself gives way to that
/// module. Made for one opening from the handler's state, which it reads and sets.
class TUnitFormOpen {
public:
    /// The unit's handler, as the opening reads and sets it. The references outlive the form that is opened.
    struct THost {
        /// The handler, whose end drops the checks that wait for the form.
        const TObject& Owner;
        TSourceModule& Module;
        const TWeak<TEditBuffer>& SourceBuffer;
        /// The handler among the module's handlers, which leaves them when the form is open by itself.
        IOTANotifier& Handler;
        /// The unit as the form's designer knows it.
        IDesignerModule& Designed;
        Ref<IComponentDesigner>& Designer;
        /// The unit's updater; the form's once the form is open.
        Ref<IModuleUpdater>& Updater;
        Ref<IFormUpdater>& FormUpdater;
        Ref<IRoot>& Root;
        std::string& AncestorClassName;
        /// Set while the designer reads a stored form.
        bool& Loading;
        bool& LoadModified;
        bool& Modified;
        /// The form's name and class, filled in once the root is there.
        const std::string& FormName;
        const std::string& FormClassName;
        TUnitProjects& Projects;
        /// Opens the units of the frames that a stored form places.
        std::function<void(const std::string& formFile)> OpenFrames;
        /// Takes the form's name and class from its root.
        std::function<void()> InitFormData;
        /// The form's editor, which the creator of a new unit is handed.
        std::function<Ref<IOTAFormEditor>()> FormEditor;
    };

    explicit TUnitFormOpen(THost host) : FHost(std::move(host)) {}

    /// Chooses the designer and reads the form, or has the creator make it; a unit without a form designer opens
    /// as code.
    void Open(ICreateUpdaters& updaters, const TCreatorViews& creator);
    /// A form read whole in place of the one that its unit opened with, as a recovered form is, may be named anew:
    /// the unit is then known by the form's new name, whose class its text declares once both are back, without an
    /// edit of that text.
    void FollowRoot();

private:
    THost FHost;
};

}  // namespace pellam
