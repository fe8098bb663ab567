#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "debug-interface/Kernel.h"
#include "debug-kernel/DwarfUnits.h"
#include "debug-kernel/ElfImage.h"
#include "debug-kernel/FrameTable.h"
#include "debug-kernel/GdbExpressions.h"
#include "debug-kernel/GdbImages.h"
#include "debug-kernel/GdbLink.h"
#include "debug-kernel/GdbProcParts.h"

/// The kernel over gdb: one gdb for each debugged process, and one more for evaluations without a process.
namespace vorn::gdb {

class TSession;
class TProc;
class TThread;

class TEvaluator : public IVornEvaluator {
public:
    TEvaluator(TProc& proc, uint32_t type) : FProc(&proc), FType(type) {}
    /// Ancestors followed before a class is taken for unrelated.
    static constexpr int MaxClassDepth = 64;
    uint32_t GetType() override { return FType; }
    TResult IsClassDerived(std::string_view baseName, std::string_view className, uint32_t& answer) override;

private:
    TWeak<TProc> FProc;
    uint32_t FType;
};

/// A breakpoint as gdb numbers it; one kernel breakpoint may be several of gdb's.
class TBreakpoint : public IVornSrcBkPt, public IVornAddrBkPt {
public:
    TBreakpoint(TProc& proc, Ref<IBkPtClient> client);

    TResult Enable(bool enabled) override;
    TResult PostEnable(bool enabled) override;
    uint32_t GetError() override { return FError; }
    bool GetVerified() override { return FVerified; }
    bool GetPlacing() override { return FInserting; }
    TResult GetAddresses(std::vector<TProcAddr>& addrs) override;
    TProcAddr GetAddress() override { return FAddresses.empty() ? EmptyProcAddr : FAddresses.front(); }

    /// Takes over gdb's description of it (bkpt={…} or wpt={…}).
    void Update(const mi::TValue& description);

    Ref<IVornProc> FKeep;
    TProc& FProc;
    Ref<IBkPtClient> FClient;
    int FNumber = 0;
    /// FAtAddress: an execution breakpoint at an address that the user gave, which may be no code at all.
    bool FEnabled = true, FVerified = false, FWatch = false, FAtAddress = false;
    uint32_t FError = 0;
    std::vector<TProcAddr> FAddresses;
    /// Posted to gdb and not answered yet; meanwhile what is asked of it waits for the answer: whether it is to be
    /// on, and whether it was deleted.
    bool FInserting = false, FDeleted = false;
    std::optional<bool> FWantEnabled;
    /// Switched on or off and gdb has not answered yet; a switching asked meanwhile goes to gdb after it.
    bool FSwitching = false;
    /// Counts the switchings sent to gdb, so that the answers to a posted one that a later one overtook are passed by.
    uint32_t FSwitchings = 0;
};

/// The answers that a reading made of posted commands has had so far, per language and command (TProc::ReadFromBook).
struct TAnswerBook {
    std::map<std::pair<std::string, std::string>, std::optional<TReply>> Answers;
};

class TThread : public IVornThread {
public:
    TThread(TProc& proc, uint32_t id);

    uint32_t GetId() override { return FId; }
    TThreadState GetState() override;
    uint32_t GetStopFlags() override { return FStopFlags; }
    /// Changes with each run or step asked for, each stop and each write to the program's memory: what was read while
    /// it stays the same still holds.
    uint64_t Standing() const;
    /// A hit is weighed by how deep the thread stands there, which the stop asked for as it was told.
    std::optional<bool> StopEndedStep(std::function<void()> weighed) override;
    TResult GetOsInfo(TThreadOsInfo& info) override;
    TResult GetEvaluator(Ref<IVornEvaluator>& evaluator) override;
    TResult GetContext(TContext& context) override;
    bool PrepareContext(std::function<void()> ready) override;
    TResult SetContext(const TContext& context) override;
    /// Reads the registers where they are not known yet, and writes those that `change` changed, one command after
    /// the other's answer, each posted.
    void PostSetContext(std::function<void(TContext&)> change, std::function<void(TResult)> done) override;
    TResult GetCurrentAddress(TProcAddr& addr) override;
    /// Asks gdb's thread list for the thread's innermost frame, which costs it less than reading the registers.
    bool PrepareCurrentAddress(std::function<void()> ready) override;
    uint32_t GetCallCount() override;
    TResult GetCallHeader(uint32_t frame, std::string& text) override;
    TResult PeekCallHeader(uint32_t frame, std::string& text, std::function<void(uint32_t frame)> read) override;
    bool PrepareCallHeaders(uint32_t frames, std::function<void()> ready) override;
    TResult GetCallPos(uint32_t frame, TProcAddr& addr, TCodePos& pos) override;
    void ChooseFrame(uint32_t frame) override { FChosenFrame = frame; }
    bool PrepareCallStack(std::function<void()> ready) override;
    TResult StepInto(int32_t untilSource) override;
    TResult StepOver(int32_t untilSource) override;
    TResult InstructionStepInto() override;
    TResult InstructionStepOver() override;
    TResult RunUntilReturn() override;
    TResult RunToAddress(const TProcAddr& addr) override;
    TResult Freeze() override;
    TResult Thaw() override;
    TResult Evaluate(std::string_view expr, std::string_view formats, TSideEffects sideEffects, const TCodePos& pos,
                     TEvalResultInfo& result) override;
    TResult Modify(std::string_view expr, std::string_view value, const TCodePos& pos, std::string& result,
                   int32_t& returnCode) override;
    TResult EvaluateAside(std::string_view expr, std::string_view formats, TSideEffects sideEffects,
                          const TCodePos& pos, TEvalResultInfo& result) override;
    TResult ModifyAside(std::string_view expr, std::string_view value, const TCodePos& pos, std::string& result,
                        int32_t& returnCode) override;
    /// On the IDE's thread read aside, answering deferred (EvalConditionResult); at once on any other.
    TResult EvaluateCondition(std::string_view expr, std::string& error, int32_t& returnCode) override;
    /// Reads the condition and answers it, waiting for gdb.
    TResult ConditionNow(std::string_view expr, std::string& error, int32_t& returnCode);
    TResult Inspect(std::string_view expr, const TCodePos& pos, Ref<IVornInspect>& inspect) override;
    TResult InspectLocals(const TCodePos& pos, uint32_t frame, Ref<IVornInspect>& inspect) override;
    TResult GetDisassembler(Ref<IVornDisassembler>& disassembler) override;
    TResult GetException(TExceptionInfo& info) override;

