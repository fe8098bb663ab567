#include "tavrin/services/utils/IDEInfo.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/DebugManager.h"
#include "plugin-api/Personalities.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/PersonalityTraits.h"
#include "tavrin/services/resources/VerInf.h"

namespace tavrin {
namespace {

const TVersionInfo& IDEVersionInfo() {
    static const TVersionInfo info = [] {
        TVersionInfo shipped;
        shipped.LoadFromResource("VersionInfo.ini");
        return shipped;
    }();
    return info;
}

}  // namespace

std::string IDEVersionValue(std::string_view key) {
    return IDEVersionInfo().Keys.Value(key);
}

std::string GetVersionInfoValue(std::string_view langCharset, std::string_view key) {
    const TVersionInfo& info = IDEVersionInfo();
    return SameText(langCharset, Format("%.4x%.4x", info.Locale(), info.CodePage())) ? info.Keys.Value(key) : "";
}

std::string GetFixedFileVersion() {
    return Format("%d.%d", IDEVersionInfo().Release(), IDEVersionInfo().Build());
}

bool ReadAppIniFlag(std::string_view section, std::string_view ident, bool fallback) {
    const auto text = AppIniFile().Find(section, ident);
    return text ? TryStrToBool(*text).value_or(false) : fallback;
}

std::string GetPersonalityName(std::string_view personalityId) {
    if (const auto trait = PersonalityServices()->FindTrait<IActivePersonalityIconTrait>(personalityId))
        return trait->GetDisplayName();
    return ChangeFileExt(personalityId, "");
}

std::string FormatDebugViewCaption(std::string_view baseCaption, const TDebugCaptionState& state) {
    TStrings details;
    if (state.ProcessCount > 1 && state.ThreadCount > 0)
        details.push_back(Format("Process %s (%d)", ExtractFileName(state.ExeName), state.ProcessId));
    if (state.ThreadCount > 1)
        details.push_back("Thread " + (state.ThreadName.empty() ? std::to_string(state.ThreadId) : state.ThreadName));
    return details.empty() ? std::string(baseCaption) : Concat({baseCaption, " - ", Join(details, " ")});
}

std::string GetDebugViewCaption(std::string_view baseCaption) {
    const auto process = DebuggerManagerServices ? DebuggerManagerServices->GetCurrentProcess() : nullptr;
    const auto thread = process ? process->GetCurrentThread() : nullptr;
    if (!thread)
        return std::string(baseCaption);
    return FormatDebugViewCaption(baseCaption,
                                  {.ProcessCount = static_cast<int>(DebuggerManagerServices->GetProcesses().size()),
                                   .ThreadCount = static_cast<int>(process->GetThreads().size()),
                                   .ExeName = process->GetExeName(),
                                   .ThreadName = thread->GetThreadName(),
                                   .ProcessId = process->GetOSProcessId(),
                                   .ThreadId = thread->GetOSThreadID()});
}

std::string StopWatch(std::chrono::milliseconds elapsed) {
    return Format("%8.2f", std::chrono::duration<double>(elapsed % std::chrono::hours(1)).count());
}

}  // namespace tavrin
