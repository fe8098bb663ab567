#include <optional>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "base/IniFile.h"
#include "base/Scope.h"
#include "drossel/engine/VornDebugOpts.h"
#include "pellam/personality/compiler/PasCppDebuggerLanguageExceptions.h"
#include "plugin-api/Personalities.h"
#include "drossel/engine/Debugger.h"
#include "sarvik/NativeDebugger.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/drossel/engine/ScriptedKernel.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"
#include "ui/Dialogs.h"

namespace sarvik {
namespace {

using drossel::test::TScriptedKernel;
using drossel::test::TScriptedProc;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// The destructor body runs before the members go, so the debugger is shut down while Kernel still
// exists.
struct NativeDebugger : tavrin::TDebuggerTest {
    NativeDebugger() {
        // The exceptions that the personality has the debugger pass over.
        struct TTrait : IOTADebuggerTrait {
            std::string GetDebuggerName() override { return std::string(NativeDebuggerName); }
            // A span does not own its elements, so the list has to outlive the call; this one
            // lives at namespace scope.
            std::span<const TDefaultLanguageException> GetDefaultLanguageExceptions() override {
                return pellam::PasCppDefLangExceptions;
            }
        };
        // The trait is registered before the debugger starts, and the destructor undoes the two in
        // reverse order.
        PersonalityServices()->AddPersonalityTrait<IOTADebuggerTrait>(sSarvikPersonality, New<TTrait>());
        InitNativeDebugger();
        // The manager finds debuggers by name; the tests need the concrete class for hooks such as
        // OnShowError, hence the cast.
        Debugger = dynamic_cast<TNativeDebugger*>(tavrin::DebugMgr->Find(NativeDebuggerName).Get());
        // Both hooks write to one list. A plain error is kept as its text and a message box as
        // "Caption: Text", the form that the fault test compares with.
        Debugger->OnShowError = [this](std::string_view text) { Errors.emplace_back(text); };
        Debugger->OnShowMessage = [this](const TMessageBox& box) { Errors.push_back(box.Caption + ": " + box.Text); };
        Source = Folder / "app.pas";
        WriteFile(Source, "program app;\nbegin\n  a;\n  b;\nend.\n");
    }
    ~NativeDebugger() override {
        // The fixture drops its own reference first, so that it does not keep the debugger alive
        // past the shutdown.
        Debugger = nullptr;
        DoneNativeDebugger();
        PersonalityServices()->RemovePersonalityTrait<IOTADebuggerTrait>(sSarvikPersonality);
    }

    // The body runs at least once, since calls may be posted while the kernel's queue is empty. It
    // repeats because a posted call can queue further kernel events.
    void Pump() {
        do {
            Kernel.Session->ProcessEvents();
            ProcessPostedCalls();
        } while (!Kernel.Session->Queue.empty());
    }

    /// The program, stopped at line 3 after a step from rest.
    TScriptedProc& Stopped() {
        // A step over, unlike a plain run, ends at the first line reached, so no breakpoint is
        // needed.
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {.ExeName = Folder / "app"});
        TScriptedProc& proc = Kernel.Proc();
        proc.Unit->Files = {Source};
        proc.Unit->Functions = {{"PASCALMAIN", vorn::GetNativeProcAddr(0x401100)}};
        proc.Lines = {{Source, 3, 0x401100}, {Source, 4, 0x401110}};
        // The start and the arrival at the first line are pumped separately, so the debugger has
        // dealt with the new process before the step ends.
        Kernel.Session->Queue.push_back([&proc] { proc.Begin(); });
        Pump();
        Kernel.Session->Queue.push_back([&proc] { proc.Reach(0x401100); });
        Pump();
        return proc;
    }