    /// Forgets what it knew of the last stop.
    void Invalidate();
    /// The thread, or its process, has gone: it reads no stack from now on, and who waits for its call stack hears, of
    /// nothing.
    void Ended();
    /// Reads the call stack anew for those who still wait for one that was let go, where the program is stopped: gdb
    /// refused the run it was let go for, or the stop was forgotten as the program's registers or memory were written;
    /// and the open arrays whose reading the run cut short.
    void AskForWaiters();
    /// Forgets what it knew of the last stop but the registers, which are what has just been posted to gdb: whatever
    /// asks gdb from now on hears after them. Who waited for the registers hears from the next ProcessEvents.
    void ContextPosted(const TContext& context);
    /// Forgets what a write to the program's memory, just posted to gdb, may change.
    void MemoryPosted();
    /// gdb's text of a value in a frame (0 the innermost), with strings, class references and dynamic arrays shown as
    /// what they stand for; error holds gdb's reason when it cannot. Fails only when gdb is gone.
    TResult EvaluateRaw(const std::string& text, uint32_t frame, std::string& value, std::string& type,
                        std::string& error);
    /// EvaluateRaw's reading, asked of gdb.
    TResult ReadRaw(const std::string& text, uint32_t frame, std::string& value, std::string& type, std::string& error);
    /// gdb's Pascal, once it has read a field of a method's object by its name alone, takes every name that it finds
    /// nowhere for a field of the object, also in a frame that has none: its answer names "this", which the user never
    /// wrote. This is what gdb answers in its stead, naming the first name of the expression that the frame does not
    /// know, or empty where each is known and gdb's answer stands.
    std::string UnknownNameError(std::string_view text, uint32_t frame);
    /// What gdb's console answers a question of types ("whatis X", "ptype/m X") in a frame, in the language that gdb
    /// reads in at the moment, without its "type = "; nothing where it tells no type. Types do not change while the
    /// program stands, so each question is asked once a stop.
    std::optional<std::string> TypeAnswer(const std::string& question, uint32_t frame);
    /// The type of an expression as gdb's C names it, with the program's own type names resolved, so that a dynamic
    /// array reads "T (*)[]" and a record element type its name; empty when gdb cannot tell.
    std::string CType(const std::string& text, uint32_t frame);
    /// The type of an expression as the program names it ("TENTRYARRAY", "TOBJECT"); gdb's C type where the
    /// frame's language cannot tell, empty where neither can.
    std::string TypeName(const std::string& text, uint32_t frame);
    /// A Pascal expression as gdb's C reads it in a frame: names in upper case, indexes through a dynamic array's
    /// pointer dereferenced, and in a method Self and the fields that the method names alone taken through "this".
    /// gdb must be in C when this is asked.
    std::string InC(std::string_view text, uint32_t frame);
    /// A value that PascalValue wrote, with its names spelt as the program's sources declare them.
    std::string Respell(std::string_view value, uint32_t frame);
    /// The bytes that the value of an expression takes in memory, and as many values after it as count asks, in
    /// hexadecimal; error set where the expression names no memory.
    std::string MemoryDump(const std::string& text, uint32_t frame, int count, std::string& error);
    /// Gives a string variable, as frame reads it, these characters; answers why not when it cannot.
    std::string AssignString(const std::string& target, const std::string& chars, uint32_t frame);
    /// Gives a character of a string, "S[i]" as frame reads it, the character that value names, as the program would
    /// write it: a long string that is not the variable's alone is made its own first, by the program's run-time
    /// library. Nothing where target is no character of a string; else empty, or why it was not written.
    std::optional<std::string> AssignCharacter(std::string_view target, std::string_view value, uint32_t frame);
    /// Why gdb cannot call a routine of the program here; empty where it can. Asked once a process.
    std::string WhyNoCalls();
    /// The expression with every index into a dynamic array taken through its pointer ("A[i]" as "A^[i]"), which is
    /// how gdb's Pascal reads it. gdb is asked only for types, so nothing in the program runs.
    // An index out of range of a long string, a dynamic array or an open array is named in outOfRange, where gdb
    // would read (or write) memory past it.
    std::string IndexDynamicArrays(const std::string& text, uint32_t frame, std::string* outOfRange = nullptr);
    /// Puts each index after the first of the brackets that open at `open` in brackets of its own: "A[i, j]" becomes
    /// "A[i][j]", as the program means it.
    static void SplitIndexes(std::string& text, size_t open);
    std::string StringIndexOutOfRange(const std::string& operand, const std::string& index, uint32_t frame);
    std::string ArrayIndexOutOfRange(const std::string& operand, const std::string& index, uint32_t frame);
    /// Length, High or Low of a dynamic array, an open array parameter or a string; nullopt when the expression is
    /// not one of them, and error set when it is but cannot be answered.
    std::optional<std::string> ArrayBound(const std::string& text, uint32_t frame, std::string& error);
    /// The value of "Object.Name" where Name is a property of the object's class that gdb cannot see, as Pascal writes
    /// it: the field behind it, or what its reading method answers, which is called only where side effects are
    /// allowed (else what it answered at this stop, if it was called). Nothing where the expression names no such
    /// property; error set where it does but cannot be read.
    /// objectAddress, where given, gets the address of an object that the property holds; it stays NoObject for any
    /// other value.
    std::optional<std::string> ReadProperty(const std::string& text, uint32_t frame, TSideEffects sideEffects,
                                            std::string& error, uint64_t* objectAddress = nullptr);
    static constexpr uint64_t NoObject = ~uint64_t{0};
    /// ClassName, ClassType, ClassParent or InstanceSize of the class whose table is at vmt, read from the table
    /// without calling the program: a name as a string literal, a class reference as its class's name (its table in
    /// objectAddress, where given), a size in bytes. Nothing for any other name, or where vmt is not a class's table.
    std::optional<std::string> ReadClassFunction(const std::string& name, std::optional<uint64_t> vmt,
                                                 uint64_t* objectAddress);
    /// A class as its table names it: its unit as the linker names it ("STDCTRLS", "P$COUNTER") and its name as
    /// declared.
    struct TClassEntry {
        std::string LinkerUnit, Name;
    };
    /// The class whose table is at vmt and its ancestors, that class first; empty where vmt is no class's table.
    std::vector<TClassEntry> ClassChain(std::optional<uint64_t> vmt);
    /// Why the method of the name that owner has is not called where a watch names it without brackets: empty for a
    /// function without parameters that the class's source declares a plain one, else why ("it is a constructor",
    /// "its declaration was not found").
    std::string WhyNotCalled(const TClassEntry& owner, const std::string& name);
    /// The name of the class whose table is at vmt, as declared.
    std::optional<std::string> ClassNameOf(uint64_t vmt);
    /// The eight bytes of the program's memory at an address.
    std::optional<uint64_t> ReadWord(uint64_t at);
    /// Whether an expression may be evaluated with these side effects; sets gdb up for it.
    bool PrepareEvaluation(const std::string& text, TSideEffects sideEffects, std::string& error);
    /// The count that a dynamic array (its highest index) or a string (its length) keeps just before its data.
    std::optional<int64_t> CountBefore(uint64_t data);
    /// The elements of the dynamic array at data, whose C expression and type are given, as gdb prints an array.
    std::string DynamicElements(const std::string& cExpr, const std::string& type, uint64_t data, uint32_t frame,
                                int depth = 0);
    /// The elements of the open array parameter that the text names, read in C terms, whose C type is given
    /// ("T []"), as gdb prints an array; nullopt where the text names no open array parameter of the frame.
    std::optional<std::string> OpenArrayElements(const std::string& text, const std::string& type, uint64_t data,
                                                 uint32_t frame);
    /// The elements, up to a limit, of the array whose C expression is a pointer to it, of the type given, whose
    /// data and highest index are given; nullopt where gdb or the memory cannot be read.
    std::optional<std::string> Elements(const std::string& cExpr, const std::string& type, uint64_t data, uint64_t high,
                                        uint32_t frame, int depth);
    /// gdb's C text of the first `count` elements of an array of const, whose C expression is a pointer to it, each
    /// as its kind and the field that its kind names, with a string or a number that an element holds by its address
    /// read there; nullopt where gdb cannot read them.
    std::optional<std::string> ConstElements(const std::string& cExpr, uint64_t count, uint32_t frame);
    /// gdb's C text of one element of an array of const, whose C expression is given, as ConstElements gives each: a
    /// ShortString and a Variant that it holds by their address as gdb's Pascal reads them, a Currency as the
    /// decimal that it holds; nullopt where gdb cannot read its kind.
    std::optional<std::string> ConstElement(const std::string& item, uint32_t frame);
    /// gdb's text of a record or object value whose text is given, with each field that is a dynamic array shown
    /// with its elements instead of its address.
    std::string ExpandArrayFields(std::string value, const std::string& text, uint32_t frame);
    /// As ExpandArrayFields, for each field that gdb prints unlike the program: a routine's name, as ValueAsProgram
    /// gives it, a Currency or a Boolean wider than a byte as the program holds it, an empty string of the value's
    /// own or of a class above it as ''.
    std::string ExpandHeldFields(std::string value, const std::string& text, uint32_t frame);
    /// What gdb prints unlike the program for the value whose text is given, as the program holds it: a procedure
    /// variable's routine (gdb shows the variable's own address), a method pointer's routine and object, a Boolean of
    /// a size of its own, a Currency, a Variant's string. Nothing for any other value.
    std::optional<std::string> ValueAsProgram(const std::string& text, uint32_t frame, const std::string& value);
    /// The linker's name of what lies at the address, or nothing; inside says whether the address lies past its
    /// start.
    std::string SymbolAt(uint64_t addr, bool* inside = nullptr);
    /// The routine whose scope a frame has, by its linker's name, which tells apart routines of one name, and its
    /// file; empty where that is not known.
    std::string ScopeOf(uint32_t frame);
    /// The source file of a frame; the innermost's comes with the stop, without reading the stack.
    std::string FileOf(uint32_t frame);
    /// What was kept for the frame's routine under a question of the caller's own, as KeepInScope kept it.
    std::optional<std::string> KeptInScope(uint32_t frame, const std::string& question);
    /// Keeps an answer that stays the same wherever the frame's routine stands, until the process ends or a library
    /// is loaded or unloaded: what a type makes of an expression, or a global's address.
    void KeepInScope(uint32_t frame, const std::string& question, std::string answer);
    /// The object behind an interface reference, as a value of gdb's with its class's name before the braces
    /// ("TThing{…}"); nothing where its memory or its class cannot be read.
    std::optional<std::string> ObjectBehindInterface(uint64_t reference, uint32_t frame);
    /// The routine at the address as Pascal names it, "Books.TLedger.Add"; nothing where no routine starts there.
    std::optional<std::string> RoutineAt(uint64_t addr, uint32_t frame);
    /// "--thread N --frame F", for the commands that take it.
    std::string Select(uint32_t frame = 0) const;
    /// The command that evaluates the expression, as it stands, at that frame of this thread.
    std::string EvaluationAt(std::string_view expr, uint32_t frame = 0) const;
    /// The command that runs one of gdb's console commands at that frame of this thread.
    std::string ConsoleAt(std::string_view command, uint32_t frame = 0) const;
    /// The frame, counted from 0, whose scope an evaluation at the place has: the innermost that stands at that line of
    /// that file, else the innermost in that file, else the innermost of all; the chosen frame before them all where it
    /// stands at that line.
    uint32_t FrameAt(const TCodePos& place);
    /// Why the values of a frame (0 the innermost) cannot be read, empty where they can: where gdb could not be told
    /// the frames that the walk went on to, it numbers none of them, and at their numbers it reads other frames, or
    /// none.
    std::string UnreadableFrame(uint32_t frame);
    /// The frame that declares a name that gdb does not find at `frame`: a nested routine reads the locals and
    /// parameters of the routines around it, whose frames its hidden parent frame pointer names level by level.
    /// Nothing where `frame` is no nested routine's or no routine around it declares the name; `why` says so where a
    /// routine around it has no frame that can be read.
    std::optional<uint32_t> FrameDeclaring(std::string_view name, uint32_t frame, std::string& why);
    /// An expression read at a nested routine's `frame` with each name that its routine does not declare but a
    /// routine around it does written as that routine's ("OUTER::LEVEL"), so that names of several routines mix.
    /// Nothing where no name is so written, or where gdb would read one in another frame than the routine's around.
    std::optional<std::string> WithOuterNames(std::string_view expr, uint32_t frame);
    /// A name that the routine of frame `outer` declares as gdb reads it from `frame` in that very frame, the one
    /// whose variable has the same address; nothing where gdb would read another.
    std::optional<std::string> QualifiedName(std::string_view name, uint32_t outer, uint32_t frame);
    /// The frame of the routine around the nested routine of `frame`, the one whose frame base its parent frame pointer
    /// holds (not merely its caller: a nested routine may be called by another, or the routine around it recur);
    /// `nested` tells whether the frame is a nested routine's at all.
    std::optional<uint32_t> OuterFrame(uint32_t frame, bool& nested);
    /// The frame of a routine around the nested routine of `frame` that declares the name that `expr` begins with,
    /// where the nested routine itself does not: gdb would read a global of that name instead, which the outer
    /// routine's own hides. Nothing for a frame that is no nested routine's.
    std::optional<uint32_t> FrameHidingGlobal(std::string_view expr, uint32_t frame);
    /// Whether the locals and parameters of a frame include a name, as gdb lists them once per stop.
    bool FrameDeclares(uint32_t frame, std::string_view name);
    /// The whole of Evaluate at a frame that is found.
    /// Evaluate from a frame: at it, else where a routine around it declares a name that it lacks; frame becomes
    /// the one where the expression was read.
    TResult EvaluateFrom(std::string_view expr, std::string_view formats, TSideEffects sideEffects, uint32_t& frame,
                         TEvalResultInfo& result);
    TResult EvaluateAt(std::string_view expr, std::string_view formats, TSideEffects sideEffects, uint32_t frame,
                       TEvalResultInfo& result);

