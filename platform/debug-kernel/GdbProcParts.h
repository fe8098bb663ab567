#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "debug-interface/Kernel.h"
#include "debug-kernel/GdbLink.h"
#include "debug-kernel/GdbReplies.h"
#include "debug-kernel/PascalNames.h"

namespace ormic::insight {
struct TCodeUnit;
}

// The parts of a debugged process: its stepping, what it keeps of the stopped program, what it knows of the program's
// sources and its work aside. Each is reached through the process (`TProc::Stepping`, `TProc::Code`, `TProc::Memory`,
// `TProc::Sources`, `TProc::WorkAside`), main thread only unless its own comment says otherwise.
namespace vorn::gdb {

class TBreakpoint;
class TLinkUnit;
class TProc;
class TThread;

/// How a thread steps: into calls, over them, or out of its routine.
enum class TStepKind { Into, Over, Return };

/// A process's stepping: the step under way and the one that a breakpoint's hit cut short, the statement steps that
/// go on until they reach Pascal source, how deep the stopped thread stands, and the temporary breakpoints that end a
/// run to a place. Its work is in GdbStepping.cpp.
class TStepping {
public:
    /// One step of a thread, as the user took it.
    struct TStep {
        uint32_t Thread = 0;
        TStepKind Kind = TStepKind::Over;
        /// How many calls deep the stack was when the step began; 0 until gdb has told.
        size_t Depth = 0;
        uint64_t Serial = 0;
        /// Where the thread stood when the user took the step, if it was the one that stopped there.
        std::optional<TProcAddr> From;
        /// The source line that the step left, where the stop there told it: the file as SourceName has it.
        std::string FromFile;
        uint32_t FromLine = 0;
        /// The routine that it began in, where the stop there named it.
        std::string FromRoutine;
        /// Taken again after another thread's hit stopped it.
        bool Again = false;
        /// An exception that the engine let pass unwinds the thread: the step ends where a handler takes it up, in its
        /// own frame or a caller's, and returns to its frame from a handler deeper down.
        bool Unwinding = false;
        /// A handler deeper down took the exception up: the step returns to its frame as that handler's routine does,
        /// and lands again only where the handler lets the exception go on.
        bool Landed = false;
    };

    explicit TStepping(TProc& proc) : FProc(proc) {}
    TStepping(const TStepping&) = delete;
    TStepping& operator=(const TStepping&) = delete;

    /// Takes a step of the thread that `post` posts: once posted, it is under way until the program stops, and how
    /// deep the thread's stack was when it began comes from gdb without waiting.
    TResult Step(uint32_t thread, TStepKind kind, const std::function<TResult()>& post);
    /// Steps the thread by a statement with gdb's step command: one that ends where the program has no Pascal source
    /// goes on until it reaches a line that has, returning through the callers that have none; where none comes
    /// before the program waits, the program runs on.
    TResult StepStatement(uint32_t thread, std::string_view command);
    /// Goes on with the step that the last stop, a breakpoint's hit, cut short; a plain run where none was.
    TResult GoOnFromHit(bool& stepEnds);
    /// Goes on as the program was asked to from a stop that nothing asked for, a signal that the thread `by` took as
    /// soon as it ran: the step under way is taken again where that thread is the stepping one, which has not moved,
    /// and weighed as a step that another thread's stop cut short otherwise; any other run is taken again.
    void GoOnAfterStrayStop(const std::optional<TStep>& step, uint32_t by);
    /// Runs to the program's first line of source.
    TResult RunToFirstSource();
    /// The program is made to run: no step is under way any more.
    void Forget() {
        FStatementStep.reset();
        FStep.reset();
        FStepCutShort.reset();
    }

