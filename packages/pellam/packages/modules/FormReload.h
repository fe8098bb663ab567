#pragma once

#include <functional>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/DesignerState.h"

namespace tavrin {
class TSourceModule;
}

namespace pellam {

class TFormFile;

/// A unit's form read again after its file changed outside the IDE. The form comes back as it showed, and the user
/// stays where they were: on the unit's page that they were on, or on another file in front of the unit, which then
/// shows the page that it was on when the user turns to it. Whether it counts as modified is what reading it said. A
/// form that other open forms link to is not read again: they would keep pointing into the old one.
class TFormReload {
public:
    /// What it takes of its handler. The references outlive it.
    struct THost {
        const TWeak<TSourceModule>& Module;
        const Ref<IRoot>& Root;
        TFormFile& FormFile;
        /// Whether the form is the designer's top one.
        const bool& Active;
        /// Set while the form is read again, so that what reading it does counts as no edit.
        bool& Reloading;
        /// Whether the form is modified; reading it sets LoadModified when it changed the form on the way in.
        bool& Modified;
        bool& LoadModified;
        std::function<TDesignerState()> State;
        /// Closes the form and leaves the handler without one.
        std::function<void()> DropRoot;
        /// Reads the form from its file into a new root, the handler's from then on.
        std::function<void(std::string_view formFile)> LoadRoot;
        /// Whether the edit window shows the form on its Design page, and turning it there.
        std::function<bool()> DesignShown;
        std::function<void()> ShowDesign;
    };

    explicit TFormReload(THost host) : FHost(std::move(host)) {}

    /// Whether the form's file changed on disk since it was last read or written, and since it last answered so. A
    /// form whose file is gone is no change, but the user's only copy: the unit counts as modified from then on, so
    /// that Save writes the form again and closing asks first.
    bool CheckFileDate();
    /// Whether the form may be read again; throws when it changed and other forms link to it.
    bool CanReloadFile() const;
    /// Reads the form again when its file changed and nothing links to it.
    void ReloadFile();

private:
    void KeepGoneForm();

    THost FHost;
};

}  // namespace pellam
