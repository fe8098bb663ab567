#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Event.h"
#include "base/Threads.h"
#include "compiler/insight/CodeSymbols.h"
#include "pellam/Pellam.h"
#include "tavrin/build/Compiler.h"

namespace ormic::insight {
class ICompiledUnitSource;
}

inline namespace tessel {
class TWorkerThread;
}

namespace pellam {

struct TUnitParse;

namespace semantics {
class TResolver;
struct TParsedUnit;
}  // namespace semantics

namespace browsing {
struct TCachedUnit;
}

/// A symbol that code insight knows; it stays valid until the next code-insight compile. Null is none.
using PSymbol = const ormic::insight::TCodeSymbol*;
using TSymList = std::vector<PSymbol>;

/// What the source expects at the place where a compile for code insight stopped.
// clang-format off
enum class TKibitzKind {
    None, Error, Field, Argument, StdArg, Type, Expr, Stmt, ConstExpr, Token, TokenClass, ProcDecl, QualName, FuncName,
    Break, Namespace
};
// clang-format on

struct TUnitFileName {
    std::string UnitName, FileName;
};

struct TKibitzRequest {
    /// The compiler's command line; its "-Fu" folders are searched for units.
    std::string Options, FileName;
    /// The units of the project, by name, with their files.
    std::vector<TUnitFileName> Units;
    /// The source where the caret stands (the file when empty), and its 1-based line and byte column.
    std::string StopSrc;
    int StopLine = 0, StopCol = 0;
    bool DoMake = false;
};

/// A 1-based line and byte column.
struct TLineCol {
    int LineNo = 0, ColNo = 0;
    bool operator==(const TLineCol&) const = default;
};

struct TKibitzResult {
    TKibitzKind Kind = TKibitzKind::None;
    /// After a dot, what stands before it; for a call, the routine called.
    PSymbol Symbol = nullptr, Proc = nullptr;
    /// The 0-based parameter of the call that holds the caret.
    int FormalInx = 0;
    /// The number of scopes searched for names there; 0 where nothing could be answered.
    int ScopeCnt = 0;
    /// For a call: where its opening bracket stands, then where each argument starts (right after its comma for one
    /// not typed yet), in the stop source.
    std::vector<TLineCol> ParamPos;
    std::string PartialIden;
    /// Units, ";"-separated, whose interface counts among the names valid where an expression, a statement or a
    /// type may stand, as if the source used them: set by the caller before the symbols are read.
    std::string ExtraUnits;
};

/// The bits of GetSymbolFlags.
namespace symflags {
inline constexpr uint32_t KindMask = 15;
inline constexpr uint32_t KindConst = 1, KindType = 2, KindVar = 3, KindProcedure = 4, KindFunction = 5, KindUnit = 6,
                          KindLabel = 7, KindProperty = 8, KindParam = 9;
inline constexpr uint32_t Private = 0x100, Virtual = 0x200, Protected = 0x400, Published = 0x800, Abstract = 0x1000,
                          Dynamic = 0x2000;
inline constexpr uint32_t ParamInOut = 0x4000, ParamIn = 0x8000, ParamOut = 0xC000, ParamModeMask = 0xC000;
inline constexpr uint32_t Constructor = 0x20000, Destructor = 0x40000, ClassMember = 0x800000, Strict = 0x10000000;
}  // namespace symflags

/// The texts that GetSymbolText gives.
namespace symtext {
inline constexpr uint16_t Declaration = 0, Name = 0x10, TypeText = 0x108;
}

/// What code insight knows of symbols: the declarations of the project's units, read from their buffers (unsaved
/// edits count) or files, and of compiled units through a provider. Hold the compiler lock for as long as any symbol
/// is in use; a question never throws for broken code, it finds less.
///
/// A code-insight manager reaches it through the compiler (`IPascalCompiler::CompilerKibitz`, `Browser`):
/// - completion: `Kibitz` at the caret, then `GetValidSymbols` with its result; `Kind` says what the place expects,
///   `PartialIden` what was typed of the name, `Symbol` what stands before a dot; in a `uses` clause (`Namespace`)
///   the valid symbols are the units that may be named there: the project's, then those in the unit folders;
/// - parameter hints: `Kibitz` inside the brackets, then `KibitzGetOverloads`, `GetSymbols` of each for its
///   parameters and `FormalInx` for the one that holds the caret;
/// - hints and go to declaration: `FindSymbolAt` (or `FindSymSource` after a `Kibitz`), then `FindDeclaration`,
///   `GetSymbolText` and `GetSymbolDocumentation`.
/// Symbols stay valid until the next `Kibitz`, `FindSymbolAt` or `GetUnitSymbol` of the same browser.
///
/// Asked on the main thread, compiled units and the names of the unit folders that are not ready yet are left out
/// and read behind; the notices of `CompiledUnits()` tell when to ask again.
class TSymbolBrowser {
public:
    /// Gives the text of a source: that of its buffer when it is open, else of its file; nothing when neither is.
    using TSourceReader = std::function<std::optional<std::string>(const std::string& fileName)>;

