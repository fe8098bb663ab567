#pragma once

#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "sarvik/Sarvik.h"
#include "tavrin/debugger/ExceptionNotificationDlg.h"

/// The debugger of this machine's Pascal programs: the engine's debugger, with its names, commands and the
/// language exceptions and signals of the programs that fpc builds.
namespace sarvik {

inline constexpr std::string_view NativeDebuggerName = "Lintera Native Debugger";

class TNativeThread : public drossel::TThread {
public:
    using TThread::TThread;

    std::string DoGetExceptionName() override;
    std::string DoGetExceptionMessage() override;
    vorn::TProcAddr DoGetExceptionAddress() override;
    /// Whether a language exception of this class stops the program, by the options of its process.
    bool DoHandleNtfy1stChanceException(const vorn::TExceptionInfo& info) override;
    /// The exception object as an expression of its own class, which shows its fields, or else of the nearest
    /// ancestor that the evaluator has a type for; empty when its address is unknown or no such class is typed.
    std::string ExceptionObjectExpression();

private:
    bool EvaluatorKnowsClass(std::string_view className);
    std::optional<vorn::TExceptionInfo> Exception();
};

class TNativeProcess : public drossel::TProcess {
public:
    using TProcess::TProcess;

    Ref<drossel::TThread> DoCreateThreadObject(uint32_t threadId) override;
};

class TNativeDebugger : public drossel::TDebugger {
public:
    std::string DoGetDebuggerName() override { return std::string(NativeDebuggerName); }
    std::string DoGetDisplayableDebuggerName() override { return "Native debugger"; }
    std::string DoGetCommandLineSwitch() override { return "debug"; }
    TDebugCommands DoGetSupportedDebugCommands() override;
    /// The engine's, and moving the execution point while a process stands still and no deferred call is pending.
    TDebugCommands DoGetEnabledDebugCommands(const Ref<IOTAProcess>& process) override;
    TRunParameters DoGetSupportedRunParametersCommands() override;
    /// Those of the units that every program may use, where the IDE is installed.
    TStrings DoGetUnitFolders() override;
    /// As the compiler's installed sources declare them, read once in the background.
    std::function<std::string(std::string_view)> DoGetDeclaredSpelling(std::function<void()> changed) override;
    /// This machine's platform.
    uint32_t DoGetDebugAs() override { return vorn::DebugAsLinux64; }
    std::vector<vorn::TProcessType> DoGetSupportedProcessTypes() override;
    /// The kernel reads code, registers and memory of every native program, so each pane has its content.
    drossel::TCPUPaneTypes DoGetSupportedCPUPanes() override {
        using drossel::TCPUPaneType;
        return {TCPUPaneType::DisassemblerPane, TCPUPaneType::RegisterPane, TCPUPaneType::FlagsPane,
                TCPUPaneType::DumpPane, TCPUPaneType::StackPane};
    }
    Ref<drossel::TProcess> DoCreateProcessObject() override;
    /// Asks what to do at a language exception: break at it or run on, pass its class over from now on, inspect
    /// the exception object.
    bool DoShowException() override;
    bool DoCanSetNextStatement(std::string_view fileName, int line) override;
    bool DoSetNextStatement(std::string_view fileName, int line, std::string& errorMsg) override;

    /// The text that tells of the exception the program stopped at.
    std::string ExceptionText();

private:
    /// Remembers the answers of the exception question, in the running program's options and the user's.
    void KeepExceptionAnswers(const std::string& className, tavrin::TExceptionNotificationOptions shown,
                              tavrin::TExceptionNotificationOptions checked);
    /// Without `wait`, nothing where the kernel would first have to read the file's lines, which it then reads aside.
    std::optional<vorn::TProcAddr> LineAddress(std::string_view fileName, int line, bool wait);
};

void InitNativeDebugger();
void DoneNativeDebugger();

}  // namespace sarvik