    // Declared before Debugger, so it is built first and destroyed last.
    TScriptedKernel Kernel;
    Ref<TNativeDebugger> Debugger;
    std::string Source;
    TStrings Errors;
};

/// Stands for the inspector package while it lives: keeps each expression that the engine asks it to inspect.
class TInspectorStandIn {
public:
    explicit TInspectorStandIn(std::vector<std::string>& inspected) : FInspections(New<TInspections>(inspected)) {
        FSlot.Add(FInspections);
    }
    // From here on the debugger finds no inspector, and the exception dialog stops offering
    // Inspect.
    ~TInspectorStandIn() { FSlot.Remove(); }

private:
    struct TInspections : drossel::IDebuggerInspectors {
        explicit TInspections(std::vector<std::string>& inspected) : Inspected(inspected) {}
        // Nothing is evaluated; the text is kept as it came, so tests can compare the exact
        // expression.
        void Inspect(drossel::TDebugger&, std::string_view expression) override { Inspected.emplace_back(expression); }
        std::vector<std::string>& Inspected;
    };
    Ref<TInspections> FInspections;
    tavrin::TOTAExtensionSlot FSlot;
};

/// The CPU view as the debugger sees it, counting the times that it opens at the execution point.
class TCpuViewStandIn {
public:
    explicit TCpuViewStandIn(int& shown) : FStops(New<TStops>(shown)) { FSlot.Add(FStops); }
    ~TCpuViewStandIn() { FSlot.Remove(); }

private:
    struct TStops : drossel::ICpuViewStops {
        explicit TStops(int& shown) : Shown(shown) {}
        void ShowExecutionPoint() override { ++Shown; }
        int& Shown;
    };
    Ref<TStops> FStops;
    tavrin::TOTAExtensionSlot FSlot;
};

TEST_F(NativeDebugger, ServesThePlatformOfTheProjects) {
    ASSERT_TRUE(Debugger);
    EXPECT_EQ(Debugger->GetPlatform(), "Linux64");
    EXPECT_TRUE(Debugger->GetSupportedDebugCommands().Has(TDebugCommand::SetNextStatement));
}

// Watch Properties offers what the debugger applies: side effects, and the digits and repeat count that the kernel
// reads from the format letters.
TEST_F(NativeDebugger, OffersEveryWatchFormat) {
    const TWatchFormats formats = Debugger->GetSupportedWatchFormats();
    // A failing format is reported by its number.
    for (const auto format : {TWatchFormat::Character, TWatchFormat::Decimal, TWatchFormat::Memory,
                              TWatchFormat::Pointer, TWatchFormat::Record, TWatchFormat::String,
                              TWatchFormat::Hexadecimal, TWatchFormat::Default, TWatchFormat::SideEffects,
                              TWatchFormat::FloatingPoint, TWatchFormat::Digits, TWatchFormat::RepeatCount})
        EXPECT_TRUE(formats.Has(format)) << static_cast<int>(format);
}

TEST_F(NativeDebugger, StopsAtLanguageExceptionsButThoseTheUserIgnores) {
    // What it passes over of itself are Pascal classes, which a program built here can raise.
    for (const TDefaultLanguageException& passed : pellam::PasCppDefLangExceptions)
        for (const std::string& type : SplitList(passed.TypeNames))
            EXPECT_TRUE(type.starts_with('E')) << type;
    // A current thread exists only once the process is stopped, so this comes before the lookup
    // below.
    Stopped();
    drossel::TThread& thread = *Debugger->ProcessList().CurrentThread();
    // True means that the debugger stops. This class is neither on the default list nor derived
    // from one that is.
    EXPECT_TRUE(thread.Ntfy1stChanceException({"EConvertError", "'x' is not a valid integer value"}));
    EXPECT_FALSE(thread.Ntfy1stChanceException({"EAbort", ""}));  // Passed over unless the user asks.
    // So are the classes that derive from it, whatever the case of the names.
    EXPECT_FALSE(thread.Ntfy1stChanceException({.ClassName = "EMyAbort", .Ancestors = {"eabort", "Exception"}}));
    // Names are matched whole: "EAbortive" begins with "EAbort" but is another class, so the
    // debugger stops.
    EXPECT_TRUE(thread.Ntfy1stChanceException({.ClassName = "EMyError", .Ancestors = {"EAbortive", "Exception"}}));

    drossel::GlobalVornDebuggerOptions()->IgnoreExceptionClass("EConvertError");
    // Saving to an ini file in memory and loading into fresh options plays a restart without
    // touching the user's settings.
    TMemIniFile settings;
    drossel::GlobalVornDebuggerOptions()->SaveOptions(settings);
    drossel::TVornDebugOptions restarted;
    restarted.LoadOptions(settings);
    // The class was ignored as "EConvertError"; the lower-case spelling shows that the case does
    // not matter after loading either.
    EXPECT_FALSE(restarted.ShouldStopOnException("econverterror", false));
}

TEST_F(NativeDebugger, AsksAtALanguageExceptionAndKeepsTheAnswers) {
    NeedApplication();
    TScriptedProc& proc = Stopped();
    // For a language exception Value is the class and Error the message; both end up in the
    // dialog's text.
    Kernel.Session->Answers["exception"] = {.Value = "EConvertError", .Error = "'x' is not a valid integer value"};
    // An answer for the size tells the debugger that the class has a type, without which Inspect
    // is not offered.
    Kernel.Session->Answers["SizeOf(EConvertError)"] = {.ReturnCode = 0, .Value = "8"};
    const auto runs = [&] { return std::ranges::count(proc.Calls, "run"); };
    // Reaching the first stop may already have run the program, so later checks compare with this
    // count, not with zero.
    const auto runsBefore = runs();
    std::vector<std::string> inspected;
    int cpuViews = 0;
    std::optional<TInspectorStandIn> inspector;
    std::optional<TCpuViewStandIn> cpuView;

    struct TAsked {
        std::string message;
        std::vector<bool> visible;  // Show CPU view, Inspect, Ignore
    };
    // Stops at the exception raised in the runtime, called from line 4, and answers the question.
    const auto raiseAndAnswer = [&](std::vector<const char*> ticks, const char* button) {
        proc.Threads.at(1)->Frames = {"fpc_raiseexception", "app"};
        proc.Threads.at(1)->FramePcs = {0x7f0000, 0x401110};
        // RDI carries the first argument on 64-bit Linux, here the address of the exception
        // object. It comes back as $7F1230 in the inspected expression.
        proc.Threads.at(1)->Registers[vorn::TRegister::RDI] = 0x7f1230;
        proc.StopThread(1, vorn::stop::Exception, 0x7f0000);
        EXPECT_EQ(Debugger->GetProcessState(), TOTAProcessState::Exception);
        TAsked asked;
        // The answer is prepared before ShowException opens the dialog. The ticks and the button
        // are captured by value; the result is captured by reference and filled before it is
        // returned.
        OnNextDialog([&, ticks, button](QWidget& dialog) {
            asked.message = dialog.findChild<QLabel*>("lbExceptionMessage")->text().toStdString();
            for (const char* name : {"cbShowCPUView", "cbInspectXObject", "cbIgnoreException"})
                asked.visible.push_back(dialog.findChild<QCheckBox*>(name)->isVisible());
            for (const char* tick : ticks)
                dialog.findChild<QCheckBox*>(tick)->setChecked(true);
            // The click comes last, since the boxes have to be set by the time the dialog is
            // answered.
            dialog.findChild<QPushButton*>(button)->click();
        });
        EXPECT_TRUE(Debugger->ShowException());
        // Lets the run that Continue asks for reach the kernel before the caller counts the runs.
        Pump();
        return asked;
    };

    // Without an inspector and a CPU view there is only Ignore; Break keeps the program at the raising line.
    TAsked asked = raiseAndAnswer({}, "BreakButton");
    EXPECT_EQ(asked.message, "Project app raised exception class EConvertError with message "
                             "''x' is not a valid integer value'.");
    EXPECT_EQ(asked.visible, (std::vector{false, false, true}));
    EXPECT_EQ(Debugger->GetProcessState(), TOTAProcessState::Exception);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
    EXPECT_EQ(runs(), runsBefore);

    // The CPU view and the inspector open on the exception, and the boxes stay ticked for the next time.
    inspector.emplace(inspected);
    cpuView.emplace(cpuViews);
    asked = raiseAndAnswer({"cbShowCPUView", "cbInspectXObject"}, "BreakButton");
    EXPECT_EQ(asked.visible, (std::vector{true, true, true}));
    // The address is cast to the class and dereferenced, so the inspector shows the object and not
    // the pointer.
    EXPECT_THAT(inspected, ElementsAre("EConvertError($7F1230)^"));
    EXPECT_EQ(cpuViews, 1);
    EXPECT_TRUE(drossel::GlobalVornDebuggerOptions()->ViewCPUOnException());
    EXPECT_TRUE(drossel::GlobalVornDebuggerOptions()->InspectXObjectOnException());
    // The question is asked again at the same stop. With Inspect unticked the list stays at one
    // entry, while the CPU view, still ticked, opens a second time.
    OnNextDialog([](QWidget& dialog) {
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("cbShowCPUView")->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("cbInspectXObject")->isChecked());
        dialog.findChild<QCheckBox*>("cbInspectXObject")->setChecked(false);
        dialog.findChild<QPushButton*>("BreakButton")->click();
    });
    EXPECT_TRUE(Debugger->ShowException());
    EXPECT_FALSE(drossel::GlobalVornDebuggerOptions()->InspectXObjectOnException());
    EXPECT_EQ(inspected.size(), 1u);
    EXPECT_EQ(cpuViews, 2);

