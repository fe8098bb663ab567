/*
 * Checks the plug-in side of the debugger services: what the service is asked to do reaches
 * DebugMgr, and what DebugMgr announces reaches the notifiers. The listeners append one mark per
 * event to a shared string, so a single comparison proves which events came, how often and in what
 * order.
 */
#include <gmock/gmock.h>

#include "Debuggers.h"
#include "plugin-api/DebuggerServices.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerServices.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

using DebuggerServices = TDebuggerTest;

struct TListener : IOTADebuggerNotifier {
    TListener(std::string& heard, bool allow) : Heard(heard), Allow(allow) {}
    void BreakpointAdded(const Ref<IOTABreakpoint>& breakpoint) override { Heard += breakpoint->GetFileName(); }
    void BreakpointDeleted(const Ref<IOTABreakpoint>&) override { Heard += "-"; }
    void Destroyed() override { Heard += "."; }
    bool BeforeProgramLaunch(const Ref<IOTAProject>&) override {
        Heard += "?";
        return Allow;
    }
    std::string& Heard;
    bool Allow;
};

TEST_F(DebuggerServices, PluginsDriveBreakpointsAndMayRefuseALaunch) {
    InitPersonalityServices();
    InitDebuggerServices();
    InitIDEServices();
    auto services = Service<IOTADebuggerServices>();
    std::string heard;
    services->AddNotifier(New<TListener>(heard, true));

    auto breakpoint = services->NewSourceBreakpoint("a.pas", 3);
    EXPECT_EQ(DebugMgr->FindBreakpoint("a.pas", 3), breakpoint);
    services->RemoveBreakpoint(breakpoint);
    // The second removal finds nothing to remove and announces nothing, so the string holds one
    // "-".
    services->RemoveBreakpoint(breakpoint);
    EXPECT_FALSE(services->NewAddressBreakpoint(0x1000, 4, TOTAAccessType::Write));
    EXPECT_EQ(std::exchange(heard, ""), "a.pas-");

    services->AddNotifier(New<TListener>(heard, false));
    services->AddNotifier(New<TListener>(heard, true));
    bool launch = true;
    DebugMgr->EvBeforeProgramLaunch.Send(nullptr, true, launch);
    EXPECT_FALSE(launch);
    DoneIDEServices();
    EXPECT_EQ(heard, "??...");
    DoneDebuggerServices();
}

}  // namespace
}  // namespace tavrin