    Ref<IVornProc> FKeep;
    TProc& FProc;
    uint32_t FId;
    uint32_t FOsId = 0;
    std::string FName;
    /// The name that the system lists the thread under, read once and again only once the process's thread list has
    /// changed or gdb has told of the thread: a program names its threads as they start.
    std::optional<std::string> FSystemName;
    uint32_t FStopFlags = 0;
    bool FAnnounced = false;
    std::optional<TExceptionInfo> FException;
    /// Where gdb said the thread stopped; gone with the registers.
    std::optional<TProcAddr> FStopAddr;
    /// The source file that the stop's frame names, empty where it names none.
    std::string FStopFile;
    /// Whether gdb said it stopped in the main program, the outermost routine, which never recurs.
    bool FStopInMain = false;
    /// The routine that the stop's frame names, empty where it names none.
    std::string FStopRoutine;
    Ref<IThreadClient> Client;

private:
    /// An argument of a call as gdb printed it. An open array's highest index, which the compiler passes after it,
    /// is no argument of its own.
    struct TArgument {
        std::string Name, Value;
        bool OpenArray = false;
        /// An open array's elements as its header shows them, once read: nothing where they could not be.
        bool ElementsRead = false;
        std::optional<std::string> Elements;
        /// Whether a reading of the elements without waiting goes on.
        bool ElementsAsked = false;
    };
    struct TFrame {
        TProcAddr Addr;
        std::string Func, FullName;
        uint32_t Line = 0;
        /// The linker's name of the routine, once asked for; empty where the address has none.
        std::optional<std::string> Symbol;
        /// The arguments as gdb printed them, once asked for.
        std::optional<std::vector<TArgument>> Arguments;
        /// The frame's registers as the walk past gdb's found them, from the one it went on from.
        std::optional<TFrameRegisters> Walked;
    };
    /// Reads a frame list as -stack-list-frames answers it.
    void TakeFrames(const TReply& reply);
    /// How a walk of the stack asks gdb: at once or posted, the answer going on as it comes.
    using TAsk = std::function<void(std::string command, TGdbLink::TContinuation answer)>;
    /// Asks without waiting; the answer goes on from ProcessEvents.
    TAsk PostedAsk();
    /// What an answer to the walk checks before it goes on: the thread, while it stands at the same stop with the same
    /// frames; else nothing.
    std::function<TThread*()> StillWalking();
    /// Goes on past the frame where gdb's walk ended, by the frame records of the program's files, from the innermost
    /// frame that gdb read in a file that has them; `done` once the frames are whole, also where nothing was read.
    void WalkOn(const TAsk& ask, std::function<void()> done);
    /// The walk from the frame at `level`, by `unit`'s records.
    void WalkOnFrom(size_t level, Ref<TLinkUnit> unit, const TAsk& ask, std::function<void()> done);
    /// Appends the frames that the walk found, each with its routine and line once gdb has told them.
    void AppendFrames(std::vector<TFrameRegisters> callers, const TAsk& ask, std::function<void()> done);
    /// Tells gdb's unwinder the callers of the frames that the walk went on to, loading it first where this gdb has
    /// not been asked to, and numbers them as gdb's walk then does; leaves them unnumbered where gdb has no Python.
    void HandWalkToGdb(const TAsk& ask, std::function<void()> done);
    /// The arguments of a frame list as -stack-list-arguments answers them.
    static std::vector<TArgument> TakeArguments(const mi::TValue& args);
    /// The header of a frame of the prepared stack; an open array that is still to be read is read at once where
    /// `wait` is set, else shows as CallValueComing and is asked for (WantElements).
    TResult CallHeader(uint32_t frame, std::string& text, bool wait);
    /// The elements of an open array argument of the frame at `level`, as its header shows them.
    std::optional<std::string> ReadElements(const TArgument& argument, uint32_t level);
    /// Has the open arrays of the frame at `level` read without waiting, before those of the frames not asked for.
    void WantElements(size_t level);
    /// Reads the open arrays that are still to be read, by posted commands: those of the frames wanted first, side by
    /// side, then the others from the innermost, a few at a time; each answer goes on from ProcessEvents.
    void ReadElementsLater();
    /// Reads the elements of one open array from `book`, asking gdb for what it does not hold yet.
    void ReadElementsFromBook(size_t level, size_t index, std::shared_ptr<TAnswerBook> book);
    /// Forgets the open arrays' reading of the stop before: its answers that come later are dropped.
    void DropElementsReading();
    /// Whether the headers of the frames from the innermost to `frames` read without asking gdb.
    bool CallHeadersRead(uint32_t frames) const;
    /// Calls those of PrepareCallHeaders whose headers now read without asking gdb.
    void CallHeadersArrived();
    /// Asks gdb for the symbols of the frames from `from` on that have none yet, a batch at a time, each once the one
    /// before has been answered; `then` goes with the last batch, whose answers come first. Each answer goes on while
    /// `still` answers the thread.
    void AskSymbols(size_t from, std::function<TThread*()> still, std::function<void(TThread&)> then);
    /// Calls those that wait for the call stack.
    void CallStackArrived();
    /// Lets the call stack's fetch under way go, as the program runs on: nothing more is asked for it, its answers are
    /// dropped, and the next PrepareCallStack asks anew.
    void DropCallStackFetch();
    /// The routine of a call as Pascal names it, "Books.TLedger.Add", with its parameters' types where gdb knows
    /// no values of them; its address where it has no routine.
    std::string CallName(TFrame& call, bool& withTypes);
    const std::vector<TFrame>& Frames();
    TResult Resume(std::string_view command);
    /// The register numbers that gdb gives the registers we keep, once asked for; and what it answers for them.
    static std::map<std::string, int, std::less<>>& RegisterNumbers();
    std::string ContextCommand() const;
    /// PostSetContext once the registers have been asked for `reads` times.
    void PostSetContext(std::function<void(TContext&)> change, std::function<void(TResult)> done, int reads);
    /// The commands that give the registers the values of `context` where they differ from `current`.
    TStrings ContextAssignments(const TContext& context, const TContext& current) const;
    void TakeContext(const TReply& reply);

public:
    /// Read without waiting, for a stop that reports itself once they have come: `done` hears whether gdb answered
    /// (false when it has gone), also where nothing was to be read.
    void ReadContextLater(std::function<void(bool)> done);
    void ReadFramesLater(std::function<void(bool)> done);
    /// Takes where the thread stands from gdb's answer to -thread-info for it: its innermost frame, where it is
    /// stopped.
    void TakeListedFrame(const TReply& reply);

private:
    std::optional<std::vector<TFrame>> FFrames;
    /// The frame that the user picked at this stop, counted from 1; 0 for none.
    uint32_t FChosenFrame = 0;
    /// Who waits for the frames that gdb is being asked for: those who ask meanwhile wait for the same answer.
    std::shared_ptr<std::vector<std::function<void(bool)>>> FFramesRead;
    /// gdb's walk of the stack ended in a frame that it could not read, which WalkOn goes on from.
    bool FWalkBroke = false;
    /// How many of the frames, from the innermost, gdb numbers as they stand: those that the walk went on to once it
    /// has been told them (HandWalkToGdb); those that it was not told it knows by no number, and is not asked about.
    size_t FGdbFrames = 0;
    bool FEnded = false;
    /// Who waits for the call stack that is being asked for without waiting.
    std::vector<std::function<void()>> FCallStackWaiters;
    bool FCallStackAsked = false;
    /// Counts the call stack's fetches: the answers to one that was dropped, as the program was told to run on, are
    /// not taken for a later one's.
    uint64_t FCallStackFetch = 0;
    /// Counts the stops, so that an answer that comes after the program moved on is not taken for the new stop's.
    /// Raised on the thread that works aside too, as its writes invalidate what was read; read on any.
    std::atomic<uint64_t> FStops = 0;
    /// Counts the writes to the program's memory while it stood.
    std::atomic<uint64_t> FWrites = 0;
    /// The reading of the open arrays without waiting: the frames whose arrays were asked for, oldest first; how many
    /// are read now; the frame from which the others are looked for; who hears of a header that changed; and the
    /// count of readings dropped, that an answer for one of them is not taken for the frames read anew.
    std::deque<size_t> FElementsWanted;
    size_t FElementsReadings = 0;
    size_t FElementsNext = 0;
    std::function<void(uint32_t)> FElementsRead;
    /// Who waits, through PrepareCallHeaders, for the headers of the frames from the innermost to a count.
    std::vector<std::pair<uint32_t, std::function<void()>>> FHeaderWaiters;
    uint64_t FElementsRound = 0;
    std::optional<TContext> FContext;
    /// Who waits for the registers that PrepareContext asked for.
    std::vector<std::function<void()>> FContextWaiters;
    /// Who waits for the place that PrepareCurrentAddress asked for.
    std::vector<std::function<void()>> FAddressWaiters;
    /// The stop at which PrepareCurrentAddress last had its answer.
    std::optional<uint64_t> FPlaceAsked;
    /// Per frame and name, whether gdb's C reaches the name only as a field of the method's object.
    std::map<std::pair<uint32_t, std::string>, bool> FFieldsOfSelf;
    /// The answers of TypeAnswer at this stop, per frame, language and question, where the frame's routine is not
    /// known.
    std::map<std::tuple<uint32_t, std::string, std::string>, std::optional<std::string>> FTypeAnswers;
    /// The answers of TypeAnswer per routine, language and question, kept from stop to stop: a name's type is the
    /// same wherever its routine stands.
    std::map<std::tuple<std::string, std::string, std::string>, std::optional<std::string>> FScopeTypeAnswers;
    /// The routines whose frames have no frame base of a routine around them, kept from stop to stop.
    std::set<std::string> FUnnestedScopes;
    /// The count of library changes that those two were kept under.
    uint64_t FScopesAt = 0;
    /// At this stop, per frame, the frame base that gdb reads there and the outer frame that OuterFrame found (nothing
    /// for a frame that is no nested routine's, the frame's own number where the outer one cannot be found).
    std::map<uint32_t, uint64_t> FFrameBases;
    std::map<uint32_t, std::optional<uint32_t>> FOuterFrames;
    /// At this stop, per frame, the lower-cased names of its locals and parameters.
    std::map<uint32_t, std::set<std::string>> FFrameNames;
    /// What EvaluateRaw answered at this stop, per frame and expression, while nothing has run in the program nor
    /// written to it since (TProc::FValuesRead counts what has).
    struct TValueRead {
        std::string Value, Type, Error;
    };
    std::map<std::pair<uint32_t, std::string>, TValueRead> FValuesRead;
    uint64_t FValuesReadAt = 0;
    /// What the reading methods of properties answered at this stop, per frame and expression: shown again where
    /// nothing may be called, as in a hint, since the program has not moved since.
    std::map<std::pair<uint32_t, std::string>, std::string> FPropertiesRead;
};

class TProc : public IVornProc {
public:
    TProc(TSession& session, uint32_t id, Ref<IProcClient> client);
    ~TProc() override;