    // Ignore and Continue: the program runs on and the class is passed over, now and after a restart.
    raiseAndAnswer({"cbIgnoreException"}, "ContinueButton");
    EXPECT_EQ(cpuViews, 2);  // Continue opens nothing.
    EXPECT_EQ(runs(), runsBefore + 1);
    EXPECT_EQ(Debugger->GetProcessState(), TOTAProcessState::Running);
    drossel::TVornDebugOptions restarted;
    // The test saves nothing itself: answering the dialog has to have written the options to the
    // application's ini file.
    restarted.LoadOptions(tavrin::AppIniFile());
    EXPECT_FALSE(restarted.ShouldStopOnException("EConvertError", false));
    // The options kept are those of the last answers: Inspect was unticked at the second Break,
    // and the CPU view stayed ticked.
    EXPECT_FALSE(restarted.InspectXObjectOnException());
    EXPECT_TRUE(restarted.ViewCPUOnException());
}

TEST_F(NativeDebugger, InspectsTheExceptionAsTheNearestClassThatHasAType) {
    NeedApplication();
    TScriptedProc& proc = Stopped();
    std::vector<std::string> inspected;
    const TInspectorStandIn inspector(inspected);
    Kernel.Session->Answers["exception"] = {.Value = "EConvertError", .Error = "'x' is not a valid integer value"};
    // The ancestors run from nearest to farthest. The empty name stands for a class that cannot be
    // named and must not end the search.
    Kernel.Session->ExceptionAncestors = {"", "EMyBase", "Exception", "TObject"};
    // The cases are the class itself having a type, only farther ancestors having one, where
    // Exception wins over TObject as the nearer, and no class having one.
    const struct {
        std::vector<std::string> typed;
        std::string inspected;  // Empty when the box is not offered.
    } cases[] = {
        {{"EConvertError", "Exception"}, "EConvertError($7F1230)^"},
        {{"Exception", "TObject"}, "Exception($7F1230)^"},
        {{}, ""},
    };
    for (const auto& [typed, expected] : cases) {
        // The scripted answers last from one case to the next, so all are cleared before this
        // case's classes get theirs.
        for (const char* name : {"EConvertError", "EMyBase", "Exception", "TObject"})
            Kernel.Session->Answers.erase(std::string("SizeOf(") + name + ")");
        for (const std::string& name : typed)
            Kernel.Session->Answers["SizeOf(" + name + ")"] = {.ReturnCode = 0, .Value = "8"};
        proc.Threads.at(1)->Registers[vorn::TRegister::RDI] = 0x7f1230;
        proc.StopThread(1, vorn::stop::Exception, 0x7f0000);
        bool offered = false;
        OnNextDialog([&](QWidget& dialog) {
            auto* box = dialog.findChild<QCheckBox*>("cbInspectXObject");
            ASSERT_TRUE(box) << "Not the exception's notification: " << dialog.windowTitle().toStdString();
            offered = box->isVisible();
            // Ticked even when it is hidden, so the last case also shows that a box not offered
            // has no effect.
            box->setChecked(true);
            dialog.findChild<QPushButton*>("BreakButton")->click();
        });
        inspected.clear();
        EXPECT_TRUE(Debugger->ShowException());
        EXPECT_EQ(offered, !expected.empty());
        EXPECT_EQ(inspected, expected.empty() ? std::vector<std::string>{} : std::vector{expected});
    }
}

