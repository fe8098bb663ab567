#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Object.h"
#include "base/Text.h"
#include "plugin-api/DebuggerAbilities.h"

inline namespace tessel {
class TCustomIniFile;
}

namespace drossel {

class TBkptAddressList;
class TBreakpointList;
class TProcess;
class TThread;

/// A debugger's breakpoints as the debugger manager and the plug-ins see them: the manager's source breakpoints
/// mirrored into the debugger's own, the address, data and module-load breakpoints of the debugger itself and their
/// lines in the desktop file, and the breakpoints on the frames of the call stack. Its debugger offers it as the
/// delegate that answers IOTADebuggerModuleLoadBreakpoint and IOTADebuggerAddressBreakpoint; it asks the debugger
/// for every other interface, and lives and dies with it.
class TDebuggerBreakpoints : public IOTADebuggerModuleLoadBreakpoint, public IOTADebuggerAddressBreakpoint {
public:
    /// What it asks of the debugger whose breakpoints these are.
    struct THost {
        /// The debugger itself, which answers the interfaces that these breakpoints do not.
        IOTADebugger& Debugger;
        TBreakpointList& Source;
        TBkptAddressList& Address;
        std::function<const std::vector<Ref<TProcess>>&()> Processes;
        std::function<TThread*()> CurrentThread;
        /// Names the desktop section of the debugger's own breakpoints.
        std::function<std::string()> DebuggerName;
        /// The file of a link unit's file index in the current process.
        std::function<std::string(uint32_t symtabNo, uint32_t fileIndex)> FileFromIndex;
    };

    explicit TDebuggerBreakpoints(THost host) : FHost(std::move(host)) {}

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(&FHost.Debugger); }

    void SourceBreakpointAdded(const Ref<IOTASourceBreakpoint>& breakpoint);
    void SourceBreakpointChanged(const Ref<IOTASourceBreakpoint>& breakpoint);
    void SourceBreakpointDeleted(const Ref<IOTASourceBreakpoint>& breakpoint);

    /// The user's address and data breakpoints, which the manager's window lists beside the source ones.
    std::vector<Ref<IOTABreakpoint>> GetAdditionalBreakpoints();
    Ref<IOTABreakpoint> NewAddressBreakpoint(TOTAAddress address, size_t length, TOTAAccessType accessType,
                                             const Ref<IOTAProcess>& process) override;
    void SaveAdditionalBreakpoints(TCustomIniFile& desktop);
    /// A damaged line loses its own breakpoint only.
    void LoadAdditionalBreakpoints(const TCustomIniFile& desktop);

    TStrings GetModuleLoadBreakpoints() override;
    bool HasModuleLoadBreakpoint(std::string_view moduleName) override;
    /// A new one is placed at once in every process that has the module loaded.
    void ToggleModuleLoadBreakpoint(std::string_view moduleName) override;

    /// Frames count from 1, the innermost, which has none of its own.
    bool CanToggleBreakpointOnFrame(int frame);
    void ToggleBreakpointOnFrame(int frame);
    Ref<IOTABreakpoint> GetFrameBreakpoint(int frame);

private:
    THost FHost;
};

}  // namespace drossel
