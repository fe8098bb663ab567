#pragma once

#include "base/Interfaces.h"
#include "controls/PropertySheets.h"

inline namespace dravel {
struct IOTAProcess;
}

namespace drossel {

class TVornDebugOptions;

/// The options that a page shows for the process, or the global ones when there is none. Null without either.
TVornDebugOptions* OptionsForProcess(const Ref<IOTAProcess>& process);

/// A page of the native debugger's options. In the environment options it edits the global options; in the options
/// of one process, that process's copy, which is never saved. It fills itself once and applies itself after OK.
class TVornOptionsSheet : public TPropertySheet {
public:
    explicit TVornOptionsSheet(const TPageDescription& description);

protected:
    virtual void Fill(const TVornDebugOptions& options) = 0;
    virtual void Apply(TVornDebugOptions& options) = 0;

private:
    void Load(const Ref<IOTAProcess>& process);
    void Store();

    /// Held, so that the process's copy outlives a process that ends while the dialog is open.
    Ref<IOTAProcess> FProcess;
    bool FLoaded = false;
    bool FStored = false;
};

}  // namespace drossel
