#include <sys/stat.h>
#include <unistd.h>

#include "GdbKernel.h"
#include "base/Environment.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbLink.h"
#include "tests/support/CountedGdb.h"

namespace vorn {
namespace {

/// Whether the process waits in a read of the system's: a program that has written its question may not have reached
/// the read of its answer yet.
bool WaitsInRead(IVornProc& proc) {
    uint32_t pid = 0;
    TProcAddr base;
    proc.GetOsProcessInfo(pid, base);
    constexpr std::string_view ReadCall = "0 ";
    return pid && ReadFile(Format("/proc/%d/syscall", pid)).starts_with(ReadCall);
}

TEST_F(GdbKernel, ACallStackAskedForAsTheProgramIsToldToRunOnIsLetGoAndReadAgainAtTheStopThatCounts) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(thread);
    int asked = 0, heard = 0;
    const auto prepare = [&] {
        if (!thread->PrepareCallStack([&] { ++heard; }))
            ++asked;
    };
    const auto headers = [&] {
        prepare();
        EXPECT_TRUE(WaitFor([&] { return heard == asked; }));
        TStrings texts;
        for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
            std::string header;
            EXPECT_TRUE(IsOk(thread->GetCallHeader(frame, header))) << LastError();
            texts.push_back(header);
        }
        return Join(texts, " / ");
    };
    // gdb refuses the run: the stop stays, and its stack is read for whoever asks, those who asked before too.
    prepare();
    Client->Completions.clear();
    ASSERT_TRUE(IsOk(thread->RunUntilReturn())) << LastError();
    const uint64_t waits = MainThreadWaits();
    thread->GetCallCount();
    EXPECT_EQ(MainThreadWaits(), waits) << "a thread told to run on was asked for its stack";
    ASSERT_TRUE(WaitFor([&] { return !Client->Completions.empty(); }));
    EXPECT_TRUE(WaitFor([&] { return heard == asked; })) << "who asked before the refused run was not told";
    EXPECT_EQ(headers(), "values, line 29");

    // The program runs on, and then steps: the stack read is the new stop's.
    prepare();
    RunToLine(*proc, "values", 41);
    prepare();
    RunToStop([&] { return thread->StepInto(-1); });
    EXPECT_EQ(headers(), "values.Bump(1), line 25 / values, line 41");

    // A register written while the stack of a new stop is read: what was read of the stop is dropped, and the stack is
    // read anew after the write for those who asked before it.
    RunToStop([&] { return thread->StepOver(-1); });
    TContext context;
    ASSERT_TRUE(IsOk(thread->GetContext(context))) << LastError();
    const int before = asked;
    prepare();
    ASSERT_EQ(asked, before + 1);
    thread->PostSetContext([](TContext& context) { context[TRegister::R14] ^= 1; }, nullptr);
    EXPECT_TRUE(WaitFor([&] { return heard == asked; })) << "who asked before the write was not told";
    EXPECT_EQ(headers(), "values.Bump(1), line 26 / values, line 41");
}

// The symbols of a deep stack's frames are asked a batch at a time, each batch once the one before has been answered.
TEST_F(GdbKernel, ADeepCallStackIsReadWithoutWaitingAndNamesEveryFrame) {
    const auto [proc, thread] = StartAndRunToLine("deep", 8);
    const uint64_t waits = MainThreadWaits();
    bool prepared = thread->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    ASSERT_EQ(thread->GetCallCount(), 201u);
    for (const auto& [frame, header] : {std::pair(1u, "deep.Down(0), line 8"), std::pair(65u, "deep.Down(64), line 6"),
                                        std::pair(200u, "deep.Down(199), line 6"), std::pair(201u, "deep, line 12")}) {
        std::string text;
        EXPECT_TRUE(IsOk(thread->PeekCallHeader(frame, text, nullptr))) << LastError();
        EXPECT_EQ(text, header);
    }
    EXPECT_EQ(MainThreadWaits(), waits);
}