    uint32_t GetId() override { return FId; }
    TResult GetProcessInfo(TProcessType& type, THowCreated& how, uint32_t& debugAs) override;
    TResult GetOsProcessInfo(uint32_t& osProcessId, TProcAddr& baseAddress) override;
    TResult GetHostId(THostId& host) override;
    /// The program that the process runs.
    const std::string& ExeName() const { return FExeName; }
    TResult Run() override;
    TResult GoOnFromHit(bool& stepEnds) override { return FStepping.GoOnFromHit(stepEnds); }
    /// Posts a command that runs or steps the program and answers at once: what gdb refuses reaches the client as an
    /// ApiComplete of kind RunRefused.
    TResult PostRun(std::string command);
    /// Posts a command that runs or steps the program, which nothing else runs until gdb has answered: `refused` hears
    /// gdb's refusal; a gdb that has gone is told on its own, with the program's end.
    void PostRunCommand(std::string_view command, std::function<void(TProc&, const TReply&)> refused);
    TResult RunToFirstSource() override { return FStepping.RunToFirstSource(); }
    TResult Stop() override;
    TResult Terminate(int32_t exitCode) override;
    TResult Detach() override;
    TResult GetThread(uint32_t threadId, Ref<IVornThread>& thread) override;
    TResult GetThreadIds(std::vector<uint32_t>& ids) override;
    TResult ReadMemory(const TProcAddr& addr, uint32_t count, uint8_t* buffer, uint32_t& done) override {
        return FMemory.Read(addr, count, buffer, done);
    }
    TResult WriteMemory(const TProcAddr& addr, uint32_t count, const uint8_t* buffer, uint32_t& done) override {
        return FMemory.Write(addr, count, buffer, done);
    }
    void PostWriteMemory(const TProcAddr& addr, std::vector<uint8_t> bytes,
                         std::function<void(TResult, uint32_t)> done) override {
        FMemory.PostWrite(addr, std::move(bytes), std::move(done));
    }
    TResult NewSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) override {
        return FBreakpointTable.NewSource(std::move(client), bkpt);
    }
    TResult PostSourceBreakpoint(Ref<ISrcBkPtClient> client, Ref<IVornSrcBkPt>& bkpt) override {
        return FBreakpointTable.PostSource(std::move(client), bkpt);
    }
    TResult NewAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length, TAccessType access,
                                 Ref<IVornAddrBkPt>& bkpt) override {
        return FBreakpointTable.NewAddress(std::move(client), addr, length, access, bkpt);
    }
    TResult PostAddressBreakpoint(Ref<IBkPtClient> client, const TProcAddr& addr, uint32_t length, TAccessType access,
                                  Ref<IVornAddrBkPt>& bkpt) override {
        return FBreakpointTable.PostAddress(std::move(client), addr, length, access, bkpt);
    }
    TResult DeleteBreakpoint(const Ref<IVornBkPt>& bkpt) override { return FBreakpointTable.Delete(bkpt); }
    TResult FindSourceLine(const TProcAddr& addr, TProcAddr& lineStart, uint32_t& lineSize, TCodePos& pos) override;
    TResult GetLineCodes(const TCodePos& pos, std::vector<TProcAddr>& starts) override;
    TResult GetSourceLines(const TCodePos& pos, std::vector<uint32_t>& lines) override;
    bool PrepareSourceLines(const TCodePos& pos, std::function<void()> ready) override;
    TResult GetProcAddress(const TProcAddr& addr, TProcAddr& start) override;
    TResult GetNativeAddress(const TProcAddr& addr, TProcAddr& native) override;
    TResult GetSymbol(const TProcAddr& addr, std::string& name, TSymbolKind& kind) override;
    TResult Disassemble(const TProcAddr& addr, std::string& text, uint32_t& size) override;
    bool PrepareCode(const TProcAddr& addr, std::function<void()> ready) override {
        return FCode.Prepare(GetFlatAddr(addr), std::move(ready));
    }
    bool PrepareMemory(const TProcAddr& addr, uint32_t count, std::function<void()> ready) override {
        return FMemory.Prepare(addr, count, std::move(ready));
    }
    /// Posted to gdb; the memory kept for PrepareMemory is neither read nor filled.
    void ReadMemoryLater(const TProcAddr& addr, uint32_t count,
                         std::function<void(std::vector<uint8_t>)> done) override {
        FMemory.ReadLater(addr, count, std::move(done));
    }
    TResult GetLinkUnit(uint32_t linkUnitId, Ref<IVornLinkUnit>& unit) override;
    TResult ReloadLinkUnit(uint32_t linkUnitId, std::string_view fileName) override;
    TResult GetEvaluator(uint32_t evalType, Ref<IVornEvaluator>& evaluator) override;
    bool EvaluatorBusy() override { return FEvaluating > 0 || FWorkAside.Busy(); }
    bool WhenAsideDone(std::function<void()> ready) override { return FWorkAside.WhenDone(std::move(ready)); }
    bool GetNextLogEvent(TLogEvent& event) override;
    TResult GetOption(TOption& option) override;
    TResult SetOption(const TOption& option) override;

    /// Starts gdb and the program on a thread of its own and answers deferred: ProcessEvents completes the call
    /// (callNumber) once gdb has the program started, or failed to. Then the process reports its first stop.
    TResult Create(const TProcessStart& start, uint16_t callNumber) { return FStart.Create(start, callNumber); }
    /// Attaches in the background, as Create starts: the call completes once gdb has attached or failed to, and the
    /// process then reports the stop that attaching makes. A child that a debugged program started (`how` Spawned)
    /// comes held by a stop signal of its own, which it is relieved of when it first runs on.
    TResult Attach(uint32_t osProcessId, uint16_t callNumber, THowCreated how = THowCreated::Attached) {
        return FStart.Attach(osProcessId, callNumber, how);
    }
    /// Whether gdb holds the programs that this one starts from now on, as the session's option has changed.
    void FollowChildren(bool on);
    /// Follows every child from now on, whatever the session's option says: the process runs on the way from a
    /// launcher to the program that it starts.
    void FollowAllChildren() { FFollowsChildren = true; }
    /// Lets a spawned child that nobody debugs go: its gdb ends, and it runs on as it would have without us.
    void LetRunOn();
    /// For a spawned process, whose callbacks the client gives once its attaching has begun.
    void SetClient(Ref<IProcClient> client) { FClient = std::move(client); }

    /// Sends a command; a failure answers the error and becomes the session's last error. A change of gdb's language
    /// ("-gdb-set language c") is kept and sent only before the next command that is not one, so that a switch to C
    /// and back around a reading costs nothing where the next reading is in C again.
    std::optional<TReply> Send(std::string_view command, TKernelError failure = TKernelError::InvalidRequest,
                               TResult* result = nullptr);
    /// Posts a command; `then` hears its answer from ProcessEvents, or nothing where gdb is not there (at once).
    /// Posted while work goes on aside, it is sent once that is over.
    void Post(std::string_view command, TGdbLink::TContinuation then);
    /// From now until as many ReleaseRuns, a command that runs or steps the program, and whatever is posted after it,
    /// waits before going to gdb, as while a breakpoint's memory is read before gdb is to place it. False, holding
    /// nothing, where something waits already: what is posted now goes after it in any case.
    bool HoldRuns() {
        if (!FHeldPosts.empty())
            return false;
        ++FRunHolds;
        return true;
    }
    /// Sends what was held, in order, once no hold is left.
    void ReleaseRuns();
    /// What `posting` posts goes to gdb ahead of what is held.
    void PostAhead(const std::function<void()>& posting);
    /// Runs `reading`, whose commands Send answers from `book` alone, and answers whether it ran to its end. Where it
    /// asks what the book does not hold yet, it is cut short there, the command is posted, and `answered` hears from
    /// ProcessEvents once its answer is in the book, for the reading to be run again. The reading must keep nothing
    /// before the answers that it is built on have come.
    bool ReadFromBook(const std::shared_ptr<TAnswerBook>& book, const std::function<void()>& reading,
                      std::function<void()> answered);
    /// Posts the commands at once, in order; `done` hears from the last one's answer Ok, or the first refusal (then
    /// the session's last error, as `failure`), or that gdb has gone.
    void PostAll(const TStrings& commands, TKernelError failure, std::function<void(TResult)> done);
    /// Calls `call` from the next ProcessEvents.
    void Later(std::function<void()> call);
    TResult Fail(TKernelError error, std::string text);
    /// A command's failure, as the session's last error: gdb's refusal as `failure`, or that gdb has gone.
    TResult Refused(const std::optional<TReply>& reply, TKernelError failure);
    /// What tells that gdb is not there: why it ended, or that it was never started.
    std::string GoneText() const;

    /// Ends the program (unless it was attached to, which runs on) and its gdb, and forgets every callback.
    void Shutdown();
    /// Delivers what gdb reported.
    void ProcessEvents();
    bool Gone() const { return FGone; }
    bool LinkAlive() const { return !FStart.UnderWay() && FLink && FLink->Alive(); }
    /// What the last failed command said.
    std::string LastErrorText();
    bool Running() const { return FRunning; }
    uint64_t RunsPosted() const { return FRunsPosted; }
    /// Whether the program runs or has been told to: its threads have no stack to read, nor anything else to ask.
    bool RunSent() const { return FRunning || FRunPosted; }
    /// Whether gdb runs the program or has been told to, so that an interrupt that it takes next meets the run.
    bool RunReachesGdb() const { return FRunning || FRunCommandPosted; }

    /// The program's modules and the line tables of their sources.
    TLinkUnits& Units() { return FLinkUnits; }
    /// What is known of the program's sources: the spelling of their names and of the names in them, their texts,
    /// the units' compiled interfaces and the routines' names.
    TProgramSources& Sources() { return FSources; }
    /// The evaluations and walks that run on a thread of their own, one at a time, the process busy meanwhile.
    TWorkAside& WorkAside() { return FWorkAside; }
    /// The steps under way, and how they go on from a stop that is not theirs.
    TStepping& Stepping() { return FStepping; }
    /// The instructions and their source lines read at this stop.
    TInstructionCache& Code() { return FCode; }
    /// The memory read at this stop.
    TMemoryCache& Memory() { return FMemory; }
    /// The breakpoints in gdb.
    TBreakpointTable& Breakpoints() { return FBreakpointTable; }
    /// Tells the session, from any thread, that ProcessEvents has something to hand over.
    void WorkArrived();
    /// Whether calls name the unit of their routine, as they do unless told otherwise.
    bool QualifiesMethods() const {
        const auto found = FOptions.find(TOptionCode::QualifyMethods);
        return found == FOptions.end() || found->second != 0;
    }
    TThread* FindThread(uint32_t id) { return FThreadList.Find(id); }
    /// The threads, as gdb reports them.
    TThreadList& Threads() { return FThreadList; }

    /// The language that gdb reads in once the changes kept back have been sent.
    const std::string& Language() const { return FWantedLanguage; }
    /// Counts the evaluations that may have run code of the program: what was read before one may have changed.
    uint64_t FValuesRead = 0;
    /// Before gdb may call a routine of the program: what was read before may change under the call, and only the
    /// thread that calls runs meanwhile, so that the other threads stay where the user sees them stopped and the
    /// program does not run on behind a hint. The other threads run again with the next step or run.
    void BeforeCalls();
    /// How an evaluation that may call into the program is stopped once the session's time for calls is up.
    TCallWatch WatchCall(std::string_view command);
    /// Sends SIGINT to the thread that calls, or to the process where gdb did not tell which thread that is, SIGSTOP
    /// where that thread keeps SIGINT blocked; the signal sent, 0 where gdb holds the thread stopped, and the call is
    /// over.
    static int InterruptCall(uint32_t pid, uint32_t osThread);
    /// Whether the thread (the process's first where 0) waits in the system to be woken as the C library waits for a
    /// condition, an event, a semaphore or another thread's end; not as it waits for a plain lock.
    static bool WaitsToBeWoken(uint32_t pid, uint32_t osThread);
    /// Whether the signal waits in the system for the process or one of its threads.
    static bool SignalPending(uint32_t pid, int signal);
    /// Whether a call's answer says that the signal left waiting for the program stopped it.
    bool IsStrayInterrupt(const TReply& reply) const;
    /// What an evaluation whose call was stopped answers.
    std::string CallStoppedText() const;
    /// A call that stopped inside the routine it called, at a breakpoint (as where the program raises an exception),
    /// is given up: the routine's frame and gdb's frame of the call are popped, and the thread stands where it stood
    /// before the call. Answers why the call failed.
    std::string AbandonCall();
    /// The nesting of evaluations in progress; while above 0 the process counts as busy. Changed by the thread that
    /// evaluates, which may be the one working aside, while the thread that serves the process asks whether it is
    /// busy.
    std::atomic<int> FEvaluating = 0;
    std::string FSideEffectsState;
    /// Why gdb cannot call the program's routines, once that is known; empty where it can.
    std::optional<std::string> FCallRefusal;
    /// Whether gdb took the unwinder that its walk of the stack goes on by where the kernel's walk went past it, once
    /// asked; false where gdb has no Python.
    std::optional<bool> FWalkUnwinder;
    /// What gdb answered of the symbol at each address asked, its first line, empty where none lies there; kept until
    /// a library is loaded or unloaded.
    std::map<uint64_t, std::string> FSymbolAnswers;
    /// Counts the libraries loaded and unloaded.
    uint64_t FLibrariesChanged = 0;