    /// Gives what the editor's own parse of a source found, where that parse read exactly this text; nothing
    /// otherwise. Asked where the text is taken, so that a source that both read is parsed once.
    using TParseFinder = std::function<std::optional<TUnitParse>(const std::string& fileName, std::string_view text)>;

    TSymbolBrowser();
    ~TSymbolBrowser();

    /// Where the units that exist only compiled come from, in place of the one registered for all browsers
    /// (`ormic::insight::SetDefaultCompiledUnitSource`); null finds none of them.
    void SetCompiledUnits(std::shared_ptr<ormic::insight::ICompiledUnitSource> source);
    void SetSourceReader(TSourceReader reader);
    /// Null finds none.
    void SetParseFinder(TParseFinder finder);
    /// The provider in use; null for none.
    std::shared_ptr<ormic::insight::ICompiledUnitSource> CompiledUnits();
    /// Whether the last compile missed compiled units that are still being read, or what they declare for the
    /// conditions of its source, so that its answer may change once they have been.
    bool AwaitsCompiledUnits();
    /// The units that the last compile was to look in, through a `uses` clause, but found neither as a source nor
    /// compiled, each once: what they declare is missing from its answer.
    std::vector<std::string> UnitsNotFound();

    TKibitzResult Kibitz(const TKibitzRequest&);
    /// Starts reading the compiled units that a compile of the request's file will need, so that its first request
    /// finds them ready: System and ObjPas, and the units that the file's `uses` clauses name but the project does
    /// not hold. A file of more than a megabyte, or one that names no unit, has none read. Takes the
    /// file's text and returns: the text is looked through on a thread of the browser's, and the units are read
    /// behind by their provider (`ICompiledUnitSource::ReadAhead`). A file of more than a megabyte has its
    /// declarations read behind instead, so that its first request finds them and holds up nobody meanwhile; a
    /// request that comes first reads them itself.
    void ReadAhead(const TKibitzRequest& request);
    /// The same for units that the file is about to name, such as the unit of a control just placed on its form,
    /// which its `uses` clause gains only at the next request; the project's units among them are left out. Never
    /// waits: the names are handed to the same thread.
    void ReadUnitsAhead(const TKibitzRequest& request, std::vector<std::string> unitNames);
    /// Whether declarations are still being read behind.
    bool ReadingAhead();
    /// Whether the last compile found no model of its source because a source too large for the background parser
    /// is being read behind for it: the question is to be asked again once `SourceRead` is sent.
    bool ReadsSource();
    /// Sent on the main thread once a source that a compile found being read has been, or the reading gave up.
    TEvent<> SourceRead;
    /// What is valid where the last compile stopped, innermost scope first, then the interface symbols of the
    /// result's extra units that the source does not use.
    TSymList GetValidSymbols(const TKibitzResult& result);
    /// Keeps the symbols of the last compile valid for as long as it is held, past the next compile: the list that
    /// shows them may outlive it.
    std::shared_ptr<const void> HoldSymbols();
    /// The overloads of the routine called there.
    TSymList KibitzGetOverloads(const TKibitzResult&);

