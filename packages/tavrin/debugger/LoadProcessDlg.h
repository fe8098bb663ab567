#pragma once

#include <optional>

#include "controls/PropertySheets.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/DebuggerProjectOptions.h"

class QPushButton;

/// Run > Load Process: a program to start under a debugger without a project, with what it is started with. The
/// values are remembered between uses.
namespace tavrin {

/// The parameters of the last load, kept in the IDE's settings.
class TDebugLoadProcOptions : public TDebugProjectOption {
public:
    void LoadFromSettings(const TCustomIniFile& ini);
    void SaveToSettings(TCustomIniFile& ini);
};

// What the dialog tells its pages

struct TLoadProcessParamsMessage : TSheetMessage {
    TLoadProcessParamsMessage(IDebugParamOptions& options, bool store) : Options(options), Store(store) {}
    IDebugParamOptions& Options;
    bool Store;
};
/// The debugger was chosen; the pages show what it can use and may enable Load.
struct TLoadProcessDebuggerMessage : TSheetMessage {
    TLoadProcessDebuggerMessage(Ref<IOTADebuggerLoadProcess> debugger, QPushButton* loadButton)
        : Debugger(std::move(debugger)), LoadButton(loadButton) {}
    Ref<IOTADebuggerLoadProcess> Debugger;
    QPushButton* LoadButton;
};
struct TAfterLoadMessage : TSheetMessage {
    TAfterLoadMessage(TLoadProcessAfterLoad& afterLoad, bool store) : AfterLoad(afterLoad), Store(store) {}
    TLoadProcessAfterLoad& AfterLoad;
    bool Store;
};

struct TAfterLoadChoice {
    TLoadProcessAfterLoad Value;
    const char* Caption;
};
/// Those that the debugger can do, in a fixed order.
std::vector<TAfterLoadChoice> AfterLoadChoices(TLoadProcessCommands commands);

/// Made absolute when it names a program that is there; otherwise the text as it stands. A program's name is used
/// as the user gave it: none gains an extension.
std::string ExpandHostApplication(std::string_view text);

struct TLoadProcessChoice {
    Ref<IOTADebuggerLoadProcess> Debugger;
    TOTALoadProcess Process;
};
/// Nothing when cancelled.
std::optional<TLoadProcessChoice> GetLoadProcessInfo();

}  // namespace tavrin
