#pragma once

#include <functional>
#include <string>

#include "pellam/Pellam.h"
#include "pellam/packages/modules/AncestorForms.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TDocModule;
class TEditBuffer;
class TSourceModule;
struct IModuleUpdater;
}  // namespace tavrin

namespace pellam {

class THandlerNotifiers;

/// A unit's form and the module of the form it inherits from: finding that module, watching it, and having the form
/// follow what changes in it. The module is null when the form is not inherited or its ancestor is not open; it is
/// never the unit's own module, nor one whose ancestors lead back to it.
class TAncestorLink {
public:
    /// What it takes of its handler. The references outlive it.
    struct THost {
        const TWeak<TSourceModule>& Module;
        /// The unit's source and its updater, from which the units it uses are read.
        const TWeak<TEditBuffer>& SourceBuffer;
        const Ref<IModuleUpdater>& Updater;
        const Ref<IRoot>& Root;
        /// The ancestor class of the form's class, as the unit declares it.
        const std::string& AncestorClassName;
        /// True while the form follows its ancestor or reloads: what the form does then is not the user's change.
        bool& Reloading;
        THandlerNotifiers& Notifiers;
        /// Of another unit's module: its form, and the module of the form that form inherits from; null for none.
        std::function<IRoot*(TDocModule*)> FormOf;
        std::function<TDocModule*(TDocModule*)> AncestorOf;
    };

    explicit TAncestorLink(THost host) : FHost(std::move(host)) {}

    const TWeak<TDocModule>& Module() const { return FModule; }
    /// Where the forms that this unit's form is built on are looked for, as the unit is now.
    TAncestorForms Forms() const;
    /// Looks for the ancestor's module, opening it if need be.
    void Find();
    /// Finds the ancestor's module and watches it, once. Throws when the form would be its own ancestor.
    void Watch();
    /// The ancestor's module is going away: the form stays, the link to it goes.
    void Destroyed();
    /// The ancestor's module changed: the form follows a new stream of the ancestor form.
    void Modified();

private:
    void CheckCycle() const;

    THost FHost;
    TWeak<TDocModule> FModule;
    /// The ancestor form's stream that the form last followed.
    std::string FStream;
};

}  // namespace pellam
