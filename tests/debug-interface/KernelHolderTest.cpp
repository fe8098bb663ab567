/*
 * Checks the object that holds the debug kernel's session for the engine, with scripted kernels in
 * place of a real one. The fixture registers them under class ids, so the holder makes its session
 * by class id and ends up with an object the test can look into. Tests queue results in Answers,
 * call the holder, and read the recorded Calls or the message of the error thrown. Fatal errors
 * and sessions are tied together by the aborted flag: such an error sets it, and making the
 * session again clears it.
 */
#include <gmock/gmock.h>

#include "ScriptedKernel.h"
#include "base/Environment.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "debug-interface/KernelHolder.h"

namespace vorn {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// The engine's side of the holder.
class THost : public IKernelHost {
public:
    std::string KernelClassSetting() override { return ClassSetting; }
    std::optional<uint32_t> PersonalityEvaluatorType() override { return EvaluatorType; }
    bool DebugSpawnedProcesses() override { return true; }
    Ref<IProcClient> ProcessSpawned(const Ref<IVornProc>&) override { return nullptr; }
    void ProcessObjectDeleted(const Ref<IVornProc>&) override {}
    void PostProcessEvents() override { ++Posted; }
    int64_t CallTimeoutSetting() override { return CallTimeout; }
    // The thread is written into the report, so a test can tell where it was made as well as what
    // it said.
    void ReportFatalError(const std::string& message, uint64_t) override {
        Reports.push_back(message + (IsMainThread() ? " (main thread)" : " (other thread)"));
    }

    std::string ClassSetting;
    std::optional<uint32_t> EvaluatorType = 1;
    // At 0 a new session is sent no time limit at all.
    int64_t CallTimeout = 0;
    std::atomic<int> Posted = 0;
    TStrings Reports;
};

const TGuid ScriptedClass = *TGuid::Parse("{5A1D6F00-0000-4000-8000-00000000C0DE}");

class KernelHolder : public testing::Test {
protected:
    // A holder without a class setting gets a scripted kernel too, as the default id is registered
    // here. The factories hand out the same object each time, so a test can compare sessions and
    // queue answers before the session exists.
    KernelHolder() {
        RegisterKernelClass(*TGuid::Parse(DefaultClassId), [this] { return Ref<IVornSession>(Default); });
        RegisterKernelClass(ScriptedClass, [this] { return Ref<IVornSession>(Scripted); });
    }
    ~KernelHolder() override {
        // The holder lets go of its session first. The factories point to this fixture and have to
        // be removed before it is gone.
        Holder->Release();
        UnregisterKernelClass(*TGuid::Parse(DefaultClassId));
        UnregisterKernelClass(ScriptedClass);
    }

