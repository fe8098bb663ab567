#pragma once

#include <functional>
#include <optional>

#include "base/Event.h"
#include "base/IniFile.h"
#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/DesignerState.h"

inline namespace dravel {
struct IOTAProcess;
}

namespace tavrin {
class TSourceModule;
}

namespace pellam {

/// How a unit's form stands in a desktop: whether it shows and whether it was on top. A form that a desktop shows
/// before the main window is there comes to the front again once that window shows, so that it does not end up
/// behind it. Counted, so that a wait for the main window lets go of a form that went meanwhile.
class TFormDesktop : public virtual TObject {
public:
    /// What it takes of its handler. The references outlive it.
    struct THost {
        const TWeak<TSourceModule>& Module;
        const Ref<IRoot>& Root;
        /// Whether the form is the designer's top one.
        const bool& Active;
        std::function<TDesignerState()> State;
    };

    /// Follows the debugger's processes: a form in a window of its own, and the design windows, hide while a program
    /// runs when "Hide designers on run" is ticked, and show again as they were when the last one ends.
    explicit TFormDesktop(THost host);

    void Save(TCustomIniFile& desktop) const;
    void Load(TCustomIniFile& desktop);

private:
    void OnMainFormShown();
    void ProcessCreated();
    void ProcessDestroyed(const Ref<IOTAProcess>& process);

    THost FHost;
    /// The form's window was shown when the run began; one that the user had hidden stays hidden.
    bool FHiddenForRun = false;
    /// While a form waits for the main window to show.
    std::optional<TEventBase::THandlerId> FMainFormShownHandler;
};

}  // namespace pellam
