/*
 * Edits one set of debugger options in a dialog of property sheets. A load message broadcast
 * before the dialog opens hands the pages the values, and a store message after acceptance hands
 * them the same object to write to. On cancel no store message goes out.
 */
#include "tavrin/debugger/DebugProcessOptDlg.h"

#include "base/Scope.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/ui/BaseOptionsForm.h"

namespace tavrin {
namespace {

class TDebuggerProcessOptDialog : public TBaseOptionsForm {
public:
    TDebuggerProcessOptDialog(const Ref<IOTAProcess>& process, const TStrings& pageClasses) {
        if (process)
            SetCaption("Temporary Process Options for " + ProcessDisplayName(*process));
        Pages().Add("TDebuggerLogOptionsPage");
        for (const std::string& className : pageClasses)
            if (!Pages().Find(className))
                Pages().Add(className);
    }
};

}  // namespace

bool EditDebugOptions(TDebugMgrOptions& options, const TStrings& pageClasses) {
    TDebuggerProcessOptDialog dialog(options.Process(), pageClasses);
    dialog.Pages().Broadcast(TLoadDebugOptionsMessage(options));
    options.OverridePrompted = false;
    if (!EnvironmentOptions().Edit(dialog))
        return false;

    options.LocalOverRide = options.Process() != nullptr;
    // While the guard lives, the changes that the pages make one by one are gathered into one
    // announcement.
    const auto update = Updating(options);
    dialog.Pages().Broadcast(TStoreDebugOptionsMessage(options));
    return true;
}

}  // namespace tavrin