    Ref<TScriptedKernel> Default = New<TScriptedKernel>();
    Ref<TScriptedKernel> Scripted = New<TScriptedKernel>();
    Ref<THost> Host = New<THost>();
    // Has to stay below Host, from which it is made: members are initialised in the order of their
    // declaration.
    Ref<TDebugKernel> Holder = New<TDebugKernel>(Host);
};

TEST_F(KernelHolder, TheSettingsChooseTheKernelClass) {
    const struct {
        std::string setting;
        bool scripted;
    } cases[] = {{"", false}, {"no class id", false}, {ScriptedClass.ToString(), true}};
    // An empty setting and a text that is no class id both fall back on the default class.
    for (const auto& c : cases) {
        Host->ClassSetting = c.setting;
        auto holder = New<TDebugKernel>(Host);
        EXPECT_EQ(holder->GetVornSession() == Ref<IVornSession>(Scripted), c.scripted) << c.setting;
        holder->Release();
    }
    // A well-formed id that nobody has registered does not fall back on the default but fails.
    Host->ClassSetting = TGuid::Generate().ToString();
    EXPECT_THROW(
        try { New<TDebugKernel>(Host)->GetVornSession(); } catch (const EVornError& error) {
            EXPECT_EQ(error.Message(), "Debugger Kernel liborvo-debug-kernel.so is missing or could not be loaded");
            throw;
        },
        EVornError);
}

TEST_F(KernelHolder, APreloadedSessionIsTakenOverFirst) {
    Host->ClassSetting = ScriptedClass.ToString();
    // Needed only during the preload and removed straight after it, so that it does not reach
    // later tests.
    SetEnvironmentVariable("FORCE_VORN_LOAD", "1");
    TDebugKernel::PreloadIfForced();
    DeleteEnvironmentVariable("FORCE_VORN_LOAD");
    // The preloaded session is of the default class and wins over the setting once. After Release
    // it is used up, and the next session follows the setting.
    EXPECT_EQ(Holder->GetVornSession(), Ref<IVornSession>(Default));
    Holder->Release();
    EXPECT_EQ(Holder->GetVornSession(), Ref<IVornSession>(Scripted));
}

TEST_F(KernelHolder, ANewSessionLearnsTheEvaluatorSpawningAndDetaching) {
    // Put in before the session is made, because the holder asks for this option while setting the
    // session up. -1 counts as true.
    Default->Options[TOptionCode::NativeDetachAllowed] = -1;
    TKernelLoadUnload loaded = TKernelLoadUnload::Unload;
    Holder->EvKernelLoaded.Add([&](TKernelLoadUnload kind) { loaded = kind; });
    Holder->GetVornSession();
    // The 1 is the host's EvaluatorType, and the host's true for spawned processes crosses as -1.
    EXPECT_THAT(Default->Calls, ElementsAre("register", "set option 12 to 1", "set option 1 to -1", "get option 20"));
    EXPECT_TRUE(Holder->CanNativeDetach());
    EXPECT_EQ(loaded, TKernelLoadUnload::Load);
    Holder->SetDefaultEvaluatorType(1, false);  // unchanged: nothing sent
    EXPECT_EQ(Default->Calls.size(), 4u);
    // The settings' time for calls into the program, where they give one.
    Holder->Release();
    // Cleared after Release, so that the list holds only what the new session is told.
    Default->Calls.clear();
    Host->CallTimeout = 2500;
    Holder->GetVornSession();
    EXPECT_THAT(Default->Calls, ElementsAre("register", "set option 12 to 1", "set option 1 to -1",
                                            "set option 101 to 2500", "get option 20"));
}

TEST_F(KernelHolder, AProgramThatIsNotFoundIsTriedOnceMoreWithoutQuotes) {
    // The first four answers go to the calls that set up a new session, the fifth refuses the
    // program and the sixth accepts the second try.
    Default->Answers = {Ok, Ok, Ok, Ok, ErrorResult(TKernelError::ProgramNotFound), Ok};
    // The launcher crosses in quotes of its own, keeping those that part its words.
    EXPECT_EQ(Holder->CreateProcess(nullptr, LocalHost,
                                    {.ExeName = "\"/p/a b\"", .Launcher = " \"\"/p/my run\" -x %debuggee%\" "}),
              7u);
    // The list also holds the calls of the set-up, so only these two are looked for. They differ
    // just in the quotes of the program; the launcher is the same both times, without the blanks
    // around it.
    EXPECT_THAT(Default->Calls, testing::IsSupersetOf({"create \"/p/a b\" via \"\"/p/my run\" -x %debuggee%\"",
                                                       "create /p/a b via \"\"/p/my run\" -x %debuggee%\""}));

    // The session exists by now, so the first answer already meets the start. After the second
    // refusal the message names the program as it was given, quotes included.
    Default->Answers = {ErrorResult(TKernelError::ProgramNotFound), ErrorResult(TKernelError::ProgramNotFound)};
    try {
        Holder->CreateProcess(nullptr, LocalHost, {.ExeName = "\"/p/x\""});
        ADD_FAILURE();
    } catch (const EVornError& error) {
        EXPECT_EQ(error.Message(), "Could not find program, '\"/p/x\"'");
    }
}

TEST_F(KernelHolder, RefusalsToStartAProgramSayWhy) {
    // Made beforehand, so that the one answer of each case goes to the start and not to the
    // set-up.
    Holder->GetVornSession();
    // The reason given is the kernel's own text or the system's message for the error number; with
    // neither, only the program is named. A failed launcher is named in place of the program, and
    // the last case shows just the number of its error.
    const struct {
        TKernelError error;
        TErrInfo info;
        std::string message;
    } cases[] = {
        {TKernelError::CreateProcess,
         {.Text = "gdb is not installed"},
         "Unable to create process: gdb is not installed"},
        {TKernelError::CreateProcess,
         {.Kind = TErrInfoKind::OsError, .OsErrNum = ENOENT},
         "Unable to create process: " + SysErrorMessage(ENOENT)},
        {TKernelError::CreateProcess, {}, "Unable to create process, '/p/prog'"},
        // The system's text holds a place for the program, and a percent sign that is no pattern.
        {TKernelError::CreateProcess, {.Text = "%1 is 100% busy"}, "Unable to create process: /p/prog is 100% busy"},
        {TKernelError::SpawnLauncher, {}, "Unable to spawn 'launch'"},
        {TKernelError::AlreadyRunning, {}, "VORN Error(3)"},
    };
    for (const auto& c : cases) {
        Default->Answers = {ErrorResult(c.error)};
        Default->LastError = c.info;
        try {
            Holder->CreateProcess(nullptr, LocalHost, {.ExeName = "/p/prog", .Launcher = "launch"});
            ADD_FAILURE() << c.message;
        } catch (const EVornError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

TEST_F(KernelHolder, CompletionsReachTheWaitingCallsLastSubscribedFirst) {
    TStrings heard;
    const auto first =
        Holder->EvApiComplete.Add([&](TErrInfo& info) { heard.push_back(Format("first %d", info.ErrNum)); });
    Holder->EvApiComplete.Add([&](TErrInfo& info) { heard.push_back(Format("second %d", info.ErrNum)); });
    // An event counts as pending while somebody is subscribed to completions, so clearing the list
    // ends it.
    EXPECT_TRUE(Holder->EventPending());
    TErrInfo info{.Kind = TErrInfoKind::EvalResult, .ErrNum = 18};
    Holder->ApiComplete(info);
    EXPECT_THAT(heard, ElementsAre("second 18", "first 18"));
    Holder->EvApiComplete.Clear();
    EXPECT_FALSE(Holder->EventPending());
    (void)first;
}

TEST_F(KernelHolder, AFatalErrorFromAnotherThreadIsReportedOnTheMainThread) {
    uint32_t answer = 0;
    std::thread worker([&] { answer = Holder->MsgBox("Kernel", "it broke", "", 2); });
    // The main thread is blocked here, so MsgBox has to answer without waiting for it. The report
    // is queued and appears only once the posted calls are run.
    worker.join();
    EXPECT_EQ(answer, 2u);
    EXPECT_TRUE(SessionAborted());
    EXPECT_TRUE(Host->Reports.empty());
    ProcessPostedCalls();
    EXPECT_THAT(Host->Reports, ElementsAre("it broke (main thread)"));
    // Nothing more is reported until the session is made again.
    EXPECT_NO_THROW(CheckRetVal(ErrorResult(4)));
    // Making the session again clears the flag, so the same failing result that was passed over
    // just above now throws.
    Holder->GetVornSession();
    EXPECT_FALSE(SessionAborted());
    EXPECT_THROW(CheckRetVal(ErrorResult(4)), EVornError);

    // Called on the main thread, with 0 as its last argument, it reports at once and throws
    // instead of answering.
    EXPECT_THROW(Holder->MsgBox("Kernel", "again", "", 0), EAbort);
    EXPECT_THAT(Host->Reports, ElementsAre("it broke (main thread)", "again (main thread)"));
    // The flag belongs to the whole process and must not stay set for the next test.
    SetSessionAborted(false);
}

TEST_F(KernelHolder, TheAttachListHoldsOnlyTheKindsAsked) {
    // One process of each of two kinds, so a list that was not narrowed down would have two
    // entries.
    Default->Running = {{1, TProcessType::Native, "/bin/a"}, {2, TProcessType::Java, "/bin/b"}};
    const auto list = Holder->GetRunningProcessList("", "", true, {TProcessType::Native});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ExePath, "/bin/a");
    EXPECT_THAT(Default->Calls, testing::Contains("set option 18 to -1"));
    // A host name makes the holder connect to that host. Calls still holds the earlier entries, so
    // this one is only looked for among them.
    Holder->GetRunningProcessList("far", "", true, {TProcessType::Native});
    EXPECT_THAT(Default->Calls, testing::Contains("connect far"));
}

}  // namespace
}  // namespace vorn