private:
    friend TProgramSources;
    friend TWorkAside;
    friend TStepping;
    friend TInstructionCache;
    friend TMemoryCache;
    friend TStopDetails;
    friend TStarting;
    friend TBreakpointTable;
    friend TThreadList;
    friend TLinkUnits;
    friend TEnding;

    void OnRecord(const mi::TRecord& record);
    void OnStopped(const mi::TValue& results);
    /// gdb failed a run or step after it had answered that the program runs, as where it could not place a breakpoint
    /// as the program went on: the run is refused as one refused at once, the breakpoints that gdb names go off and
    /// are told refused, and the program is told stopped where it stood.
    void OnRunFailed(const mi::TRecord& record);
    /// Reads what the stop needs in one batch posted after the stop event (the table of the line that its frame names,
    /// where it is not known yet; at an exception or a fault the registers and the call stack), then reports the stop
    /// from the last answer; at once where gdb has nothing to be asked.
    void ReadForStop(const mi::TValue& results);
    /// Lets the program run on from a stop that is not told, without waiting for gdb to take it.
    void RunOn();
    /// Tells the engine of a stop whose reading has arrived.
    void ReportStop(const mi::TValue& results);
    /// The client is about to hear of the stop: a pause asked meanwhile is met by it.
    void StopTold();
    /// gdb holds a child that the program started: with the session's option to debug such programs, it is held
    /// stopped, let go by this gdb and given to a gdb of its own (TSession::AdoptChild).
    void OnChildStarted(const std::string& group, uint32_t pid);
    /// Whether the program ends with its debugger: one that we started, or that one of ours started.
    bool EndsWithDebugger() const { return FHow == THowCreated::Created || FHow == THowCreated::Spawned; }
    void Log(TLogEvent event);
    void Ended(std::string reason);

    /// Keeps the session for as long as the engine holds this process; EndSession lets go of it.
    Ref<IVornSession> FSessionKeep;
    TSession& FSession;
    uint32_t FId;
    Ref<IProcClient> FClient;
    std::unique_ptr<TGdbLink> FLink;
    /// How many commands wait for gdb's answer, one inside the other.
    int FSending = 0;
    /// The language that gdb reads in, and the one that the last change asked for, which is sent before the next
    /// command other than a change.
    std::string FLanguage = "auto", FWantedLanguage = "auto";
    /// The book that Send answers from while ReadFromBook runs its reading.
    TAnswerBook* FAnswerBook = nullptr;
    /// Whether gdb runs only the thread that calls, as BeforeCalls asked.
    bool FOthersHeld = false;
    THowCreated FHow = THowCreated::Unknown;
    uint32_t FPid = 0;
    /// The thread group by which gdb knows the program ("i1"); its children have groups of their own.
    std::string FGroup;
    /// A spawned process waits for the stop signal that held it while it changed debuggers, which it does not pass on.
    bool FHeldByStopSignal = false;
    /// Started by a launcher or a script, or by a process that was: its children are followed whatever the session's
    /// option says.
    bool FFollowsChildren = false;
    /// The file that gdb runs: the program, or the launcher or the interpreter of a script that starts it.
    std::string FExecFile;
    /// The program as the user knows it, by its path; and where its file is read, which differs from that for a
    /// program attached to whose file was replaced while it runs, which only the system still holds.
    std::string FExeName, FExeReadPath;
    /// Counts the program's stops and runs, so that a stop's reading that comes after it moved on is dropped.
    uint64_t FStopSerial = 0;
    /// A command that runs or steps the program is posted and not yet answered, or the kernel weighs, the program
    /// stopped, how a step goes on: the client sees the program run, and nothing else may run it meanwhile.
    bool FRunPosted = false;
    /// See HoldRuns: the holds left, and what waits for them, in order.
    int FRunHolds = 0;
    std::vector<std::pair<std::string, TGdbLink::TContinuation>> FHeldPosts;
    /// Counts the commands that run or step the program, from when they are posted: what is read aside after one
    /// may come from where it stops next.
    std::atomic<uint64_t> FRunsPosted = 0;
    /// Of those, a command that runs or steps the program has gone to gdb and is not yet answered.
    bool FRunCommandPosted = false;
    /// A finish out of the routine that the program stood in was posted, and the program has not stopped since.
    bool FFinishPosted = false;
    /// What gdb warned of last, which a run that it fails after taking it is failed for.
    std::string FWarnings;
    /// The command that last made the program run, as posted.
    std::string FLastRun;
    bool FRunning = false, FGone = false, FInitialStopDone = false, FStopRequested = false, FDetached = false;
    /// The signal that was to stop a call came after the call had returned, and waits for the next run of the
    /// program, which it stops at once: that stop, or the call that it stops, is gone on from as if it had not come.
    /// The signal, SIGINT or SIGSTOP; 0 where none waits.
    int FStraySignal = 0;
    /// The signal sent to stop the last call that was stopped.
    int FCallSignal = 0;
    /// The last call that was stopped waited in the C library to be woken (an event, a condition, another thread):
    /// gdb's unwinding leaves the waiter counted there, and what it waited on may lose a wake-up or never be freed.
    bool FCallStoppedInWait = false;
    /// gdb has reported a stop that the client has not been told of: the kernel may still let the program run on
    /// from it, as from the first stop or a breakpoint that does not stop, while the client sees it running.
    bool FStopUntold = false;
    /// A pause was asked while such a stop was read: the program stops as soon as it runs on from it.
    bool FPauseWanted = false;
    /// Let go to run on as it would have without us (a spawned child that nobody debugs).
    bool FRunsOn = false;
    /// Detach was asked while the process ran: it goes at the stop that gdb reports next.
    bool FDetachWhenStopped = false;
    /// The IDE asked to end the program, which then dies of SIGKILL.
    bool FKilling = false;
    Ref<TEvaluator> FEvaluator;
    Ref<IEvaluatorClient> FEvaluatorClient;
    std::deque<TLogEvent> FLog;
    bool FLogAnnounced = false;
    std::deque<std::function<void()>> FLater;
    /// Forgets what was disassembled and what was read of the memory: the program ran, or its code, memory or
    /// modules changed.
    void ForgetInstructions() {
        FCode.Forget();
        FMemory.Forget();
    }
    /// As ForgetInstructions, after a write of memory: the source lines of the addresses stay.
    void ForgetWrittenMemory() {
        FCode.ForgetInstructions();
        FMemory.Forget();
    }
    /// Before the work aside, which may use them until its thread has ended.
    TStarting FStart{*this};
    TEnding FEnding{*this};
    TThreadList FThreadList{*this};
    TLinkUnits FLinkUnits{*this};
    TBreakpointTable FBreakpointTable{*this};
    TStepping FStepping{*this};
    TInstructionCache FCode{*this};
    TMemoryCache FMemory{*this};
    TStopDetails FStopDetails{*this};
    TProgramSources FSources{*this};
    TWorkAside FWorkAside{*this};
    std::map<TOptionCode, int64_t> FOptions;
    /// Whether data breakpoints use the debug registers; nothing until it was set or probed.
    std::optional<bool> FHardwareWatch;
};