    /// At a stop that ends a statement step outside the program's Pascal source, or back in it from a routine left by
    /// its end: steps on where the step has not ended, and answers true; the stop is then told once that is known.
    bool StepsOnToSource(const mi::TValue& results);
    /// At any stop while a step waits for a handler to take up the exception that unwinds its thread: at a handler's
    /// entry the step goes on, and this answers true; any other stop ends the wait.
    bool TakesLanding(const mi::TValue& results);
    /// The step that the stop being told ends; any stop ends it, and one at a breakpoint's hit may let it go on.
    std::optional<TStep> TakeStep() {
        FStepCutShort.reset();
        return std::exchange(FStep, std::nullopt);
    }
    /// The stop at a breakpoint's hit, by the thread `by`, cut the step short: GoOnFromHit may take it on.
    void CutShort(const TStep& step, uint32_t by) {
        FStepCutShort = step;
        FCutShortBy = by;
    }
    /// At a stop at a hit of one of the program's breakpoints: whether it lies where the thread's own step that it cut
    /// short would have ended anyway, in the step's frame at a line other than the one that it left, or in a frame
    /// that the step returned to. Nothing until gdb has told how deep the thread stands; `weighed` hears it then.
    std::optional<bool> HitEndsStep(uint32_t thread, std::function<void()> weighed);
    /// Whether the breakpoint was one of ours that ends a run to a place; it is gone once hit.
    bool EndsRunTo(int number) { return FStepBreakpoints.erase(number) > 0; }
    /// Takes the step again from where its thread stands, as the same step.
    void StepAgain(const TStep& step);
    /// Asks how deep the thread stands at the stop just told, without waiting.
    void AskStopDepth(uint32_t thread);
    /// Whether a stop on the way may cut a step short and let it go on, which needs how deep the step began: a hit of
    /// one of the program's breakpoints, the signal left from a call, or an exception in a program whose exceptions
    /// the engine has let pass. Without any of them a step asks gdb nothing first.
    bool MayBeCutShort();
    /// The engine let one of the program's exceptions pass: the steps from now on ask how deep they begin, as one that
    /// an exception unwinds returns to its own frame, which the line that it left cannot tell in a routine that calls
    /// itself.
    void ExceptionLetPass() { FExceptionsPass = true; }
    /// Deletes the breakpoints at the handlers' ends: the program runs without a step, which would go on through them.
    void DropHandlerExits();

private:
    /// How deep the thread stands at this stop, where gdb has told; otherwise nothing, and `later` hears it from the
    /// answer, which comes before that of any command sent after this call.
    std::optional<size_t> StopDepth(uint32_t thread, std::function<void(size_t)> later);
    /// Once gdb has told how deep the thread stands at the hit: the step ends there when that is its own frame or one
    /// that it returned to, else it returns to its own frame and goes on. A step out of a routine that another
    /// thread's hit stopped finishes the routine from where the thread stands.
    void GoOnWithStep(const TStep& step, size_t depth, bool ownHit);
    /// Whether the thread stands as deep as the step began but in another routine: the step left its own by its end,
    /// and goes on in the caller's line, which called this one at the same depth.
    static bool InAnotherRoutine(const TStep& step, const TThread& thread, size_t depth);
    /// A hit that does not break cut short a step that did not ask how deep it began: once gdb has listed the thread's
    /// frames, the one that stands at the line that the step left is taken for the step's own, and the step goes on.
    void GoOnFromTheLineItLeft(const TStep& step);
    /// Another thread's hit stopped the program while the thread stepped: gdb tells the hit alone, also where the
    /// step had just ended. Once gdb has told where the thread stands, the step's end is told there, or it is taken
    /// again.
    void WeighStepStoppedByAnother(const TStep& step);
    /// Whether the step has ended at the address, in its own frame or a caller's: where a line other than the one
    /// that it left begins, as gdb's statement step would have stopped there.
    bool StepEndsAt(const TStep& step, const std::string& fullName, uint64_t at);
    /// Tells the stop at the end of a step that gdb did not report, with the thread's frame as gdb tells it.
    void ReportStepEnd(uint32_t thread, const mi::TValue& frame);
    /// Posts the command that takes a statement step on from a stop that did not end it.
    void StepOnToSource(uint32_t thread, std::string_view command);
    /// Runs the program on until a handler in the stepping thread takes up the exception that unwinds it.
    void AwaitLanding(const TStep& step, std::string command = "-exec-continue");
    /// Once gdb has told how deep the thread stands at a handler's entry: a handler in the step's frame or a caller's
    /// ends the step at its first line, one deeper down returns to the step's frame and the wait goes on.
    void GoOnFromLanding(const TStep& step, size_t depth);
    /// Deletes the breakpoint at the handlers' entry.
    void DropLanding();
    /// A step ended in a handler of the thread: the places where a handler lets its exception go on stop the thread
    /// from now on, so that a step through the handler's end goes on to the next handler.
    void WatchHandlerExits(uint32_t thread);
    /// At a handler's end, where its exception goes on in the thread `by`: a step of that thread goes on to the handler
    /// that takes the exception up; the program runs on otherwise. Answers true: the stop is not told.
    bool GoOnFromHandlerExit(uint32_t by);

    TProc& FProc;
    /// The thread of a statement step under way, which ends only on a line of Pascal source.
    std::optional<uint32_t> FStatementStep;
    uint64_t FStepSerial = 0;
    /// How deep the thread that the last stop was told for stands there, asked once the stop is told, so that a step
    /// from there goes at once rather than asking first. It holds for the stop of StopSerial alone; the depth is 0
    /// where gdb could not tell.
    struct TStopDepth {
        uint64_t StopSerial = 0;
        uint32_t Thread = 0;
        struct TAnswer {
            std::optional<size_t> Depth;
            /// Whoever asked before gdb had answered, in order; they hear it even once the program has moved on.
            std::vector<std::function<void(size_t)>> Waiters;
        };
        std::shared_ptr<TAnswer> Answer;
    };
    TStopDepth FStopDepth;
    /// The step under way, which gdb gives up where the program reaches a breakpoint on the way.
    std::optional<TStep> FStep;
    /// The step that the last stop, a breakpoint's hit, cut short; kept until the program moves, for GoOnFromHit.
    std::optional<TStep> FStepCutShort;
    /// The thread whose hit cut it short: the stepping one, or another that stopped it on the way.
    uint32_t FCutShortBy = 0;
    /// The breakpoint at the entry of the language's exception handlers while a step waits for one; 0 for none.
    int FLanding = 0;
    bool FExceptionsPass = false;
    /// The breakpoints at the handlers' ends, for the thread of the step that last ended in a handler.
    struct THandlerExits {
        uint32_t Thread = 0;
        std::set<int> Numbers;
    };
    THandlerExits FHandlerExits;
    /// Temporary breakpoints of our own (run to an address): when hit they end a step.
    std::set<int> FStepBreakpoints;
};

/// What gdb disassembled at a stop, by address, and the source line of each instruction: the CPU view asks for one
/// instruction after another, and gdb is asked for a range of them at once, with or without waiting. Kept until the
/// program runs, or its code, memory or modules change. Its work is in GdbCode.cpp.
class TInstructionCache {
public:
    explicit TInstructionCache(TProc& proc) : FProc(proc) {}
    TInstructionCache(const TInstructionCache&) = delete;
    TInstructionCache& operator=(const TInstructionCache&) = delete;

