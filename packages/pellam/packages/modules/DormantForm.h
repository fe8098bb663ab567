#pragma once

#include <functional>
#include <string>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TDocModule;
class TSourceModule;
}  // namespace tavrin

namespace pellam {

/// A unit's form put to sleep and woken again. A dormant form keeps its stream but no live components, so that a
/// unit that is open but not in view costs little; the module's dormant flag says so to the rest of the IDE. The
/// designer wakes the form when it is needed, and the handler then looks again for an ancestor form that was not
/// open when the form went to sleep.
class TDormantForm {
public:
    /// What it takes of its handler. The references outlive it.
    struct THost {
        const TWeak<TSourceModule>& Module;
        const Ref<IRoot>& Root;
        /// The ancestor class of the form's class and the module of that ancestor's form, null when it is not open.
        const std::string& AncestorClassName;
        const TWeak<TDocModule>& AncestorModule;
        /// Reads the form's name and class again and finds its ancestor's module.
        std::function<void()> InitFormData;
    };

    explicit TDormantForm(THost host) : FHost(std::move(host)) {}

    void MakeFormDormant();
    /// Asks the designer to wake the form; it tells Resurrected once it is awake.
    void ResurrectForm();
    void Resurrected();

private:
    THost FHost;
};

}  // namespace pellam