TEST_F(GdbKernel, ACallsOpenArrayShowsAsStillComingAndIsReadWithoutWaitingUntilTheProgramRunsOn) {
    const struct {
        const char* program;
        uint32_t line;
        const char* header;
    } cases[] = {
        // A dynamic array shows as its address in a header.
        {"dynarrays", 36, ", (10, 20, 30)), line 36"},
        {"consts", 11, "consts.Show(('short', 12.5, 42, 'wide', 7)), line 11"},
    };
    for (const auto& [program, line, header] : cases) {
        SCOPED_TRACE(program);
        const auto [proc, thread] = StartAndRunToLine(program, line);
        std::vector<uint32_t> read;
        const auto prepare = [&] {
            bool prepared = thread->PrepareCallStack([&] { prepared = true; });
            ASSERT_TRUE(WaitFor([&] { return prepared; }));
        };
        const auto peek = [&] {
            std::string text;
            EXPECT_TRUE(IsOk(thread->PeekCallHeader(1, text, [&](uint32_t frame) { read.push_back(frame); })))
                << LastError();
            return text;
        };
        prepare();
        const uint64_t waits = MainThreadWaits();
        EXPECT_THAT(peek(), HasSubstr(CallValueComing));
        ASSERT_TRUE(WaitFor([&] { return !read.empty(); }));
        EXPECT_THAT(read, ElementsAre(1u));
        EXPECT_THAT(peek(), EndsWith(header));
        EXPECT_EQ(MainThreadWaits(), waits);
        std::string waited;
        EXPECT_TRUE(IsOk(thread->GetCallHeader(1, waited)));
        EXPECT_THAT(waited, EndsWith(header));
    }

    // A step cuts the reading short: nothing that gdb answers for the stop before is taken for the next.
    const auto [proc, thread] = StartAndRunToLine("consts", 11);
    bool prepared = thread->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    int read = 0;
    std::string text;
    ASSERT_TRUE(IsOk(thread->PeekCallHeader(1, text, [&](uint32_t) { ++read; })));
    EXPECT_THAT(text, HasSubstr(CallValueComing));
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(read, 0);
    prepared = thread->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    ASSERT_TRUE(IsOk(thread->PeekCallHeader(1, text, [&](uint32_t) { ++read; })));
    EXPECT_THAT(text, HasSubstr(CallValueComing));
    ASSERT_TRUE(WaitFor([&] { return read == 1; }));
    ASSERT_TRUE(IsOk(thread->PeekCallHeader(1, text, nullptr)));
    EXPECT_EQ(text, "consts.Show(('short', 12.5, 42, 'wide', 7)), line 12");
}

// A run that gdb refuses leaves the stop as it was: the open arrays whose reading it cut short are read on, and who
// shows them hears once they have come.
TEST_F(GdbKernel, ACallsOpenArrayIsReadOnAfterARunThatGdbRefuses) {
    const auto [proc, main] = StartAndRunToLine("parked", 24);
    const Ref<IVornThread> worker = OtherThread(*proc, *main);
    ASSERT_TRUE(worker);
    bool prepared = worker->PrepareCallStack([&] { prepared = true; });
    ASSERT_TRUE(WaitFor([&] { return prepared; }));
    int read = 0;
    uint32_t park = 0;
    std::string text;
    for (uint32_t frame = 1; frame <= worker->GetCallCount() && !park; ++frame)
        if (IsOk(worker->PeekCallHeader(frame, text, [&](uint32_t) { ++read; })) && text.starts_with("parked.Park("))
            park = frame;
    ASSERT_THAT(text, HasSubstr(CallValueComing));
    // The main program has nothing to return to.
    Client->Completions.clear();
    ASSERT_TRUE(IsOk(main->RunUntilReturn())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return !Client->Completions.empty(); }));
    ASSERT_EQ(Client->Completions.front().Kind, TErrInfoKind::RunRefused) << Client->Completions.front().Text;
    EXPECT_TRUE(WaitFor([&] { return read > 0; })) << "the header stays " << text;
    ASSERT_TRUE(IsOk(worker->PeekCallHeader(park, text, nullptr)));
    EXPECT_THAT(text, HasSubstr("parked.Park((10, 20, 30)), line"));
}