    /// The source line of an instruction; an empty name where it has none.
    using TLine = TSourceLine;

    /// Forgets what was disassembled: the program ran, or its code, memory or modules changed.
    void Forget() {
        FLines.clear();
        ForgetInstructions();
    }
    /// Forgets the instructions alone: memory was written, which may have changed code, but not the line that the
    /// debug information gives an address.
    void ForgetInstructions() {
        FInstructions.clear();
        FUnreadable.clear();
        FAbsent.clear();
        FMisses = 0;
    }
    /// Asks for the range of code from an address without waiting; see IVornProc::PrepareCode.
    bool Prepare(uint64_t at, std::function<void()> ready);
    /// gdb's description of the first instruction from at, in one of its disassembly modes.
    TResult FirstInstruction(uint64_t at, uint64_t span, int mode, TKernelError failure, mi::TValue& first);
    /// The source line of the instruction at an address, where it was read.
    const TLine* LineOf(uint64_t at) const {
        const auto found = FLines.find(at);
        return found == FLines.end() ? nullptr : &found->second;
    }
    /// The source line of the instruction at an address, read where it was not; fails only where gdb cannot tell.
    TResult SourceLine(uint64_t at, TLine& line);
    /// Keeps the line that a stop told for its address, unless one is known; answers the one kept.
    const TLine& KeepLine(uint64_t at, TLine line) { return FLines.try_emplace(at, std::move(line)).first->second; }

private:
    /// The command that asks for the source line of the one instruction at an address, which TakeLine takes.
    static std::string LineCommand(uint64_t at);
    void TakeLine(uint64_t at, const TReply& reply);
    /// Asks gdb for the instructions from `at` on, and, with `lines`, their source lines; false when it cannot.
    bool Read(uint64_t at, bool lines);
    /// The command that Read sends, and what it takes from the answer.
    static std::string RangeCommand(uint64_t at, bool lines);
    bool Take(uint64_t at, bool lines, const TReply& reply);
    /// Whether the instruction at an address, its source line and that line's table are all read.
    bool Known(uint64_t at);
    /// Asks for the instruction at an address alone, with its source line and that line's table, without waiting;
    /// those who wait in FWaiters hear once they have come.
    void ReadAlone(uint64_t at);
    /// What an answer posted at this stop goes on with: the process, where gdb answered and the program still stands
    /// at that stop, else nothing.
    auto StillAtStop() const;
    /// What tells those who wait in FWaiters, once, of what has come.
    auto TellWaiters() const;

    TProc& FProc;
    struct TInstruction {
        mi::TValue Description;
    };
    std::map<uint64_t, TInstruction> FInstructions;
    /// Per address, its source line; an empty name where it has none.
    std::map<uint64_t, TLine> FLines;
    /// How many bytes one question for instructions covers.
    static constexpr uint64_t Span = 512;
    /// How often an instruction was asked for that had not been read, since the last stop. The first is asked for
    /// alone, as a stop reads one; a range is read only for those who walk through the code.
    int FMisses = 0;
    /// Who waits for code that Prepare asked for; while any wait, no other range is asked for.
    std::vector<std::function<void()>> FWaiters;
    /// The addresses whose range could not be read at this stop: the reading calls ask for them alone.
    std::set<uint64_t> FUnreadable;
    /// The addresses that were asked for alone at this stop and hold no instruction.
    std::set<uint64_t> FAbsent;
};

/// The debuggee's memory as read at this stop, in aligned blocks that never cross a page, kept until the program runs
/// or its memory is written; read at once or without waiting, and written at once or posted. Its work is in
/// GdbMemory.cpp.
class TMemoryCache {
public:
    explicit TMemoryCache(TProc& proc) : FProc(proc) {}
    TMemoryCache(const TMemoryCache&) = delete;
    TMemoryCache& operator=(const TMemoryCache&) = delete;

    /// Forgets what was read: the program ran, or its code, memory or modules changed.
    void Forget() {
        FBlocks.clear();
        FWaiters.clear();
        ++FEpoch;
    }
    bool Prepare(const TProcAddr& addr, uint32_t count, std::function<void()> ready);
    TResult Read(const TProcAddr& addr, uint32_t count, uint8_t* buffer, uint32_t& done);
    /// Posted to gdb; the blocks kept for Prepare are neither read nor filled.
    void ReadLater(const TProcAddr& addr, uint32_t count, std::function<void(std::vector<uint8_t>)> done);
    TResult Write(const TProcAddr& addr, uint32_t count, const uint8_t* buffer, uint32_t& done);
    void PostWrite(const TProcAddr& addr, std::vector<uint8_t> bytes, std::function<void(TResult, uint32_t)> done);

private:
    /// Reads from the blocks that are kept; false where one that the bytes need is not.
    bool ReadKept(uint64_t at, uint32_t count, uint8_t* buffer, uint32_t& done) const;

