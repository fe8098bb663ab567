/*
 * Picks the options that a page works on and decides when they are read and written. The messages
 * handled in the constructor lead to Load, which remembers the process and calls the page's Fill,
 * and to Store, which finds the options again and calls Apply.
 */
#include "drossel/options/VornOptionsSheet.h"

#include "base/Scope.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tavrin/debugger/DebugProcessOptDlg.h"
#include "tavrin/services/AppStrs.h"

namespace drossel {

TVornDebugOptions* OptionsForProcess(const Ref<IOTAProcess>& process) {
    if (const auto own = Supports<TProcess>(process))
        return &own->DebugOptions();
    return GlobalVornDebuggerOptions();
}

TVornOptionsSheet::TVornOptionsSheet(const TPageDescription& description) : TPropertySheet(description) {
    // The options of one process tell the page which process first; the environment options only say "fill".
    On<tavrin::TLoadDebugOptionsMessage>(
        [this](tavrin::TLoadDebugOptionsMessage& message) { Load(message.Options.Process()); });
    On<TLoadMessage>([this] {
        // A page already loaded for a process must not be filled again with the global options.
        if (!FLoaded)
            Load(nullptr);
    });
    On<TStoreMessage>([this] { Store(); });
    On<tavrin::TStoreDebugOptionsMessage>([this] { Store(); });
}

void TVornOptionsSheet::Load(const Ref<IOTAProcess>& process) {
    FProcess = process;
    FLoaded = true;
    if (const TVornDebugOptions* options = OptionsForProcess(FProcess))
        Fill(*options);
}

void TVornOptionsSheet::Store() {
    // Either store message may come first, and only the first is acted on. Apply may move data out
    // of the page, so it must not run twice.
    if (std::exchange(FStored, true))
        return;
    TVornDebugOptions* options = OptionsForProcess(FProcess);
    if (!options)
        return;
    {
        const auto update = Updating(*options);
        // The inner block ends the update before the options are saved.
        Apply(*options);
    }
    if (tavrin::HasAppIniFile())
        options->SaveOptions(tavrin::AppIniFile());
}

}  // namespace drossel
