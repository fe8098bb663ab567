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
/// or where it cannot be read, the unit stays as code and offers its form, read when the Design tab or Toggle
/// Form/Unit asks for it; when the form was opened by itself meanwhile, the unit stays as code. What the user typed
/// meanwhile stays to be saved.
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
        /// Whether the unit's form is known: set once the form was to join the unit.
        bool& FormChecked;
        /// Reads the form with the unit file's updaters, as for a unit opened from disk.
        std::function<void(ICreateUpdaters& updaters)> Open;
        /// Turns the top edit window from the unit's Design page, where it shows, to its code.
        std::function<void()> ShowCode;
        /// Turns the top edit window to its Design page.
        std::function<void()> ShowDesign;
    };

    explicit TFollowingForm(THost host) : FHost(std::move(host)) {}

    /// Whether the form is still to follow; until then the unit has no form to show.
    bool Pending() const { return FPending; }
    /// Whether the form that was to follow was not read, after Cancel or a failure: the unit offers it.
    bool Offered() const { return FOffered; }
    /// Answers whether the unit's form is to follow its code, and then waits for the library to open it: only for a
    /// unit opened from disk to show a place in it, while the library is not mapped, with a form that is not open by
    /// itself.
    bool Defer(const TCreatorViews& creator);
    /// The form offered is asked for: it is read, behind the progress window, and its Design page shows then. Answers
    /// whether there was one to read.
    bool Request();

private:
    /// Waits for the library, then reads the form ahead; `show` turns to the Design page once the form joined.
    void Follow(bool show);
    /// The library is mapped and the form read ahead: the form joins the unit, whose code shows already.
    void Open(bool show);
    /// The form was not read: the unit offers it.
    void Offer();

    THost FHost;
    bool FPending = false;
    bool FOffered = false;
};

}  // namespace pellam