    TProc& FProc;
    static constexpr uint64_t Block = 1024;
    /// Each block's bytes, or empty where it cannot be read. A block that is being asked for has its waiters in
    /// FWaiters.
    std::map<uint64_t, std::vector<uint8_t>> FBlocks;
    std::map<uint64_t, std::vector<std::function<void()>>> FWaiters;
    /// Counts the times the memory was forgotten, so that an answer asked for before is not kept.
    uint64_t FEpoch = 0;
};

/// What an exception or a fault stop tells, read from the program's memory before the stop is reported: the class,
/// ancestors, object and message of an exception, and for an access violation where it struck, whether it read or
/// wrote and which address it could not reach. Its work is in GdbStopDetails.cpp.
class TStopDetails {
public:
    explicit TStopDetails(TProc& proc) : FProc(proc) {}
    TStopDetails(const TStopDetails&) = delete;
    TStopDetails& operator=(const TStopDetails&) = delete;

    /// Whether a signal is a fault of the program's own.
    static bool IsFault(std::string_view signal);
    /// At an exception or a fault reads its details from the program aside, then reports the stop; at any other stop
    /// reports it at once.
    void ReadThenReport(const mi::TValue& results);
    /// Asks the engine what an exception does: answers whether the stop is told; the program, or the step under way,
    /// goes on where not.
    bool HandleException(TThread& thread);
    /// What the fault of the stop being told tells: as read aside for it, else read now.
    TExceptionInfo Fault(TThread& thread, const std::string& signal, const std::string& meaning, const TProcAddr& at);

private:
    TExceptionInfo ReadException(TThread& thread);
    /// What a fault signal tells: for an access violation the instruction's address, whether it read or wrote, and
    /// the address that it could not reach.
    TExceptionInfo ReadFault(TThread& thread, const std::string& signal, const std::string& meaning,
                             const TProcAddr& at);

    TProc& FProc;
    /// What ReadThenReport read for the stop that it reports.
    std::optional<TExceptionInfo> FRead;
};

/// The source files that a unit's compiled interface names (`files`, as ppudump's dump of it gives them), its own
/// first and then those that it includes, each found where it names it or, for a relative name, beside the compiled
/// unit in `folder`, in the "source" folder there, or through `elsewhere` (the compiler's sources, for the compiler's
/// own units). The unit's own is empty where it is not found; an include that is not found is left out. Nothing for a
/// dump without files.
TStrings SourcesOfInterface(const std::vector<std::string>& files, const std::string& folder,
                            const std::function<std::string(const std::string& name)>& elsewhere = {});
/// The unit's text with the files that it includes in its interface in their places, as the compiler reads it, and
/// its implementation left out: a class that an include file declares is declared in the text. An include is looked
/// for beside the file that includes it, else among `files` (by file name in lower case); one that is in neither is
/// left as it stands.
std::string WithIncludes(const std::string& text, const std::string& folder,
                         const std::map<std::string, std::string>& files,
                         const std::function<std::string(const std::string& fileName)>& read);

/// What the debugger knows of a debugged program's sources: how gdb spells their file names, their texts (as the IDE
/// has them, else as on the disk), how they spell the names they hold, the source of each unit, the compiled
/// interfaces of its units and the linker names of its routines. Each is read when first asked for and then kept;
/// the interfaces are read aside from the start, on a thread that the session keeps, so that nobody waits for ppudump,
/// and the words of the sources beside a file are read aside when a name is first asked there.
/// A part of `TProc`, reached through `TProc::Sources`, whose work is in GdbSources.cpp. Main thread only, but for
/// UnitDeclarations and UnitInterfacesRead.
class TProgramSources {
public:
    explicit TProgramSources(TProc& proc) : FProc(proc) {}
    TProgramSources(const TProgramSources&) = delete;
    TProgramSources& operator=(const TProgramSources&) = delete;
    /// Neither waits for the reader of the unit interfaces nor frees what was read: the session lets go of them aside.
    ~TProgramSources();

    /// The program starts: what the IDE tells of its sources, and the unit folders whose interfaces are read.
    void Begin(const TProcessStart& start);
    /// The process runs another program: its routines are read anew.
    void ForgetRoutines() { FRoutineNames.reset(); }

    /// A source name from gdb in the form that is compared (`SourcePath`); gdb's own spelling is kept for asking it.
    std::string SourceName(std::string_view gdbName);
    /// How gdb spells a source file, which it needs to the byte: "a//b.pas" is not "a/b.pas" to it.
    std::string GdbSpelling(std::string_view fileName);
    /// The command that asks gdb for a source file's line table, which TLinkUnits::TakeLineTable takes.
    std::string LineTableCommand(std::string_view fileName) {
        return "-symbol-list-lines " + mi::Quote(GdbSpelling(fileName));
    }
    /// Whether gdb named the file among the program's, as far as its units were read.
    bool GdbNamed(std::string_view fileName) const;