TEST_F(NativeDebugger, SetsTheNextStatementOnALineWithCode) {
    Stopped();
    EXPECT_TRUE(Debugger->CanSetNextStatement(Source, 4));
    EXPECT_FALSE(Debugger->CanSetNextStatement(Source, 1));
    EXPECT_FALSE(Debugger->SetNextStatement(Source, 4).has_value());
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
    EXPECT_TRUE(Debugger->SetNextStatement(Source, 2).has_value());
}

TEST_F(NativeDebugger, TheNextStatementAskedWhileAWindowsEvaluationIsUnderWayIsSetOnceItIsOver) {
    TScriptedProc& proc = Stopped();
    // A deferred answer stays back until Complete is called, which keeps the evaluation under way.
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Value = "42", .Deferred = true};
    drossel::TThread& thread = *Debugger->ProcessList().CurrentThread();
    ASSERT_EQ(thread.Evaluate({.Expression = "slow", .NoWait = true}).Result, TOTAEvaluateResult::Deferred);
    // Offered at the stop as the steps are, though answers are awaited.
    ASSERT_TRUE(drossel::DebuggerKernel()->EventPending());
    EXPECT_TRUE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::SetNextStatement));
    // No error comes back although nothing has moved yet: the request is accepted and waits for
    // the evaluation.
    EXPECT_FALSE(Debugger->SetNextStatement(Source, 4).has_value());
    Pump();
    EXPECT_EQ(proc.Threads.at(1)->Pc, 0x401100u);
    Kernel.Session->Complete(1);
    Pump();
    EXPECT_EQ(proc.Threads.at(1)->Pc, 0x401110u);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
    EXPECT_THAT(Errors, IsEmpty());
}