class TSession : public IVornSession {
public:
    TSession();
    ~TSession() override;

    TResult RegisterClient(Ref<ISessionClient> client, uint32_t version) override;
    /// Answers deferred: see TProc::Create.
    TResult CreateProcess(uint32_t& processId, Ref<IProcClient> client, THostId host,
                          const TProcessStart& start) override;
    TResult AttachProcess(uint32_t& processId, Ref<IProcClient> client, THostId host, uint32_t osProcessId,
                          uint32_t debugAs) override;
    /// A child of a debugged program, held stopped and let go by its parent's gdb: a gdb of its own attaches to it,
    /// and the client is told of a spawned process, whose callbacks it gives. Without a client that takes it, the
    /// child runs on undebugged.
    void AdoptChild(uint32_t pid, bool followsChildren);
    TResult GetProcess(uint32_t processId, Ref<IVornProc>& proc) override;
    TResult GetLastError(TErrInfo& info) override;
    TResult EndSession() override;
    TResult Evaluate(std::string_view expr, std::string& result, bool& canModify, TSideEffects sideEffects,
                     std::string_view formats, TProcAddr& resultAddr, uint32_t& resultSize,
                     int32_t& returnCode) override;
    bool PrepareEvaluator(std::function<void()> ready) override;
    /// Starts the gdb that the next program will have, which then needs only the program.
    void PrepareStart() override;
    /// The gdb for a program that starts now: the one made ready for it, if it still runs the gdb that would be
    /// started now, in the same environment; else a new one. Throws EVornError when gdb cannot be started.
    std::unique_ptr<TGdbLink> TakeLink(std::function<void()> onEvents);
    void EvaluateLater(std::string_view expr, std::string_view formats,
                       std::function<void(const TSessionValue&)> done) override;
    TResult GetOption(TOption& option) override;
    TResult SetOption(const TOption& option) override;
    TResult ConnectToHost(std::string_view hostName, std::string_view profile, THostId& host) override;
    TResult GetHostName(THostId host, std::string& name) override;
    TResult GetRunningProcesses(THostId host, std::vector<TOsProcInfo>& list) override;
    TResult ProcessEvents() override;

