#pragma once

#include <functional>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TEditBuffer;
class TSourceModule;
struct ICreateUpdaters;
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

class TFormFile;
struct TCreatorViews;

/// The form files that a unit opens with, one for each kind of form there is.
TStrings FormsOfUnit(std::string_view fileName);

/// A unit's form that follows its code: a unit opened to show a place in it shows that place at once, and its form
/// joins it once the form designer's library is mapped, without waiting for the library before it shows any of its
/// code. The form is read ahead behind the progress window, as it is for a unit opened with its form; after Cancel,
/// or when the form was opened by itself meanwhile, the unit stays as code. What the user typed meanwhile stays to
/// be saved.
class TFollowingForm {
public:
    /// What it takes of its handler, whose end ends the wait. The references outlive it.
    struct THost {
        const TObject& Owner;
        const TWeak<TSourceModule>& Module;
        const TWeak<TEditBuffer>& SourceBuffer;
        const Ref<IModuleUpdater>& Updater;
        const Ref<IRoot>& Root;
        TFormFile& FormFile;
        /// Reads the form with the unit file's updaters, as for a unit opened from disk.
        std::function<void(ICreateUpdaters& updaters)> Open;
    };

    explicit TFollowingForm(THost host) : FHost(std::move(host)) {}

    /// Whether the form is still to follow; until then the unit has no form to show.
    bool Pending() const { return FPending; }
    /// Answers whether the unit's form is to follow its code, and then waits for the library to open it: only for a
    /// unit opened from disk to show a place in it, while the library is not mapped, with a form that is not open by
    /// itself.
    bool Defer(const TCreatorViews& creator);

private:
    /// The library is mapped and the form read ahead: the form joins the unit, whose code shows already.
    void Open();

    THost FHost;
    bool FPending = false;
};

}  // namespace pellam