    /// The unit as a symbol, found as a compile of that file would find it.
    PSymbol GetUnitSymbol(std::string_view options, std::string_view fileName, std::string_view unitName);
    /// A name as it is seen inside the scope (a unit, type or routine), or where the last compile stopped.
    PSymbol FindSymbol(std::string_view name, PSymbol scope);
    /// The symbol that a name refers to where the last compile stopped, with the position of its declaration.
    PSymbol FindSymSource(std::string_view name, TSourcePos& position);
    /// The symbol named at a 1-based line and byte column of a source, for a declaration to go to.
    PSymbol FindSymbolAt(const TKibitzRequest& request);
    /// The symbol that the name ending where the last compile stopped refers to, for a declaration to go to, as the
    /// scopes there see it.
    PSymbol FindSymbolAtStop();
    /// The member of a type of the last compile's unit that has the name and is declared on the line where that
    /// compile stopped: a method's or field's own heading in its type, which the scopes there do not see.
    PSymbol FindMemberDeclaredAtStop(std::string_view name);

    /// The members of a type (of a symbol's type for a value), a unit's interface or a routine's parameters.
    TSymList GetSymbols(PSymbol root);
    PSymbol GetTypeSymbol(PSymbol symbol);
    PSymbol GetAncestor(PSymbol symbol);
    /// The units that the unit of the last compile uses and that were found, in the order of its uses clauses; their
    /// members are the units' interfaces.
    TSymList GetUsedUnits();
    PSymbol GetResultType(PSymbol symbol);
    /// The routines of the symbol's name that overload it, itself first.
    TSymList GetOverloads(PSymbol scope, PSymbol symbol);
    /// Of the overloads of a routine, the one that a call in the last compile's source means by its arguments, the
    /// call's name or opening bracket at a 1-based line and byte column; `typing` for a call still being written,
    /// which may yet pass the arguments that it lacks. Null where no call is there or none of them takes its
    /// arguments.
    PSymbol OverloadCalled(const TSymList& overloads, int line, int column, bool typing = false);
    uint32_t GetSymbolFlags(PSymbol symbol);
    std::string GetSymbolText(PSymbol symbol, uint16_t flags);
    /// A text about one of the last answer's symbols, such as one of its parameters' types, with the type parameters
    /// of a specialisation's member as they stand there ("TShape" for "T" in `TList<TShape>.Add`).
    std::string BindTypeArguments(PSymbol symbol, std::string text);
    /// The comment above the declaration.
    std::string GetSymbolDocumentation(PSymbol symbol);
    /// "Unit.Type.Member".
    std::string GetSymbolPath(PSymbol symbol);
    ormic::insight::TSourceSpot FindDeclaration(PSymbol symbol);
    /// The files that positions (TSourcePos::FileIndex) are counted in.
    int GetFileIndex(std::string_view fileName);
    std::string GetFileName(int index);

private:
    using TCachedUnit = browsing::TCachedUnit;
    struct TUnitFiles;
    struct TReadAheadJob {
        std::string Text;
        std::vector<std::string> ProjectUnits, SearchPath;
        std::shared_ptr<ormic::insight::ICompiledUnitSource> Compiled;
        /// The units to read, in place of those that the text names.
        std::vector<std::string> Named;
    };
    /// Takes the request for the last one and forgets what the one before found and awaited. Under FLock.
    void BeginRequest(const TKibitzRequest& request);
    void QueueReadAhead(TReadAheadJob job);
    void ReadAheadUnitsOf(const TReadAheadJob& job);
    std::shared_ptr<const semantics::TParsedUnit> Parse(const std::string& fileName);
    std::shared_ptr<const ormic::insight::TCodeUnit> FindUnit(std::string_view unitName, const TKibitzRequest& request);
    std::unique_ptr<semantics::TResolver> ResolverFor(const TKibitzRequest& request, int& position);
    const ormic::insight::TCodeType* TypeOf(PSymbol symbol);
    PSymbol SymbolOfType(const ormic::insight::TCodeType* type) const;
    /// Starts reading the model of a source too large to be read while the caller waits, unless it is being read.
    void ReadLargeSource(const std::string& fileName, std::shared_ptr<const std::string> text, size_t hash,
                         std::shared_ptr<TCachedUnit> previous);
    /// Starts reading the declarations of the file's text on a thread of its own, for the cache.
    void ReadBehind(const std::string& fileName, std::shared_ptr<const std::string> text);
    /// Adds the units that a `uses` clause can name at the last compile's position to the valid symbols.
    void ListUnitNames(const TKibitzRequest& request, std::string_view prefix, std::string_view partial);