    /// Records an error for GetLastError and answers it.
    TResult Fail(TKernelError error, std::string text, int osError = 0);
    /// The number of a new call that answers deferred; never 0, which reads as no call.
    uint16_t NextCall() {
        FLastCall = FLastCall == UINT16_MAX ? 1 : FLastCall + 1;
        return FLastCall;
    }
    /// Called from gdb's reader threads.
    void EventsPending();
    Ref<ISessionClient> Client() const {
        std::lock_guard lock(FClientLock);
        return FClient;
    }
    int64_t Option(TOptionCode code) const;
    bool HasOption(TOptionCode code) const { return FOptions.contains(code); }
    /// How long a routine of the program that an expression calls may run before it is stopped.
    TMilliseconds CallTimeout() const;
    /// The threads that the processes' starts and readings aside run on, kept from one run to the next, so that
    /// starting a program makes none.
    TKeptWorkers& Workers() { return FWorkers; }
    /// Runs `letGo` on those threads, and keeps its piece until it is done: for what an ended process leaves, a reader
    /// that may still be running and what it read, which the thread that ends the process does not wait for.
    void LetGoAside(std::function<void()> letGo);
    uint32_t DebugAs = 0;

private:
    /// A gdb for evaluating without a process, set up and waited for; throws EVornError when it cannot be started.
    std::unique_ptr<TGdbLink> StartEvaluator();
    TResult StartProcess(uint32_t& processId, Ref<IProcClient> client, THostId host,
                         const std::function<TResult(TProc&)>& start);