TEST_F(GdbKernel, WhoWaitsForACallStackHearsOnceWhenTheProgramEndsBeforeItStopsAgain) {
    const struct {
        const char* how;
        bool reset;
    } cases[] = {{"runs to its end", false}, {"is reset as it runs", true}};
    for (const auto& [how, reset] : cases) {
        SCOPED_TRACE(how);
        Client = New<TRecorder>();
        Session->RegisterClient(Client, 1);
        const auto proc = Start("values");
        const auto thread = MainThread(*proc);
        ASSERT_TRUE(thread);
        int heard = 0;
        ASSERT_FALSE(thread->PrepareCallStack([&] { ++heard; }));
        // Told to run on before gdb has answered: the fetch is let go, and no stop follows.
        ASSERT_TRUE(IsOk(proc->Run())) << LastError();
        if (reset)
            ASSERT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
        ASSERT_TRUE(WaitFor([&] { return Client->Gone; }));
        EXPECT_EQ(heard, 1);
        const uint64_t waits = MainThreadWaits();
        EXPECT_TRUE(thread->PrepareCallStack([&] { ++heard; }));
        EXPECT_EQ(thread->GetCallCount(), 0u);
        EXPECT_EQ(MainThreadWaits(), waits);
        EXPECT_EQ(heard, 1);
    }
}

// The compiler hands a constructor its class and a nested routine its caller's frame as arguments of their own: the
// call stack shows the arguments that the source declares, as the call passed them, and a nested routine under the
// routine around it, by name alone; View Locals shows the method's object as Self, and nothing of the compiler's own.
TEST_F(GdbKernel, ACallHeaderShowsNoArgumentThatTheCompilerAddsToConstructorsAndNestedRoutines) {
    const auto proc = Start("hidden");
    const auto thread = MainThread(*proc);
    for (const auto& [line, shown, locals] : {std::tuple(11u, "hidden.TThing.Create('made'), line 11", "Self AName"),
                                              std::tuple(17u, "hidden.Outer.Inner(6), line 17", "J")}) {
        RunToLine(*proc, "hidden", line);
        std::string header;
        ASSERT_TRUE(IsOk(thread->GetCallHeader(1, header))) << LastError();
        EXPECT_EQ(header, shown);
        // View Locals likewise.
        Ref<IVornInspect> inspect;
        ASSERT_TRUE(Read(thread->InspectLocals({}, 1, inspect), inspect));
        TStrings names;
        for (uint32_t index = 0; index < inspect->GetMemberCount(TMemberList::Data); ++index)
            if (TInspectMember member; IsOk(inspect->GetMember(TMemberList::Data, index, member)))
                names.push_back(member.Name);
        EXPECT_EQ(Join(names, " "), locals) << line;
        if (names.front() != "Self")
            continue;
        // Self reads as the object, and opens on its fields.
        TInspectMember self, field;
        ASSERT_TRUE(IsOk(inspect->GetMember(TMemberList::Data, 0, self)));
        // An empty string reads as one, and a nil pointer to a string as nil.
        EXPECT_EQ(self.Value, "(FName: ''; FText: nil)");
        Ref<IVornInspect> object;
        ASSERT_TRUE(Read(inspect->Inspect(TMemberList::Data, 0, object), object));
        ASSERT_TRUE(IsOk(object->GetMember(TMemberList::Data, 0, field)));
        EXPECT_EQ(field.Name, "FName");
    }
}

TEST_F(GdbKernel, CallsWithoutDebugInformationAreNamedAsTheLibrarySourcesDeclareThem) {
    const std::map<std::string, std::string, std::less<>> declared = {{"FPC_RAISEEXCEPTION", "fpc_RaiseException"},
                                                                      {"SYSUTILS", "SysUtils"}};
    const auto proc = Start("raiser", {}, {}, [&](std::string_view upper) {
        const auto found = declared.find(upper);
        return found == declared.end() ? std::string() : found->second;
    });
    const auto thread = MainThread(*proc);
    RunToStop([&] { return proc->Run(); });
    // The stack is asked for without waiting; whoever asks meanwhile hears too, and then it reads at once.
    int ready = 0;
    ASSERT_FALSE(thread->PrepareCallStack([&] { ++ready; }));
    ASSERT_FALSE(thread->PrepareCallStack([&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return ready == 2; }));
    EXPECT_TRUE(thread->PrepareCallStack([&] { ++ready; }));
    TStrings headers;
    for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
        std::string header;
        ASSERT_TRUE(IsOk(thread->GetCallHeader(frame, header)));
        headers.push_back(header);
    }
    EXPECT_EQ(headers.front().substr(0, 18), "fpc_RaiseException") << Join(headers, " / ");
    // Without a spelling, gdb's name stays; the program's own frame reads as its source names it.
    EXPECT_EQ(headers.back(), "raiser, line 8") << Join(headers, " / ");
}

