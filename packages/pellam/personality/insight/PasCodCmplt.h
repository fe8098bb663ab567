#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/insight/PasSymbolList.h"
#include "plugin-api/CodeInsight.h"
#include "plugin-api/HelpInsight.h"
#include "tavrin/services/ui/HookControls.h"

namespace tavrin {
struct ICustomProject;
}

namespace pellam {

struct IPascalCompiler;

/// The parameters of a call that the editor fills in by sync edit: each one's line of the hint, its name and where
/// it stands, and a closing entry named "end".
struct TParmInfo {
    std::string Hint, Name;
    TOTACharPos Pos;
};
struct TParmsInfo {
    TOTACharPos CallStart, CallEnd;
    std::vector<TParmInfo> Parms;
};

/// The lines of one overload of a call, a routine of `unit`, one parameter a line: "const S: string",
/// "[Index: Integer = 0]".
std::vector<std::string> ParamLines(const ormic::insight::TCodeRoutine& routine, const ormic::insight::TCodeUnit* unit);
/// What follows a method's name in the heading of its implementation, a routine of `unit`: "(const S: string;
/// N: Integer): Boolean;", the parameters without their defaults.
std::string ImplementationHeading(const ormic::insight::TCodeRoutine& routine, const ormic::insight::TCodeUnit* unit);
/// The parameter that holds a position of a call, given where the call's bracket and each argument start: -1 at or
/// before the bracket, else the 0-based parameter.
int ParamIndexAt(const std::vector<TLineCol>& positions, TLineCol at);
/// A long description broken before a blank at about every 80 characters.
std::string WrapDocumentation(std::string text);

/// The Pascal personality's code insight: completion, parameter hints, hints and the way to a declaration, answered
/// from a code-insight compile of the file at the caret (`DoKibitzCompile`). Registered with the IDE's code-insight
/// services at start-up; everything here runs on the main thread.
///
/// The compiled units that a compile needs may still be on their way when the first request of a session comes; the
/// request then answers what it can, and the manager asks again by itself once they are ready (`UnitsArrived`).
class TPascalKibitzManager final : public IOTACodeInsightManager,
                                   public IOTACodeInsightManager90,
                                   public IOTAPrimaryCodeInsightManager,
                                   public IOTACodeInsightParameterList100,
                                   public IOTACodeInsightParamQuery,
                                   public IOTACodeCompletionHistory,
                                   public IOTAAutoCodeCompletionTrait,
                                   public INTACustomDrawCodeInsightViewer,
                                   public ISymbolListOwner {
public:
    TPascalKibitzManager();
    ~TPascalKibitzManager() override;

    // IOTACodeInsightManager
    std::string GetName() override { return "Pascal"; }
    std::string GetIDString() override { return "Quorvel.CodeInsight.Pascal"; }
    bool GetEnabled() override { return FActive; }
    void SetEnabled(bool value) override { FActive = value; }
    TSysCharSet EditorTokenValidChars(bool preValidating) override;
    void AllowCodeInsight(bool& allow, char32_t key) override;
    bool PreValidateCodeInsight(std::string_view str) override;
    bool IsViewerBrowsable(int index) override;
    bool GetMultiSelect() override { return FInInterface; }
    Ref<IOTACodeInsightSymbolList> GetSymbolList() override;
    void OnEditorKey(char32_t key, bool& closeViewer, bool& accept) override;
    bool HandlesFile(std::string_view fileName) override;
    std::string GetLongestItem() override;
    Ref<IOTACodeInsightParameterList> GetParameterList() override;
    void GetCodeInsightType(char32_t key, int element, TOTACodeInsightType& codeInsightType,
                            TOTAInvokeType& invokeType) override;
    bool InvokeCodeCompletion(TOTAInvokeType howInvoked, std::string& str) override;
    bool InvokeParameterCodeInsight(TOTAInvokeType howInvoked, int& selectedIndex) override;
    void ParameterCodeInsightAnchorPos(TOTAEditPos& edPos) override;
    int ParameterCodeInsightParamIndex(TOTAEditPos edPos) override;
    std::string GetHintText(int hintLine, int hintCol) override;
    bool GotoDefinition(std::string& fileName, int& lineNum, int index) override;
    bool Done(bool accepted) override;
    std::string GetHelpInsightHtml() override;
    std::string GetOptionSetName() override { return "Quorvel.EditOptions.Pascal"; }

    // IOTAPrimaryCodeInsightManager
    TOTACodeCompletionContext GetContext() override;

    // IOTACodeInsightParameterList100
    Ref<IOTACodeInsightParamQuery> GetParameterQuery(int index) override;
    std::string GetParamDelimiter() override { return ";"; }
    int GetProcedureCount() override { return int(FProcedureList.size()); }
    std::string GetProcedureParamsText(int index) override;
    TOTACharPos GetParmPos(int index) override;
    int GetParmCount() override { return FParmInfo ? int(FParmInfo->Parms.size()) : 0; }
    std::string GetParmName(int index) override;
    std::string GetParmHint(int index) override;
    TOTACharPos GetCallStartPos() override;
    TOTACharPos GetCallEndPos() override;

    // IOTACodeInsightParamQuery, about the overload GetParameterQuery chose
    int GetQueryParamCount() override;
    std::string GetQueryRetVal() override;
    std::string GetQueryParamSymText(int index) override;
    std::string GetQueryParamTypeText(int index) override;
    bool GetQueryParamHasDefaultVal(int index) override;
    std::string GetQueryParamInvokeTypeText(int index) override;

    // IOTACodeCompletionHistory
    std::string GetPath() override { return FHistoryPath; }
    std::string GetValue() override { return FHistoryValue; }

    // IOTAAutoCodeCompletionTrait
    TSysCharSet IdentFirstSet() override;
    TSysCharSet IdentPrevSet() override;
    bool GetAutoCodeCompleteEnabled() override;

    // INTACustomDrawCodeInsightViewer
    void DrawLine(int index, QPainter& canvas, QRect& rect, bool drawingHintText, bool doDraw,
                  bool& defaultDraw) override;

    // ISymbolListOwner
    TSymbolBrowser* BoundBrowser() override;
    bool InInterface() const override { return FInInterface; }
    TKibitzKind KibitzKind() const override { return FKibitzKind; }
    void SetHistoryPath(std::string path) override { FHistoryPath = std::move(path); }

    /// Binds the compiler and project of the file that code insight runs in; false when there is no compiler.
    bool GetPascalCompiler();
    /// The code-insight compile at a 1-based line and byte column of that file.
    TKibitzResult GetKibitzInfo(int col, int line);
    /// The symbol named at a row and edit column (the caret for 0, 0) and where it is declared.
    PSymbol GetDefinitionInfo(int line, int col, ormic::insight::TSourceSpot& declared);
    /// Sets the parameters that sync edit fills in, from the lines of an overload and the positions of the call.
    void SetParmInfo(const std::vector<std::string>& lines, const TKibitzResult& result);
    void ClearParmInfo();
    TSymbolList& SymbolList() { return *FSymbolList; }

    /// Compiled units that the last requests missed have been read: a request still open at the same place is asked
    /// again.
    void UnitsArrived();
    /// Starts reading the compiled units that requests in the file will need. False, having done nothing, while
    /// another thread holds the compiler: the read-ahead never waits for it.
    bool ReadAhead(const std::string& fileName);
    /// Starts reading compiled units that a file, a unit or its form file, is about to name; nothing while another
    /// thread holds the compiler, when the request reads what it needs.
    void ReadUnitsAhead(const std::string& fileName, std::vector<std::string> unitNames);
    /// Hears when the compiled units that a request on the main thread went without are ready.
    void WatchCompiledUnits(const std::shared_ptr<ormic::insight::ICompiledUnitSource>& source);

private:
    /// What a plug-in may ask of one overload while the hints show (`IOTACodeInsightParamQuery`), read with them.
    struct TQueriedParam {
        std::string Name, TypeText;
        bool HasDefault = false;
        ormic::insight::TParamMode Mode = ormic::insight::TParamMode::Value;
    };
    struct TQueriedRoutine {
        std::string Declaration;
        std::vector<TQueriedParam> Params;
    };
    /// A request that may have missed compiled units still being read, and where it was made.
    struct TPendingRequest {
        char32_t Key = CodeInsightKey::Complete;
        std::string FileName;
        /// The caret; for a hint, the place under the mouse.
        TLineCol Caret;
    };
    /// Keeps the request of that key at the caret, or at the place given, open while the compiled units that it
    /// missed are being read; false when the last compile missed none, or there is no caret.
    bool AwaitCompiledUnits(char32_t key, std::optional<TLineCol> at = std::nullopt);
    /// Keeps a request of that key at a place of the file in front open, in place of the one of that key that waited.
    /// One that the user typed takes the place of a hint's: the hint would show over what they asked for.
    void KeepPending(char32_t key, TLineCol at);
    /// The request of that key that waits; null for none.
    const TPendingRequest* Pending(char32_t key) const;
    void DropPending(char32_t key);
    /// Lets Escape in the editor in front drop every request that waits, as a key that moves the caret drops the one
    /// at the caret; what is being read goes on for the next request.
    void DropWaitingOnEscape();
    /// Whether no request but a hint's waits.
    bool OnlyHintsPending() const;
    /// While a build or a read behind holds the compiler, keeps the request of that key at the caret, or at the place
    /// given, open until it lets go, when it is asked again if the user is still there; true then. False when the
    /// compiler is free, or there is no caret.
    bool AwaitCompiler(char32_t key, std::optional<TLineCol> at = std::nullopt);
    void CCError(std::string_view message);
    /// Says in the status bar of the view in front why the list waits, or what it lacks; empty takes back what this
    /// said there last, if anything.
    void ShowStatus(std::string_view text);
    void RemoveErrorLines();
    bool AcceptImplementation();
    /// Inside a class declaration: lists the ancestors' virtual methods and the interfaces' methods that the class
    /// does not declare yet; false when the caret is in no class that the compiler knows, or when the compiler is
    /// not free, which the list's request makes sure of before it asks.
    bool AddClassSymbols();
    /// Declares the chosen methods in the class, as one step of undo.
    void AcceptInterface();
    /// With "Sync Edit Params" on, puts the parameters' names between the brackets of an inserted call and records
    /// their places, counted from the bracket.
    void TemplateModeInsert(const ormic::insight::TCodeSymbol& routine, std::string& text, int line);
    /// The file of the view that code insight runs in; empty for none.
    std::string GetKibitzFileName();
    /// The overload that `GetParameterQuery` chose; null for none.
    const TQueriedRoutine* QueriedRoutine() const;
    /// Its parameter of that index; null for none.
    const TQueriedParam* QueriedParam(int index) const;

    bool FActive = true;
    TKibitzKind FKibitzKind = TKibitzKind::None;
    bool FCodeCompleteError = false;
    bool FInInterface = false;
    bool FCodeParamError = false;
    bool FMessageBoxError = false;
    /// What the status bar says for code insight; empty for nothing.
    std::string FStatus;
    Ref<TSymbolList> FSymbolList;
    /// The parameter lines of each overload of the last call, and what a plug-in may ask of each. Copies, so that
    /// the hints hold no symbols: the next request, as the user types on, may then move the declarations of the
    /// unit with the text rather than read it again whole.
    std::vector<std::vector<std::string>> FProcedureList;
    std::vector<TQueriedRoutine> FProcQueries;
    /// Where the last call's bracket and each of its arguments start.
    std::vector<TLineCol> FParamPositions;
    int FQueryProcIndex = 0;
    std::optional<TParmsInfo> FParmInfo;
    TOTACodeInsightType FLastInsightType = TOTACodeInsightType::None;
    Ref<IPascalCompiler> FPascalCompiler;
    Ref<tavrin::ICustomProject> FCurrentProject;
    std::string FHistoryPath, FHistoryValue;
    /// The requests that may have missed compiled units, at most one of each key: what each was, and where. A list
    /// that waits is not lost to the hints that the IDE asks for by itself as the text changes, nor those to it.
    std::vector<TPendingRequest> FPending;
    std::shared_ptr<ormic::insight::ICompiledUnitSource::TNotices> FWatchedNotices;
    /// Sees Escape in the editor in front while a request waits.
    Ref<tavrin::IEditorHook> FEscapeHook;
};

/// The manager that the personality registered; null before and after.
TPascalKibitzManager* PascalKibitzManager();
void RegisterPascalKibitzManager();
void UnregisterPascalKibitzManager();

/// The values of the enumeration that an expression has at a place of a file (its first character at `at`), in
/// their order; none when its type is unknown or no enumeration.
std::vector<std::string> EnumerationValuesAt(const std::string& fileName, TLineCol at, std::string_view expression);

/// The Help Insight page of a symbol, or of the overloads of one routine, first the one asked about: each one's
/// declaration, the comment above it and a link to where it is declared, and their unit.
std::string HelpInsightPage(TSymbolBrowser& browser, const TSymList& symbols);
/// What describes the symbols of a Pascal file to Help Insight; the file's module offers it, and tells its file.
Ref<IOTAHelpInsight> CreatePascalHelpInsight(std::function<std::string()> fileName);

/// Binds the compiler for a file: its project's (or without one Pascal's default), and the project itself.
void GetPascalCompiler(const std::string& fileName, Ref<tavrin::ICustomProject>& project,
                       Ref<IPascalCompiler>& compiler);

}  // namespace pellam