TEST_F(NativeDebugger, WhetherTheNextStatementCanBeSetInAFileWhoseLinesAreNotReadYetIsAskedWithoutWaiting) {
    TScriptedProc& proc = Stopped();
    proc.LinesUnread = true;
    // The editor's command answers no while the kernel reads the file's lines aside, and yes once they have come.
    EXPECT_FALSE(Debugger->CanSetNextStatement(Source, 4));
    // Asking again while the lines are on their way is another no, and it leaves a second callback
    // waiting.
    EXPECT_FALSE(Debugger->CanSetNextStatement(Source, 4));
    // The scripted process would record a blocking read under this text, so its absence shows that
    // the question did not wait.
    EXPECT_THAT(proc.Calls, Not(Contains("lines read at once")));
    ASSERT_EQ(proc.LinesAwaited.size(), 2u);
    proc.LinesUnread = false;
    // The list is emptied before the callbacks run, so one that asks for lines again cannot change
    // the list being walked.
    for (const auto& ready : std::exchange(proc.LinesAwaited, {}))
        ready();
    EXPECT_TRUE(Debugger->CanSetNextStatement(Source, 4));
}

TEST_F(NativeDebugger, ASignalIsAFaultThatTellsItsName) {
    TScriptedProc& proc = Stopped();
    Kernel.Session->Answers["exception"] = {.Value = "SIGSEGV", .Error = "Segmentation fault"};
    // A stop for a fault gives the state Stopped, whereas a language exception gives the state
    // Exception.
    proc.StopThread(1, vorn::stop::Fault, 0x401110);
    EXPECT_EQ(Debugger->GetProcessState(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
    EXPECT_TRUE(Debugger->ShowFault());
    // The message quotes the kernel's Error text, "Segmentation fault", and not the signal name in
    // Value.
    EXPECT_THAT(Errors, ElementsAre("Debugger Fault Notification: Project app faulted with message: 'Segmentation "
                                    "fault'. Process Stopped. Use Step or Run to continue."));
}

}  // namespace
}  // namespace sarvik
