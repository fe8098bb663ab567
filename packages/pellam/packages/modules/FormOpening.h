#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/Creators.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/services/modules/Creators.h"

namespace tavrin {
struct IFormUpdater;
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

/// What opening a unit's form needs besides the handler's own state: the views of the module's creator, the choice
/// of the form's designer, what is read of a form file before the designer reads it, and the checks made once the
/// form is open.

/// The views of itself that the creator of a new module offers, all empty for a module opened from disk.
struct TCreatorViews {
    explicit TCreatorViews(const Ref<IInterface>& creator);

    bool GetExisting() const;
    /// What the form designer is handed.
    Ref<IOTACreator> ForDesigner() const;

    Ref<IModuleCreator> Module;
    Ref<IToolModuleCreator> Tool;
    Ref<IOTAModuleCreator> Plugin;
    Ref<IInterface> Any;
};

/// The designer of the unit's form, and in formExtension the extension of its form file; empty for a unit without
/// a form. The form designer loads with the first unit that has a form.
Ref<IComponentDesigner> ChooseFormDesigner(IModuleUpdater& updater, const std::string& sourceName,
                                           std::string& formExtension);

/// The class of the form file's root, as the file names it; empty when it names none. A form file read ahead from
/// disk has its binary stream made ready for the designer. Throws what the reading of the form met.
std::string FormClassToRead(const std::string& formFile, bool fromDisk);

/// Whether a form's text has components of its own, beside its root: objects, inherited or inline ones. False for a
/// blank text; throws EFormError, saying where, for any other text that is no form.
bool FormTextHasObjects(std::string_view text);

/// A form's binary stream, made ahead of the module that shows the form, which reads it in place of the form file's
/// text; handed out once. Kept for one form file at a time, on the main thread.
void SetFormStreamAhead(std::string formFile, std::string stream);
std::optional<std::string> TakeFormStreamAhead(std::string_view formFile);

/// Runs `then` once the root is made or read: at once, unless it waits for the design library.
void WhenRootOpen(IRoot* root, std::function<void()> then);

/// A unit saved without its form, or a form without its unit, would make the program stop when it loads the form.
/// The module is still being made when this runs: the message shows once it is whole, from the event loop, unless
/// the receiver has gone by then.
void ReportComponentsWithoutFields(const TObject* receiver, IRoot& root, IFormUpdater& form,
                                   std::string_view formClassName, std::string_view sourceFileName);

}  // namespace pellam
