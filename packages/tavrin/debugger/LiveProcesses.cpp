#include "tavrin/debugger/LiveProcesses.h"

#include <algorithm>
#include <iterator>

#include "base/Format.h"
#include "plugin-api/Debugger.h"
#include "tavrin/debugger/DebugMgrOpts.h"
#include "tavrin/debugger/ProcessStates.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

TModalResult AskToOverwriteOptions(IOTAProcess& process) {
    return MessageDlg(Format("The options for %s have been set locally.  Do you want to overwrite these local options "
                             "with the global debugger options?",
                             ProcessDisplayName(process)),
                      TMsgDlgType::Confirmation, {Yes, No, NoToAll, YesToAll, Help}, 5006);
}

}  // namespace

void TLiveProcesses::Add(const Ref<IOTAProcess>& process, Ref<IOTAProcessNotifier> notifier) {
    const auto options = std::make_shared<TDebugMgrOptions>(process);
    options->Assign(FHost.Global.Values());
    options->OnChanged.Add([process] {
        if (const auto debugger = OwningDebugger(process))
            debugger->DebugOptionsChanged(process);
    });
    auto slot = std::make_unique<TNotifierSlot<IOTAProcess>>();
    slot->Add(process, std::move(notifier));
    FProcesses.push_back({options, std::move(slot)});
}

void TLiveProcesses::Remove(const Ref<IOTAProcess>& process) {
    const auto found = std::ranges::find(FProcesses, Local(process), &TLive::Options);
    if (found == FProcesses.end())
        return;
    found->Notifier->Remove();
    FProcesses.erase(found);
}

std::shared_ptr<TDebugMgrOptions> TLiveProcesses::Local(const Ref<IOTAProcess>& process) const {
    for (const TLive& live : FProcesses)
        if (live.Options->Process() == process)
            return live.Options;
    return nullptr;
}

TDebugMgrOptions& TLiveProcesses::Options(const Ref<IOTAProcess>& process) {
    const auto local = Local(process);
    return local ? *local : FHost.Global;
}

void TLiveProcesses::AddEventLogOptionType(std::string_view name, bool listed) {
    for (const TLive& live : FProcesses)
        live.Options->AddEventLogOptionType(name, listed);
}

void TLiveProcesses::TakeGlobalOptions() {
    TModalResult answer = TModalResult::None;
    std::vector<std::shared_ptr<TDebugMgrOptions>> all;  // The list may change while the user is asked.
    std::ranges::transform(FProcesses, std::back_inserter(all), &TLive::Options);
    for (const auto& each : all) {
        TDebugMgrOptions& options = *each;
        if (options.LocalOverRide) {
            if (std::exchange(options.OverridePrompted, true))
                continue;
            if (answer != YesToAll && answer != NoToAll)
                answer = AskToOverwriteOptions(*options.Process());
            if (answer != Yes && answer != YesToAll)
                continue;
            options.LocalOverRide = false;
        }
        options.Assign(FHost.Global.Values());
        if (const auto debugger = OwningDebugger(options.Process()))
            debugger->ReplaceProcessOptionsWithGlobal(options.Process());
    }
}

}  // namespace tavrin