    /// A source file's text as the IDE has it, else as on disk; throws where neither has it.
    std::string SourceText(const std::string& fullName);
    const TSourceWords& SourceWords(const std::string& fullName);
    /// A name as the source file spells it where it first stands as a word there; as given when it does not.
    std::string SpellingIn(const std::string& fullName, std::string_view name);
    /// As SpellingIn, else as another source file that was read spells it.
    std::string SpellingNear(const std::string& fullName, std::string_view name);
    /// The same, but nothing where no source of the program spells the name; a source that declares the name, the
    /// file's or another beside it, spells it before one that only uses it.
    std::optional<std::string> ProgramSpelling(const std::string& fullName, std::string_view name);
    /// The name that follows "program" in the source file, as it is spelt there.
    std::optional<std::string> ProgramName(const std::string& fullName);
    /// A name of the run-time library or a package, in the compiler's upper case, as its source declares it; empty
    /// where the program's start told no such spelling.
    std::string DeclaredSpelling(std::string_view upper) const {
        return FDeclaredSpelling ? FDeclaredSpelling(upper) : std::string();
    }

    /// The text of the source file of a unit or program, named as the compiler names it ("STDCTRLS"), among the files
    /// of the program's modules; empty where none is there.
    const std::string& UnitSource(std::string_view unitName);
    /// The declarations of the compiled interface of a unit of the program (named as the compiler names it) whose
    /// source is not there, from the unit folders that it was started with, in the compact form that code insight
    /// reads compiled units into; null where there is none, or it has not been read yet.
    std::shared_ptr<const ormic::insight::TCodeUnit> UnitDeclarations(std::string_view unitName);
    /// Whether the unit interfaces have all been read.
    bool UnitInterfacesRead() const { return !FInterfaceReader || FInterfaces->Read || FInterfaceReader->Finished(); }
    /// The linker names of the routines of the modules with debug information, read from their files once.
    const TStrings& RoutineNames();

private:
    /// Has the words of the program's source files in the file's folder read aside, once for each folder.
    void ReadSourcesBeside(const std::string& fullName);
    /// Takes the words that were read aside.
    void TakeWordsRead();
    /// Reads the interfaces of the units whose classes the program holds.
    void ReadUnitInterfaces(const TStrings& folders, std::function<void()> whenRead);

    TProc& FProc;
    std::map<std::string, std::string> FGdbSourceNames;  // compared form -> gdb's spelling
    /// What SourceName was asked last and answered: a program mostly stops in one file, step after step.
    std::string FLastGdbName, FLastSourceName;
    /// How source files spell their names, by file.
    std::map<std::string, TSourceWords> FSourceWords;
    /// The folders whose source files have all been read for their words, or are being read.
    std::set<std::string> FFoldersRead;
    /// The words of the source files beside those that were asked about, read on a thread that the session keeps and
    /// put here, under the lock, for the main thread to take; shared with the reader, which may run on for a moment
    /// once the process has gone.
    struct TWordsAside {
        std::mutex Lock;
        std::vector<std::pair<std::string, TSourceWords>> Read;
    };
    std::shared_ptr<TWordsAside> FWordsAside = std::make_shared<TWordsAside>();
    std::vector<std::unique_ptr<TKeptJob>> FWordReaders;
    std::function<void()> FSourceWordsRead;
    /// Source texts by unit name in upper case, with their interfaces' includes in place.
    std::map<std::string, std::string> FUnitSources;
    std::optional<TStrings> FRoutineNames;
    /// What the compiled interfaces tell, by unit name in upper case, which the reader adds to under the lock. Shared
    /// with the reader, which may run on for a moment once the process has gone.
    struct TUnitInterfaces {
        std::mutex Lock;
        /// What the units without a source declare, read as code insight reads a compiled unit; ppudump's dump of
        /// each is let go once read.
        std::map<std::string, std::shared_ptr<const ormic::insight::TCodeUnit>> Declarations;
        /// The source file of each, where its interface names one that is there.
        std::map<std::string, std::string> Sources;
        /// The files that each includes and that are there, by file name in lower case.
        std::map<std::string, std::map<std::string, std::string>> Includes;
        /// Set by the reader once it has read them all, before it tells so.
        std::atomic<bool> Read = false;
    };
    std::shared_ptr<TUnitInterfaces> FInterfaces = std::make_shared<TUnitInterfaces>();
    std::unique_ptr<TKeptJob> FInterfaceReader;
    std::function<std::string(std::string_view)> FDeclaredSpelling;
    std::function<std::optional<std::string>(const std::string&)> FSourceText;
};

/// A process's work aside: evaluations and walks that run on a thread of their own and answer deferred, one at a
/// time and in order. While the work goes on, its thread alone talks to gdb, the process is busy and what gdb
/// reports waits; commands posted meanwhile are sent once it is over.
class TWorkAside {
public:
    explicit TWorkAside(TProc& proc) : FProc(proc) {}
    TWorkAside(const TWorkAside&) = delete;
    TWorkAside& operator=(const TWorkAside&) = delete;
    ~TWorkAside();