    std::recursive_mutex FLock;
    std::shared_ptr<ormic::insight::ICompiledUnitSource> FCompiled;
    bool FCompiledSet = false;
    /// The text of a source, shared with its buffer where that can share it (`IReader::SharedText`).
    using TSharedReader = std::function<std::shared_ptr<const std::string>(const std::string& fileName)>;
    TSharedReader FReader;
    TParseFinder FParseFinder;
    /// Parses by file name, kept while their text stays the same.
    std::map<std::string, std::shared_ptr<TCachedUnit>> FCache;
    /// Where the last compile's look-ups of units found files, made anew for each compile.
    std::shared_ptr<TUnitFiles> FUnitFiles;
    /// The last compile's resolver, which holds the units its symbols belong to.
    std::shared_ptr<semantics::TResolver> FResolver;
    /// The unit that `GetUnitSymbol` found without a source to resolve from.
    std::shared_ptr<const ormic::insight::TCodeUnit> FHeldUnit;
    /// The extra units that the last compile's symbols were read from.
    std::vector<std::shared_ptr<const ormic::insight::TCodeUnit>> FExtraUnits;
    /// Set when the last compile asked for a compiled unit that was still being read.
    bool FAwaitsCompiled = false;
    /// Set when the last compile's own source was still being read (`ReadLargeSource`).
    bool FReadsSource = false;
    /// The large source being read, by file and hash of its text, and the thread that reads it.
    struct TSourceReading {
        std::string FileName;
        size_t Hash = 0;
        /// Set under the lock as the reading ends, before its notice is posted: a question that the notice brings
        /// may come while the thread has still to finish, and it starts the next reading all the same.
        std::shared_ptr<bool> Ended;
        std::unique_ptr<TWorkerThread> Worker;
    };
    std::optional<TSourceReading> FSourceReading;
    /// Lets a call posted by the reader know whether the browser is still there; only the main thread resets it.
    std::shared_ptr<TSymbolBrowser*> FAlive = std::make_shared<TSymbolBrowser*>(this);
    std::vector<std::string> FUnitsNotFound;
    TKibitzRequest FLastRequest;
    TSymList FValid, FOverloads;
    /// What the type parameters of the members in FValid stand for, where they are a specialisation's.
    std::map<PSymbol, std::vector<std::pair<std::string, std::string>>> FTypeArguments;
    /// The units offered in a `uses` clause, by name only.
    std::shared_ptr<std::deque<ormic::insight::TCodeSymbol>> FUnitNames =
        std::make_shared<std::deque<ormic::insight::TCodeSymbol>>();
    std::vector<std::string> FFiles;

    /// The texts whose units are to be read ahead, in the order they came; the worker is made with the first.
    std::mutex FReadAheadLock;
    std::condition_variable FReadAheadArrived;
    std::deque<TReadAheadJob> FReadAheadJobs;
    /// The files whose declarations are being read behind (`ReadBehind`), by the hash of the text being read. A
    /// question that waits for one is asked again once it has been read, as after `ReadLargeSource`.
    std::map<std::string, size_t> FReadBehind;
    bool FSendsWhenReadBehind = false;
    /// Counts the changes of the source reader: a parse read behind with an earlier one is dropped.
    uint64_t FReaderGeneration = 0;
    /// The parses being read behind; declared last, as they use what stands above.
    std::vector<std::unique_ptr<TWorkerThread>> FReadingAhead;
    std::unique_ptr<TWorkerThread> FReadAheadWorker;
};

}  // namespace pellam