/// Counts the stack walks that the session asks gdb for.
class GdbKernelStackWalks : protected TCountedGdb, public GdbKernel {
protected:
    size_t Walks() const {
        const std::string text = FileExists(Sent) ? ReadFile(Sent) : std::string();
        size_t walks = 0;
        for (size_t at = text.find("-stack-list-frames"); at != std::string::npos;
             at = text.find("-stack-list-frames", at + 1))
            ++walks;
        return walks;
    }
};

// The Call Stack asked for while the frames of a stop are being read for its own handling waits for the same answer:
// gdb walks the stack once for both.
TEST_F(GdbKernelStackWalks, FramesAskedForByTwoReadersAtOneStopAreWalkedOnce) {
    const auto [proc, thread] = StartAndRunToLine("deep", 8);
    auto& own = dynamic_cast<gdb::TThread&>(*thread);
    const size_t before = Walks();
    bool read = false, ready = false;
    own.ReadFramesLater([&](bool) { read = true; });
    if (thread->PrepareCallStack([&] { ready = true; }))
        ready = true;
    ASSERT_TRUE(WaitFor([&] { return read && ready; }));
    EXPECT_EQ(thread->GetCallCount(), 201u);
    EXPECT_EQ(Walks() - before, 1u);
}

TEST_F(GdbKernel, AUnitWithoutDebugInformationIsNamedAsItDeclaresItselfNotAsAFieldOfThatName) {
    // Another unit's field CUSTAPP is read before the unit CustApp.
    const std::map<std::string, std::string, std::less<>> declared = {
        {"CUSTAPP", "CUSTAPP"},
        {"CUSTAPP.CUSTAPP", "CustApp"},
        {"CUSTAPP.TCUSTOMAPPLICATION", "TCustomApplication"},
        {"CUSTAPP.RUN", "Run"}};
    const auto proc = Start("runner", {}, {}, [&](std::string_view upper) {
        const auto found = declared.find(upper);
        return found == declared.end() ? std::string() : found->second;
    });
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "runner", 16);
    int ready = 0;
    if (!thread->PrepareCallStack([&] { ++ready; }))
        ASSERT_TRUE(WaitFor([&] { return ready == 1; }));
    TStrings headers;
    for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
        std::string header;
        ASSERT_TRUE(IsOk(thread->GetCallHeader(frame, header)));
        headers.push_back(header);
    }
    EXPECT_THAT(headers, Contains("CustApp.TCustomApplication.Run")) << Join(headers, " / ");
    EXPECT_THAT(Join(headers, " / "), Not(HasSubstr("CUSTAPP."))) << Join(headers, " / ");
}