    /// Runs work on a thread of its own and answers deferred: once it is over, the process's ProcessEvents hands what
    /// it filled in to ApiComplete, as the completion of kind `kind` with the call's own number. Work asked for
    /// while other work goes on waits for it, in order. `finished`, where given, hears on the thread that serves the
    /// process that the work is over (true) or was cut short (false), before the completion is told.
    TResult Run(TErrInfoKind kind, Ref<IInterface> keep, std::function<void(TErrInfo&)> work,
                std::function<void(bool)> finished = {});
    /// Calls `call` from ProcessEvents once the work is over; at once where none goes on.
    void After(std::function<void()> call);
    /// Whether work goes on, until its answer is told, and the calling thread is not the one that does it.
    bool Elsewhere() const;
    /// Whether work goes on or waits to.
    bool Busy() const { return FThread || !FQueue.empty(); }
    /// Whether work goes on.
    bool Going() const { return FThread != nullptr; }
    /// Whether the work that goes on has finished, and waits for Finish to hand on its answer.
    bool Done() const { return FDone; }
    /// Runs `ready` once the process's evaluations and the work aside are over, answering false; true, and `ready`
    /// is not kept, where none goes on.
    bool WhenDone(std::function<void()> ready);

    /// Hands on what the work answered.
    void Finish();
    /// Starts the work that waits, where none goes on; from ProcessEvents, once what gdb reported is told.
    void StartQueued();
    /// Calls what waits for the work, once none goes on or waits.
    void TellDone();
    /// Lets go of the work that waits: each hears that it was cut short, and its completion comes, failed, from
    /// ProcessEvents, or from Cancel where the process ends first.
    void DropQueued();
    /// Ends the work at once: gdb goes, and the thread with it. Whoever waits for the work to be over is let go
    /// uncalled. With the process's end given, the work that was asked for answers it, failed.
    void Cancel(const std::string& ended = {});

private:
    /// One piece of work: what it answers as, what it uses and who hears that it is over.
    struct TWork {
        TErrInfoKind Kind{};
        uint16_t Call = 0;
        Ref<IInterface> Keep;
        std::function<void(TErrInfo&)> Work;
        std::function<void(bool)> Finished;
    };
    void Start(TWork work);
    /// The failed completion of work that is never done, and why.
    static TErrInfo Unanswered(const TWork& work, TKernelError error, const std::string& why);

    TProc& FProc;
    /// While work goes on: its piece on the session's kept threads, which alone talks to gdb until it has finished,
    /// and what it answers.
    std::unique_ptr<TKeptJob> FThread;
    std::atomic<bool> FDone = false;
    std::atomic<std::thread::id> FThreadId;
    TErrInfo FAnswer;
    /// The work that goes on now, and the work that waits for it, oldest first.
    TWork FNow;
    std::deque<TWork> FQueue;
    /// What was posted while the work went on, to go to gdb once it is over.
    std::vector<std::function<void()>> FAfter;
    /// What waits for the work to be over.
    std::vector<std::function<void()>> FDoneWaiters;
    /// The failed completions of work let go of, not yet told.
    std::vector<TErrInfo> FUntold;
    /// Tells the completions let go of.
    void TellUntold();
};

/// A line table of one source file: code addresses and their lines, by address.
struct TLineTable {
    struct TEntry {
        uint64_t Pc;
        uint32_t Line;
    };
    /// In the order of their addresses.
    std::vector<TEntry> Entries;

    /// The line whose code holds the address: that of the last entry at or before it; 0 before the first.
    uint32_t LineAt(uint64_t at) const;
    /// Whether an entry begins at the address.
    bool Begins(uint64_t at) const;
};

/// The program's modules as gdb reports them, the program file first, and the line tables of their source files,
/// read once a file and kept until the modules change. Its work is in GdbLinkUnit.cpp and GdbSymbols.cpp.
class TLinkUnits {
public:
    explicit TLinkUnits(TProc& proc) : FProc(proc) {}
    TLinkUnits(const TLinkUnits&) = delete;
    TLinkUnits& operator=(const TLinkUnits&) = delete;

    const std::vector<Ref<TLinkUnit>>& All() const { return FUnits; }
    TLinkUnit* Find(uint32_t id) const;
    /// A module that the program has from now on, which the engine's evaluator is told of.
    /// `readPath` as for TLinkUnit.
    void Add(std::string path, bool hasDebug, uint64_t base, std::string readPath = {});
    /// gdb reports a library loaded or unloaded.
    void OnLibrary(const mi::TValue& results, bool loaded);
    /// The process runs another program now (a spawned one, whose parent started it through exec): the units of the
    /// old one go, and the new program is the first unit.
    void TakeNewProgram(std::string path);
    /// The unit and index of a file that gdb names by its full path; a zero position when none has it.
    TCodePos PosOf(std::string_view fullName, uint32_t line) const;
    /// The full path of a position's file, or empty.
    std::string FullNameOf(const TCodePos& pos) const;
    /// The file's line table, asked of gdb and waited for where it is not known yet; empty while work goes on aside.
    const TLineTable& LineTable(const std::string& fullName);
    /// The file's line table where it is known; nothing where it has not been read yet.
    const TLineTable* KnownLineTable(const std::string& fullName) const;
    /// Takes a line table as -symbol-list-lines answers it.
    void TakeLineTable(const std::string& fullName, const std::optional<TReply>& reply);
    /// Runs `then` once the file's line table is known: at once when it is, else when gdb has answered for it or has
    /// gone. Nobody waits meanwhile.
    void WhenLineTableKnown(const std::string& fullName, std::function<void()> then);
    /// The modules' symbols have changed: the line tables are read again as they are asked for.
    void ForgetLineTables() { FLineTables.clear(); }
    /// Lets go of the engine's callbacks behind the units, which may hold them in turn.
    void DropClients();
    void Drop() { FUnits.clear(); }

private:
    TProc& FProc;
    std::vector<Ref<TLinkUnit>> FUnits;
    uint32_t FNextUnitId = 1;
    std::map<std::string, TLineTable> FLineTables;
    /// Who waits for the line table of a file that is being read aside, by the file's full name.
    std::map<std::string, std::vector<std::function<void()>>> FLineTableWaiters;
};

/// A process's threads, by gdb's numbers: made as gdb reports them, told to the engine from the first stop on, and let
/// go of as they end or the process goes. Its work is in GdbThreadList.cpp.
class TThreadList {
public:
    explicit TThreadList(TProc& proc) : FProc(proc) {}
    TThreadList(const TThreadList&) = delete;
    TThreadList& operator=(const TThreadList&) = delete;

