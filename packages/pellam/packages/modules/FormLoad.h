#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TEditBuffer;
class TSourceModule;
struct ICreateUpdaters;
struct IFormUpdater;
}  // namespace tavrin

namespace pellam {

struct TCreatorViews;

/// Closes the form, if there is one, and lets go of it; what the closing throws is reported.
void CloseRoot(Ref<IRoot>& root);

/// The reading of a unit's form as its module opens: from the form file, or made by the creator of a new module, as
/// that creator says. Made for one load from the handler's state, which it reads and sets. A form that cannot be read
/// is reported, unless the user cancelled it, and the unit then opens without a form, unmodified.
class TFormLoad {
public:
    /// The unit's handler, as the load reads and sets it.
    struct THost {
        TSourceModule& Module;
        TEditBuffer& SourceBuffer;
        /// The unit as the form's designer knows it.
        IDesignerModule& Designed;
        IComponentDesigner& Designer;
        /// Opens the units of the frames that a stored form places.
        std::function<void(const std::string& formFile)> OpenFrames;
        Ref<IRoot>& Root;
        Ref<IFormUpdater>& FormUpdater;
        std::string& AncestorClassName;
        /// Set while the designer reads a stored form.
        bool& Loading;
        /// Whether the reading changed the form at the user's word, and so the unit is modified.
        bool& LoadModified;
        bool& Modified;
    };

    explicit TFormLoad(THost host) : FHost(std::move(host)) {}

    /// Reads the form whose file has that extension beside the unit, or has the creator make it.
    void Load(ICreateUpdaters& updaters, const TCreatorViews& creator, std::string_view formExtension);

private:
    THost FHost;
};

}  // namespace pellam