// Paused while it waits in Readln, the program stands in the run-time library's read, whose frames gdb's walk
// cannot follow: the call stack goes on by the library's frame records to the program's own lines, and gdb, told the
// frames that the walk found, reads their values where they are: the locals, evaluations and inspections of the
// routine that reads, and the program's globals from there, as is the program when it runs on.
TEST_F(GdbKernel, APauseInReadlnShowsTheLinesThatCalledTheRead) {
    const auto proc = Start("asker");
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("name? ")) << Printed;
    ASSERT_TRUE(WaitFor([&] { return WaitsInRead(*proc); }));
    RunToStop([&] { return proc->Stop(); });
    TStrings headers;
    for (uint32_t frame = 1; frame <= thread->GetCallCount(); ++frame) {
        std::string header;
        EXPECT_TRUE(IsOk(thread->GetCallHeader(frame, header))) << LastError();
        headers.push_back(header);
    }
    ASSERT_GE(headers.size(), 3u) << Join(headers, "\n");
    EXPECT_TRUE(headers.front().starts_with("System.")) << Join(headers, "\n");
    EXPECT_EQ(headers[headers.size() - 2], "asker.Ask, line 8") << Join(headers, "\n");
    EXPECT_EQ(headers.back(), "asker, line 13") << Join(headers, "\n");
    for (const auto& header : headers)
        EXPECT_FALSE(header.starts_with("$")) << Join(headers, "\n");
    // The program's frame is one to go to: its place is its line's.
    const auto count = static_cast<uint32_t>(headers.size());
    TProcAddr addr;
    TCodePos pos;
    ASSERT_TRUE(IsOk(thread->GetCallPos(count, addr, pos))) << LastError();
    EXPECT_EQ(pos.LineNo, 13u);

    Ref<IVornInspect> locals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, count - 1, locals), locals));
    EXPECT_EQ(locals->GetErrorText(), "");
    TInspectMember member;
    ASSERT_EQ(locals->GetMemberCount(TMemberList::Data), 1u);
    ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name, "Tries");
    EXPECT_EQ(member.Value, "3");
    // At a place of the routine, as a tooltip or Evaluate/Modify reads: its local, and a global.
    ASSERT_TRUE(IsOk(thread->GetCallPos(count - 1, addr, pos))) << LastError();
    for (const auto& [expr, value] : {std::pair("Tries", "3"), std::pair("Name", "''")}) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::None, pos, result))) << LastError();
        EXPECT_EQ(result.ReturnCode, 0) << expr;
        EXPECT_EQ(result.Result, value) << expr;
        Ref<IVornInspect> inspect;
        EXPECT_TRUE(Read(thread->Inspect(expr, pos, inspect), inspect)) << expr;
        ASSERT_TRUE(inspect);
        EXPECT_EQ(inspect->GetErrorText(), "") << expr;
        EXPECT_EQ(inspect->GetValue(), value) << expr;
    }
    // The innermost frame's values are read as ever.
    TEvalResultInfo inner;
    EXPECT_TRUE(IsOk(thread->Evaluate("Name", {}, TSideEffects::None, {}, inner))) << LastError();
    EXPECT_EQ(inner.ReturnCode, 0) << inner.Result;
    EXPECT_EQ(inner.Result, "''");

    // A return from the innermost frame stops in its caller once the read has its line: the frame that gdb was told
    // the caller of is the same frame to it once the program has run on.
    const int stops = Client->Stops;
    ASSERT_TRUE(IsOk(thread->RunUntilReturn())) << LastError();
    Terminal.Write("Ada\n");
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops || Client->Gone; }));
    ASSERT_FALSE(Client->Gone) << "the return ran the program to its end";
    EXPECT_EQ(thread->GetCallCount(), count - 1);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    EXPECT_TRUE(WaitForOutput("hello Ada"));
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
}

// Where gdb has no Python to take the walk's frames, it numbers none of the frames that the walk went on to, and
// reads another frame, or none, at their numbers: their locals, evaluations and inspections say that the frame's
// values cannot be read, and the innermost frame's are read as before, as is the program when it runs on.
TEST_F(GdbKernel, WithoutPythonTheFramesThatTheWalkWentOnToSayTheirValuesCannotBeRead) {
    const std::string gdb = Temporary / "gdb-without-python";
    WriteFile(gdb, "#!/bin/sh\nsed -u 's/console \"python /console \"no-python /' | '" + GdbProgram() + "' \"$@\"\n");
    chmod(gdb.c_str(), 0755);
    SetEnvironmentVariable("LINTERA_GDB", gdb);
    const auto proc = Start("asker");
    DeleteEnvironmentVariable("LINTERA_GDB");
    ASSERT_TRUE(proc);
    const auto thread = MainThread(*proc);
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("name? ")) << Printed;
    ASSERT_TRUE(WaitFor([&] { return WaitsInRead(*proc); }));
    RunToStop([&] { return proc->Stop(); });
    const uint32_t count = thread->GetCallCount();
    ASSERT_GE(count, 3u);
    std::string header;
    ASSERT_TRUE(IsOk(thread->GetCallHeader(count - 1, header)));
    ASSERT_EQ(header, "asker.Ask, line 8");
    const std::string unreadable = "The values of this frame cannot be read: gdb's walk of the stack does not reach it";

    Ref<IVornInspect> locals;
    EXPECT_FALSE(Read(thread->InspectLocals({}, count - 1, locals), locals));
    ASSERT_TRUE(locals);
    EXPECT_EQ(locals->GetErrorText(), unreadable);
    EXPECT_EQ(locals->GetMemberCount(TMemberList::Data), 0u);

    // At a place of the routine: its local, and a global, which gdb would read in a frame of the library.
    TProcAddr addr;
    TCodePos pos;
    ASSERT_TRUE(IsOk(thread->GetCallPos(count - 1, addr, pos))) << LastError();
    for (const char* expr : {"Tries", "Name"}) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::None, pos, result))) << LastError();
        EXPECT_EQ(result.ReturnCode, 1) << expr;
        EXPECT_EQ(result.Result, unreadable) << expr;
        Ref<IVornInspect> inspect;
        EXPECT_FALSE(Read(thread->Inspect(expr, pos, inspect), inspect)) << expr;
        ASSERT_TRUE(inspect);
        EXPECT_EQ(inspect->GetErrorText(), unreadable) << expr;
    }
    TEvalResultInfo inner;
    EXPECT_TRUE(IsOk(thread->Evaluate("Name", {}, TSideEffects::None, {}, inner))) << LastError();
    EXPECT_EQ(inner.ReturnCode, 0) << inner.Result;
    EXPECT_EQ(inner.Result, "''");

    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    Terminal.Write("Ada\n");
    EXPECT_TRUE(WaitForOutput("hello Ada"));
    EXPECT_TRUE(WaitFor([&] { return Client->Gone; }));
}

