#pragma once

#include "base/Format.h"
#include "base/Threads.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/SourceLocations.h"
#include "drossel/engine/Thread.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tests/drossel/engine/ScriptedKernel.h"
#include "tests/support/Undo.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace drossel::test {

/// The least that a concrete debugger supplies.
class TTestDebugger : public TDebugger {
public:
    std::string DoGetDebuggerName() override { return "Test"; }
    std::string DoGetDisplayableDebuggerName() override { return "Test debugger"; }
    std::string DoGetCommandLineSwitch() override { return "d"; }
    TDebugCommands DoGetSupportedDebugCommands() override { return {TDebugCommand::Run, TDebugCommand::StepOver}; }
    TRunParameters DoGetSupportedRunParametersCommands() override { return {}; }
    uint32_t DoGetDebugAs() override { return vorn::DebugAsLinux64; }
    std::vector<vorn::TProcessType> DoGetSupportedProcessTypes() override { return {vorn::TProcessType::Native}; }
    bool DoShowException() override { return false; }
    TCPUPaneTypes DoGetSupportedCPUPanes() override {
        return {TCPUPaneType::DisassemblerPane, TCPUPaneType::RegisterPane, TCPUPaneType::FlagsPane,
                TCPUPaneType::DumpPane, TCPUPaneType::StackPane};
    }
};

/// A program app.pas whose lines 3 to 6 have code; its main block starts at line 3.
struct TEngineTest : tavrin::TDebuggerTest {
    static constexpr uint64_t Entry = 0x401000, Line3 = 0x401100, Line4 = 0x401110, Line5 = 0x401120, Line6 = 0x401130;

    TEngineTest() {
        Source = Folder / "app.pas";
        WriteFile(Folder / "app.pas", "program app;\nbegin\n  a;\n  b;\n  c;\n  d;\nend.\n");
        Debugger = New<TTestDebugger>();
        Debugger->OnShowError = [this](std::string_view text) { Errors.emplace_back(text); };
        tavrin::DebugMgr->RegisterDebugger(Debugger);
        tavrin::DebugMgr->ActivateDebugger(Debugger);
    }
    ~TEngineTest() override {
        FShownReporter.reset();
        if (Debugger)
            tavrin::DebugMgr->UnregisterDebugger(Debugger);
        Debugger = nullptr;
    }

    /// Lets the kernel and the posted messages run until both are quiet.
    void Pump() {
        do {
            Kernel.Session->ProcessEvents();
            ProcessPostedCalls();
        } while (!Kernel.Session->Queue.empty());
    }

    /// Starts the program in a mode and lets it reach its first instruction.
    TProcess& Start(TOTARunMode mode = TOTARunMode::Run) {
        Debugger->RunControl().Run(nullptr, mode, {.ExeName = Folder / "app"});
        TScriptedProc& proc = Kernel.Proc(Kernel.Session->NextProcessId - 1);
        proc.Unit->Files = {Source};
        proc.Unit->Functions = {{"main", vorn::GetNativeProcAddr(Entry)},
                                {"PASCALMAIN", vorn::GetNativeProcAddr(Line3)}};
        proc.Lines = {{Source, 3, Line3}, {Source, 4, Line4}, {Source, 5, Line5}, {Source, 6, Line6}};
        Kernel.Session->Queue.push_back([&proc] { proc.Begin(Entry); });
        Pump();
        return *Debugger->ProcessList().Current();
    }

    Ref<IOTASourceBreakpoint> Break(int line, TOTABreakpointProperties properties = {}) {
        return tavrin::DebugMgr->Breakpoints.Add(Source, line, std::move(properties));
    }

    /// What the main thread shows the user, from the first call until the test's end.
    TStrings& Shown() {
        if (!FShownReporter)
            FShownReporter.emplace([this](const std::exception& error) { FShown.emplace_back(error.what()); });
        return FShown;
    }
    /// The next start is answered later, and fails as one whose program cannot be made once the kernel completes it
    /// (`Kernel.Session->Complete(Kernel.Session->CreateCall)`); what that shows comes to Shown().
    void FailTheNextStartLater() {
        Shown();
        vorn::TErrInfo failure;
        failure.ErrVal = vorn::ErrorResult(vorn::TKernelError::CreateProcess);
        Kernel.Session->DeferCreate = failure;
    }

    TScriptedProc& Proc() { return Kernel.Proc(Kernel.Session->NextProcessId - 1); }
    TOTAProcessState State() { return Debugger->GetProcessState(); }
    void Reach(uint64_t address, uint32_t thread = 1) {
        Kernel.Session->Queue.push_back([this, address, thread] { Proc().Reach(address, thread); });
        Pump();
    }

    /// The event log's lines that start with the prefix, without the process that the log adds.
    TStrings Log(std::string_view prefix = {}) {
        TStrings lines;
        for (const auto& line : tavrin::DebugMgr->LogStringList())
            if (line.Text.starts_with(prefix)) {
                std::string text = line.Text.substr(0, line.Text.rfind("Process "));
                while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                lines.push_back(text);
            }
        return lines;
    }

    TScriptedKernel Kernel;
    std::string Source;
    Ref<TTestDebugger> Debugger;
    TStrings Errors;

private:
    TStrings FShown;
    std::optional<TScopedErrorReporter> FShownReporter;
};

}  // namespace drossel::test