    const std::map<uint32_t, Ref<TThread>>& All() const { return FThreads; }
    TThread* Find(uint32_t id) const;
    /// gdb reports a thread that began: the system's id and name are asked for without waiting, and the engine is
    /// told of it from the first stop on. The names of the others are read again, as a program names its threads as
    /// they start.
    void Created(uint32_t id);
    /// gdb reports a thread's end, which the engine is told of.
    void Exited(uint32_t id);
    /// The thread that a stop names; where gdb names none that is known, the first one.
    uint32_t StoppedId(const mi::TValue& results) const;
    /// Tells the engine of the threads that it has not heard of yet.
    void Announce();
    /// Takes the system's id and name of a thread from gdb's answer to -thread-info.
    static void TakeInfo(TThread& thread, const TReply& reply);
    /// Lets go of the engine's callbacks behind the threads, which may hold them in turn.
    void DropClients();
    /// The process has gone: who waits for a thread's call stack hears now.
    void Drop();

private:
    void ListChanged();

    TProc& FProc;
    std::map<uint32_t, Ref<TThread>> FThreads;
};

/// A process's breakpoints in gdb, by gdb's numbers: placing them, waited for or posted, what a hit does, and
/// deleting them, also those let go of before gdb answered for them. Its work is in GdbBreakpoints.cpp.
class TBreakpointTable {
public:
    explicit TBreakpointTable(TProc& proc) : FProc(proc) {}
    TBreakpointTable(const TBreakpointTable&) = delete;
    TBreakpointTable& operator=(const TBreakpointTable&) = delete;

    /// See IVornProc's breakpoints, which the process passes on.
    TResult NewSource(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt);
    TResult PostSource(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt);
    TResult NewAddress(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length, TAccessType access,
                       Ref<IVornAddrBkPt>& bkpt);
    TResult PostAddress(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length, TAccessType access,
                        Ref<IVornAddrBkPt>& bkpt);
    TResult Delete(const Ref<IVornBkPt>& bkpt);
    TBreakpoint* Find(int number);
    /// A breakpoint that gdb has placed at the address and that the user has on, if there is one: gdb names only one of
    /// the breakpoints that a stop at a place of several hit.
    TBreakpoint* PlacedAt(const TProcAddr& addr);
    /// Whether gdb's breakpoint was deleted and gdb may still tell a hit of it: one let go of before gdb answered
    /// for it, or deleted once placed, as while the program runs. Until its deletion reaches gdb, a hit goes on as
    /// the program went, as one that does not break.
    bool Dropped(int number) const { return FDropped.contains(number); }
    /// Whether a hit that gdb names by `number` is none of the user's: the breakpoint was deleted, or switched off and
    /// gdb met it before it took that. One switched on again meanwhile is the user's.
    bool LetGo(int number) const;
    /// The program runs on: the breakpoints let go of whose deletion gdb has answered can be hit no more.
    void RunsOn();
    /// gdb reports a stop: the breakpoints whose deletion it answered while the program ran may be named by this
    /// stop, and by none after it.
    void Stopped();
    /// Whether any of the program's breakpoints may stop it: one that gdb has placed, or one that it is placing, also
    /// where it was let go of before gdb answered, until gdb has answered its deletion.
    bool AnyMayHit();
    /// Asks the engine what a hit does: answers whether the stop is told, and sets `flags` to how (at a breakpoint,
    /// or at the end of a step that a hit which does not break lets end there).
    bool HandleHit(TThread& thread, TBreakpoint& bkpt, const TProcAddr& addr, uint32_t& flags);
    /// Why gdb could not place the breakpoint when the program resumes; empty when it can, or cannot be known yet.
    std::string PlacementRefusal(const TBreakpoint& bkpt);
    /// Lets go of the breakpoints and of the engine's callbacks behind them, which may hold them in turn.
    void Drop();

private:
    /// Sends the command that makes a breakpoint; refusal reads gdb's answer for a reason why it cannot be placed.
    TResult Insert(TBreakpoint& bkpt, const std::string& command,
                   const std::function<std::string(const TReply&)>& refusal = nullptr);
    /// Posts the command that makes a breakpoint; its answer goes to Inserted, refusal reading it for a reason why
    /// the breakpoint cannot be placed.
    void PostInsertion(const Ref<TBreakpoint>& bkpt, const std::string& command,
                       std::function<std::string(TBreakpoint&, const TReply&)> refusal);
    /// Takes gdb's answer to a posted breakpoint's insertion.
    void Inserted(TBreakpoint& bkpt, const std::optional<TReply>& reply,
                  const std::function<std::string(const TReply&)>& refusal);
    /// Deletes from gdb a breakpoint that the user let go of, whose hits go on until gdb has answered.
    void DeleteDropped(int number);