// A call stopped while it waited for an event says that the program may miss a wake-up there or hang freeing it, as
// gdb's unwinding leaves the C library counting the waiter; one stopped while it waited for a lock says nothing more.
TEST_F(GdbKernel, ACallStoppedWhileItWaitedForAnEventSaysWhatThatMayLeaveBehind) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::CallTimeout, .Value = 500})));
    const auto [proc, thread] = StartAndRunToLine("waiting", 33);
    const auto read = [&](std::string_view expr) {
        TEvalResultInfo result;
        EXPECT_TRUE(IsOk(thread->Evaluate(expr, {}, TSideEffects::Allowed, {}, result))) << LastError();
        return result.ReturnCode ? "error: " + result.Result : result.Result;
    };
    const std::string stopped = "did not return within 500 ms and was stopped", woken = "waited to be woken";
    const std::string event = read("AwaitReady()");
    EXPECT_THAT(event, HasSubstr(stopped));
    EXPECT_THAT(event, HasSubstr(woken));
    const std::string lock = read("AwaitLock()");
    EXPECT_THAT(lock, HasSubstr(stopped));
    EXPECT_THAT(lock, Not(HasSubstr(woken)));
    EXPECT_EQ(Where(*proc, *thread), "waiting.pas:33");
}

// Where the stopped thread stands is told with the stop; where another one stands, and one whose place a write of its
// registers let go, is asked for without waiting: either way, the address that its registers read.
TEST_F(GdbKernel, AThreadsPlaceIsKnownAtAStopOrAskedForWithoutWaitingForGdb) {
    const auto [proc, main] = StartAndRunToLine("waiting", 33);
    ASSERT_EQ(Client->Threads.size(), 2u) << Join(Client->Events, ", ");
    Ref<IVornThread> other;
    ASSERT_TRUE(IsOk(proc->GetThread(Client->Threads.back(), other)) && other);
    const auto placeWithoutWaiting = [&](IVornThread& thread) {
        const uint64_t waits = MainThreadWaits();
        bool ready = false;
        if (!thread.PrepareCurrentAddress([&] { ready = true; }))
            EXPECT_TRUE(WaitFor([&] { return ready; }));
        EXPECT_TRUE(thread.PrepareCurrentAddress(nullptr));
        TProcAddr addr;
        EXPECT_TRUE(IsOk(thread.GetCurrentAddress(addr))) << LastError();
        EXPECT_EQ(MainThreadWaits(), waits);
        return addr;
    };
    const auto registersSay = [&](IVornThread& thread) {
        TContext context;
        EXPECT_TRUE(IsOk(thread.GetContext(context))) << LastError();
        return context.CurrAddr;
    };
    EXPECT_TRUE(main->PrepareCurrentAddress(nullptr)) << "the stop tells where it stands";
    const TProcAddr stopped = placeWithoutWaiting(*main), waiting = placeWithoutWaiting(*other);
    EXPECT_NE(waiting.Off, 0u);
    // The other thread waits in the C library, away from the stopped one.
    EXPECT_FALSE(SameAddr(stopped, waiting));
    EXPECT_TRUE(SameAddr(stopped, registersSay(*main)));
    EXPECT_TRUE(SameAddr(waiting, registersSay(*other)));

    // Writing its registers as they are lets go of what was read of the thread.
    TContext context;
    ASSERT_TRUE(IsOk(other->GetContext(context)));
    ASSERT_TRUE(IsOk(other->SetContext(context)));
    EXPECT_FALSE(other->PrepareCurrentAddress(nullptr));
    EXPECT_TRUE(SameAddr(placeWithoutWaiting(*other), context.CurrAddr));
}

}  // namespace
}  // namespace vorn