    /// First, so that it ends after the processes whose pieces it runs.
    TKeptWorkers FWorkers{"gdb"};
    /// The pieces of LetGoAside; after the workers, so that it waits for them before they end.
    std::mutex FLettingGoLock;
    std::vector<std::unique_ptr<TKeptJob>> FLettingGo;
    /// Guards FClient, which gdb's reader threads read.
    mutable std::mutex FClientLock;
    Ref<ISessionClient> FClient;
    std::vector<Ref<TProc>> FProcs;
    uint32_t FNextProcId = 1;
    /// The number of the last call that answered deferred.
    uint16_t FLastCall = 0;
    TErrInfo FLastError;
    std::map<TOptionCode, int64_t> FOptions;
    /// The gdb that evaluates without a process; those who wait until PrepareEvaluator has it started.
    std::unique_ptr<TGdbLink> FEvalLink;
    bool FEvalStarting = false;
    /// The gdb started ahead for the next program, and what it was started from.
    std::unique_ptr<TGdbLink> FSpareLink;
    std::string FSpareProgram;
    TStrings FSpareEnvironment;
    std::vector<std::function<void()>> FEvalWaiters;
    std::atomic<bool> FEnded = false;
    int FProcessingEvents = 0;
};

inline TLinkUnit::TLinkUnit(TProc& proc, uint32_t id, std::string path, bool hasDebug, uint64_t base,
                            std::string readPath)
    : FKeep(&proc),
      FProc(proc),
      FId(id),
      FPath(std::move(path)),
      FReadPath(readPath.empty() ? FPath : std::move(readPath)),
      FHasDebug(hasDebug),
      FBase(base) {}
inline TBreakpoint::TBreakpoint(TProc& proc, Ref<IBkPtClient> client)
    : FKeep(&proc), FProc(proc), FClient(std::move(client)) {}
inline TThread::TThread(TProc& proc, uint32_t id) : FKeep(&proc), FProc(proc), FId(id) {}

}  // namespace vorn::gdb