    TProc& FProc;
    std::map<int, Ref<TBreakpoint>> FBreakpoints;
    /// How far gdb has taken the deletion of a breakpoint deleted that it may still name at a stop.
    enum class TDeletion {
        /// Not answered yet.
        Asked,
        /// Answered while the program ran: the stop that ends that run may still name it.
        AnsweredRunning,
        /// Answered while the program stood: only a hit that gdb reported before its answer can still name it,
        /// which is told before the program runs on, when the entry goes.
        Answered,
    };
    /// Breakpoints deleted whose deletion gdb may not have taken yet, or whose hits gdb may still tell.
    std::map<int, TDeletion> FDropped;
    /// Insertions posted to gdb that have no answer yet, of breakpoints let go of meanwhile as well.
    size_t FInsertionsPosted = 0;
    /// Breakpoints posted to gdb that may not have its answer yet.
    std::vector<TWeak<TBreakpoint>> FPlacing;
};

/// How a process ends: stopped for being let go, ended by gdb or by the system, its gdb let go of on a thread of
/// its own, and its parts let go of. Its work is in GdbEnding.cpp.
class TEnding {
public:
    explicit TEnding(TProc& proc) : FProc(proc) {}
    TEnding(const TEnding&) = delete;
    TEnding& operator=(const TEnding&) = delete;

    /// Asks gdb to stop the running program without waiting, refused at once where there is no gdb to ask; gdb's
    /// refusal lets go of the stop asked for and, `detaching`, of the detaching that waits for it.
    TResult Interrupt(bool detaching);
    /// Lets the stopped process go.
    TResult DetachStopped();
    /// Has gdb end the stopped process, which gdb then reports; the system ends it where gdb cannot.
    void EndStopped();
    /// Lets go of gdb, whose end nobody here waits for.
    void EndLink();
    /// Ends a link on a thread of its own, first letting its program go where asked, at its next stop where it still
    /// runs; a program that does not stop in time is ended where its process id is given, and one that is let run on
    /// is continued once its gdb has gone.
    static void LetGo(std::unique_ptr<TGdbLink> link, bool detach, bool awaitStop, uint32_t endWithoutStop,
                      uint32_t resumeAfter = 0);
    /// Lets go of the threads, breakpoints and symbol tables and of the engine's objects behind them, which may
    /// hold them in turn.
    void DropParts();
    /// How long the session's end lets a process that is to be detached take to stop.
    static constexpr TMilliseconds DetachStopTimeout{5000};

private:
    TProc& FProc;
};

/// How a process comes to be debugged: its gdb set up, and the program started or attached to on a thread of its own,
/// which alone talks to gdb until it has finished; ProcessEvents then completes the call that asked. Its work is in
/// GdbStart.cpp.
class TStarting {
public:
    explicit TStarting(TProc& proc) : FProc(proc) {}
    TStarting(const TStarting&) = delete;
    TStarting& operator=(const TStarting&) = delete;

    /// See TProc::Create.
    TResult Create(const TProcessStart& start, uint16_t callNumber);
    /// See TProc::Attach.
    TResult Attach(uint32_t osProcessId, uint16_t callNumber, THowCreated how);
    /// Whether a start or an attach is under way: its thread alone talks to gdb meanwhile.
    bool UnderWay() const { return FStarter != nullptr; }
    /// Completes the call that asked once the start's thread has finished; false while it has not.
    bool FinishIfDone();
    /// Ends a start that is still under way, and waits until its thread has; false where none was.
    bool Cancel();
    /// Completes the call that asked for a start that Cancel ended: it failed, for the reason given.
    void TellCancelled(std::string reason);
    /// The number of gdb's breakpoint on the routine that raises the program's exceptions; 0 where there is none.
    int ExceptionBreakpoint() const { return FExceptionBreakpoint; }

private:
    /// The settings that every gdb of a process gets first.
    void SetUp(const TProcessStart& start);
    /// The commands that give the program its parameters, folder and environment; throws EVornError for what gdb
    /// cannot take, but leaves out, naming them in `leftOut`, the environment's variables whose values span lines.
    static TStrings StartCommands(const TProcessStart& start, const TStrings& arguments, TStrings& leftOut);
    void StartInBackground(const TProcessStart& start, const TStrings& commands);
    void AttachInBackground(uint32_t osProcessId);
    void Finish();

    TProc& FProc;
    /// While gdb starts: the thread that starts it, which alone talks to gdb until it has finished.
    std::unique_ptr<TKeptJob> FStarter;
    std::atomic<bool> FDone = false;
    uint16_t FCall = 0;
    /// Only the start's thread writes these until it has finished.
    std::optional<std::pair<TKernelError, std::string>> FFailure;
    int FExceptionBreakpoint = 0;
};

}  // namespace vorn::gdb
