#include <QPushButton>

#include "base/Format.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/DebuggerAbilities.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/platforms/Deployment.h"
#include "tavrin/debugger/AttachDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/EndingDebugger.h"
#include "tavrin/debugger/LoadProcessDlg.h"
#include "tavrin/debugger/views/ExprDlg.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

constexpr std::string_view DebuggerSwitch = "-debugger=";

}  // namespace

// Ending

void TDebuggerMgr::Reset() {
    if (const auto ending = Supports<IEndingDebugger>(FCurrent))
        ending->EndCurrentThen(true, false, {});
    else if (FCurrent)
        FCurrent->Reset();
}

void TDebuggerMgr::Detach() {
    if (const auto ending = Supports<IEndingDebugger>(FCurrent))
        ending->EndCurrentThen(false, true, {});
    else if (FCurrent)
        FCurrent->Detach();
}

bool TDebuggerMgr::DetachAll() {
    return std::ranges::all_of(GetDebuggers(), [](const auto& debugger) { return debugger->DetachAll(); });
}

// Inspection

bool TDebuggerMgr::InspectingSupported() {
    return OnCanInspectQuery && OnCanInspectQuery() && std::ranges::any_of(GetDebuggers(), [](const auto& debugger) {
               return bool(Supports<IOTADebuggerInspector>(debugger));
           });
}

bool TDebuggerMgr::CanInspect() {
    const TOTAProcessState state = GetProcessState();
    return GetCurrentProcess() && state != TOTAProcessState::Running && state != TOTAProcessState::Stopping;
}

void TDebuggerMgr::DoInspect(std::string_view expression, std::string_view fileName, int line) {
    const auto inspector = Supports<IOTADebuggerInspector>(FCurrent);
    if (!inspector)
        return;
    std::optional<std::string> asked;
    if (expression.empty()) {
        asked = InspectDialog();
        if (!asked || asked->empty())
            return;
        expression = *asked;
    }
    fileName.empty() ? inspector->Inspect(expression) : inspector->InspectAtSource(expression, fileName, line);
}

// The command line

bool TDebuggerMgr::ProcessCommandLine(const TStrings& words, bool checkOnly) {
    TStrings rest = words;
    std::optional<std::string> requested;
    if (const auto found = std::ranges::find_if(rest, [](const std::string& word) {
            return StartsText(word, DebuggerSwitch);
        });
        found != rest.end()) {
        requested = found->substr(DebuggerSwitch.size());
        rest.erase(found);
    }

    std::string known;
    for (const auto& debugger : GetDebuggers()) {
        const auto parser = Supports<IOTADebuggerCommandLineParser>(debugger);
        if (!parser)
            continue;
        const std::string own = parser->GetCommandLineSwitch();
        known += Format("%s%s (%s%s)", CRLF, debugger->GetDisplayableDebuggerName(), DebuggerSwitch, own);
        const TStrings older = parser->GetOldCommandLineSwitches();
        const auto matches = [&](const std::string& name) { return SameText(name, *requested); };
        if (!requested || matches(own) || std::ranges::any_of(older, matches))
            return parser->ParseCommandLine(rest, checkOnly);
    }

    MarrowGoodies = false;
    if (!requested)
        return false;
    if (known.empty())
        throw ENonAIRException(
            Format("The specified debugger '%s' is not registered.  There are no registered debuggers", *requested));
    throw ENonAIRException(Format("The specified debugger '%s' is not registered.  Use one of the following "
                                  "registered debuggers:",
                                  *requested) +
                           std::string(CRLF) + known);
}

bool TDebuggerMgr::CheckCommandLineForDebugProcess(const TStrings& words) {
    return ProcessCommandLine(words, true);
}

bool TDebuggerMgr::ParseCommandLine(const TStrings& words) {
    return ProcessCommandLine(words, false);
}

std::string TDebuggerMgr::GetCommandLineInfo() {
    std::string info;
    for (const auto& debugger : GetDebuggers())
        if (const auto parser = Supports<IOTADebuggerCommandLineParser>(debugger))
            if (const std::string text = parser->GetCommandLineInfo(); !text.empty())
                info += Concat({text, CRLF});
    return info;
}

}  // namespace tavrin
