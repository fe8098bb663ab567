#include "pellam/personality/insight/PasCodCmplt.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/compiler/KibitzCompile.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EditorOptions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/ModulesIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Hints.h"

namespace pellam {

using namespace tavrin;

namespace {

constexpr std::string_view PascalPersonality = "Sarvik.Personality";
constexpr std::string_view PascalOptionSet = "Quorvel.EditOptions.Pascal";
constexpr std::string_view TimerCategory = "Quorvel.CodeInsight.Pascal";

constexpr std::string_view ReadingUnitsText = "Reading compiled units for code completion...";
constexpr std::string_view ReadingSourceText = "Reading the unit for code completion...";

/// Sees the keys of the editor in which a question waits for units being read: Escape drops it, and it then does not
/// come once they are; the key goes on to the editor as it would.
class TEscapeHook final : public IEditorHook {
public:
    TEscapeHook(TCustomEditControl& editor, std::function<void()> escaped)
        : FEditor(&editor), FEscaped(std::move(escaped)) {}

    THookResult KeyDown(const QKeyEvent& event) override {
        // A copy: what it calls may unhook this.
        if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
            const std::function<void()> escaped = FEscaped;
            escaped();
        }
        return THookResult::Pass;
    }

    void Unhook() {
        if (FEditor)
            FEditor->HookControls.Remove(this);
    }

private:
    QPointer<TCustomEditControl> FEditor;
    std::function<void()> FEscaped;
};

/// What a list lacks for the units that were not found; empty when none were missed.
std::string UnitsNotFoundText(const std::vector<std::string>& units) {
    if (units.empty())
        return {};
    return (units.size() == 1 ? "Unit not found for code completion: " : "Units not found for code completion: ") +
           Join(units, ", ");
}

/// The syntax codes of the editor at the caret that matter here.
constexpr int ElementComment = 1, ElementString = 5, ElementPreprocessor = 13;

/// A code-insight failure in the message view; the next request that succeeds takes it away.
class TCodeInsightErrorLine final : public TCompilerMsgLine {
public:
    TCodeInsightErrorLine(std::string message, std::string fileName)
        : TCompilerMsgLine(TMsgKind::Error, TMessagePlace{std::move(fileName), 0, 0}, std::move(message), "Pascal") {}
};

TEnvironmentOptions& Options() {
    return EnvironmentOptions();
}

Ref<IOTACodeInsightServices> Services() {
    return Service<IOTACodeInsightServices>();
}

Ref<IOTAEditView> InsightView() {
    const auto services = Services();
    return services ? services->GetEditView() : nullptr;
}

/// The caret of the view as a 1-based line and byte column.
std::optional<TLineCol> CaretOf(const Ref<IOTAEditView>& view) {
    if (!view)
        return std::nullopt;
    const TOTACharPos at = view->ConvertPos(view->GetCursorPos());
    return TLineCol{at.Line, at.CharIndex + 1};
}

TPascalKibitzManager* Registered = nullptr;
Ref<TPascalKibitzManager> RegisteredRef;
int RegisteredIndex = -1;

/// The Pascal files opened since the last read-ahead. Their compiled units are read once the IDE is idle with its
/// window shown, never before: the start does not wait for them, and a request that comes first reads what it needs.
TStrings FilesToReadAhead;
bool MainWindowShown = false, ReadAheadAwaitsIdle = false;
TEventBase::THandlerId ReadAheadIdleHandler = 0;

void ReadAheadWhenIdle();

/// A control placed on a form brings its unit, which the form's unit names at the next request: the unit is read
/// now, so that the first list after a double click on the control does not wait for it.
class TPlacedUnitsReadAhead final : public dravel::IDesignNotification {
public:
    void ItemInserted(const Ref<dravel::IDesigner>& designer, const Ref<dravel::IDesignComponent>&) override {
        const Ref<dravel::IRoot> root = designer ? designer->GetRoot() : nullptr;
        if (Registered && root && !root->GetIsDormant())
            Registered->ReadUnitsAhead(root->GetFileName(), root->GetUnitsNeeded());
    }
};
int PlacedUnitsNotification = -1;

void ReadAheadNow() {
    while (Registered && !FilesToReadAhead.empty()) {
        // A build holds the compiler: the units are read once it lets go, rather than holding up the window until
        // the build ends, or for as long as half a second where it took the compiler between a look and the lock.
        if (!Registered->ReadAhead(FilesToReadAhead.front()))
            return WhenCompilerFree(ReadAheadWhenIdle, &FilesToReadAhead);
        FilesToReadAhead.erase(FilesToReadAhead.begin());
    }
}

void ReadAheadWhenIdle() {
    if (!Registered || !MainWindowShown || ReadAheadAwaitsIdle || FilesToReadAhead.empty() || !HasApplication())
        return;
    ReadAheadAwaitsIdle = true;
    ReadAheadIdleHandler = Application().Idle.Add(Registered, [] {
        Application().Idle.Remove(ReadAheadIdleHandler);
        ReadAheadAwaitsIdle = false;
        ReadAheadNow();
    });
}

/// Whether a program runs or stops under the debugger, which code insight leaves alone.
bool Debugging() {
    if (!DebugMgr)
        return false;
    const TOTAProcessState state = DebugMgr->GetProcessState();
    return state != TOTAProcessState::Nothing && state != TOTAProcessState::Terminated &&
           state != TOTAProcessState::NoProcess;
}

}  // namespace

TPascalKibitzManager::TPascalKibitzManager() : FSymbolList(New<TSymbolList>(*this)) {}

TPascalKibitzManager::~TPascalKibitzManager() {
    WatchCompiledUnits(nullptr);
    if (FEscapeHook)
        static_cast<TEscapeHook&>(*FEscapeHook).Unhook();
}

TSymbolBrowser* TPascalKibitzManager::BoundBrowser() {
    return FPascalCompiler ? &FPascalCompiler->Browser() : nullptr;
}

Ref<IOTACodeInsightSymbolList> TPascalKibitzManager::GetSymbolList() {
    return FSymbolList;
}

Ref<IOTACodeInsightParameterList> TPascalKibitzManager::GetParameterList() {
    return Ref<IOTACodeInsightParameterList>(this);
}

// Which files, which keys

bool TPascalKibitzManager::HandlesFile(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    for (std::string_view form : {".sfm", ".cfm", ".mfm"})
        if (SameText(extension, form))
            return false;
    return MatchExtensions(fileName, Options().GetExtensionsForTypeID(PascalOptionSet));
}

TSysCharSet TPascalKibitzManager::EditorTokenValidChars(bool preValidating) {
    TSysCharSet chars = TSysCharSet::Identifier() | TSysCharSet::Of("^") | TSysCharSet::Range(128, 255);
    if (preValidating)
        chars |= TSysCharSet::Of(").]");
    return chars;
}

TSysCharSet TPascalKibitzManager::IdentFirstSet() {
    return TSysCharSet::Range('A', 'Z') | TSysCharSet::Range('a', 'z') | TSysCharSet::Of("_");
}

TSysCharSet TPascalKibitzManager::IdentPrevSet() {
    return TSysCharSet::Of("\t\n\r (*+-./<=>[^");
}

bool TPascalKibitzManager::GetAutoCodeCompleteEnabled() {
    return Options().CodeInsightAutoInvoke.Value();
}

void TPascalKibitzManager::GetCodeInsightType(char32_t key, int element, TOTACodeInsightType& codeInsightType,
                                              TOTAInvokeType& invokeType) {
    invokeType = TOTAInvokeType::Manual;
    const bool request = key <= CodeInsightKey::Hint;
    if (element == ElementComment || element == ElementPreprocessor ||
        (element == ElementString && key != CodeInsightKey::Parameters)) {
        codeInsightType = TOTACodeInsightType::None;
    } else if (!request) {
        if (key == '(') {
            codeInsightType = TOTACodeInsightType::ParameterInsight;
            invokeType = TOTAInvokeType::Timer;
            ClearParmInfo();
        } else if (key == '.') {
            codeInsightType = TOTACodeInsightType::CodeCompletion;
            invokeType = TOTAInvokeType::Timer;
        }
    } else if (key == CodeInsightKey::Complete) {
        codeInsightType = TOTACodeInsightType::CodeCompletion;
    } else if (key == CodeInsightKey::Parameters) {
        codeInsightType = TOTACodeInsightType::ParameterInsight;
        if (FLastInsightType != TOTACodeInsightType::CodeCompletion)
            ClearParmInfo();
        // Parameters that completion has just written are filled in by sync edit.
        if (FParmInfo && !FParmInfo->Parms.empty())
            invokeType = TOTAInvokeType::Auto;
    } else if (key == CodeInsightKey::Browse) {
        codeInsightType = TOTACodeInsightType::Browse;
    } else {
        codeInsightType = TOTACodeInsightType::Hint;
    }
    FMessageBoxError = invokeType == TOTAInvokeType::Manual && key != CodeInsightKey::Hint;
    FLastInsightType = codeInsightType;
}

void TPascalKibitzManager::AllowCodeInsight(bool& allow, char32_t key) {
    const auto personalities = Service<IOTAPersonalityServices>();
    allow = personalities && personalities->PersonalityExists(PascalPersonality);
    if (!allow)
        return;
    Ref<ICustomProject> project;
    if (const auto view = InsightView()) {
        if (const auto buffer = view->GetBuffer())
            project = FindProject(buffer->GetFileName(), PascalPersonality);
    } else {
        project = MainProjectGroup().GetActiveProject();
    }
    const Ref<ICompiler> compiler = Compiler(PascalPersonality, project ? project->GetCurrentPlatform() : "");
    FMessageBoxError = key != CodeInsightKey::Hint;
    if (!compiler) {
        allow = false;
        return;
    }
    const bool background = GetBackgroundCompileActive();
    const bool blocked = Debugging() || background;
    if (!blocked)
        return;
    allow = false;
    // A plug-in's call waits here for the build's end; the IDE's completion and parameters have stopped it before
    // asking, and go on once its thread has ended.
    if ((key == CodeInsightKey::Complete || key == CodeInsightKey::Parameters) && background &&
        CancelBackgroundCompile(true)) {
        allow = true;
        return;
    }
    if (key <= CodeInsightKey::Hint)
        CCError(background ? "Code Insight features are disabled while a background compile is active"
                           : "Code Insight features are disabled while debugging");
}

bool TPascalKibitzManager::PreValidateCodeInsight(std::string_view str) {
    if (str.size() >= 2) {
        if (str.ends_with(".."))
            return false;
        // A number being typed, not a member of an array element.
        if (str[0] >= '0' && str[0] <= '9' && !str.ends_with("]."))
            return false;
        return true;
    }
    if (str != ".")
        return false;
    const auto view = InsightView();
    if (!view)
        return false;
    // Completion after a lone dot only where what stands before it is not code (a comment ends before the dot).
    TOTAEditPos before = view->GetCursorPos();
    if (before.Col > 2) {
        before.Col -= 2;
    } else {
        const int64_t offset = view->CharPosToPos(view->ConvertPos(before));
        if (offset < 2)
            return false;
        before = view->ConvertPos(view->PosToCharPos(offset - 2));
    }
    return view->GetAttributeAtPos(before, false).first == ElementComment;
}

bool TPascalKibitzManager::IsViewerBrowsable(int) {
    return !FInInterface && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

void TPascalKibitzManager::OnEditorKey(char32_t key, bool& closeViewer, bool& accept) {
    static const TSysCharSet closing = TSysCharSet::Of(" ()*+,-./:;<=>[]{}");
    if (Options().CodeInsightAutoInvoke.Value()) {
        accept = key == '\r';
        closeViewer = accept || key == 27 || closing.Contains(key);
    } else {
        accept = closing.Contains(key) || key == '\r';
        closeViewer = accept || key == 27;
    }
}

std::string TPascalKibitzManager::GetLongestItem() {
    if (Options().CodeInsightUseEditorFontPropField.Value() || !Options().CodeInsightShowReservedWords.Value())
        return "param [in/out] ";
    return "reserved word ";
}

TOTACodeCompletionContext TPascalKibitzManager::GetContext() {
    using enum TOTACodeCompletionContext;
    switch (FKibitzKind) {
        case TKibitzKind::Error: return Error;
        case TKibitzKind::Field: return Field;
        case TKibitzKind::Argument:
        case TKibitzKind::StdArg: return Argument;
        case TKibitzKind::Type: return Type;
        case TKibitzKind::Expr: return Expression;
        case TKibitzKind::Stmt: return Statement;
        case TKibitzKind::ConstExpr: return ConstExpression;
        case TKibitzKind::Token: return Token;
        case TKibitzKind::TokenClass: return TokenClass;
        case TKibitzKind::ProcDecl: return ProcDeclaration;
        case TKibitzKind::Namespace: return Namespace;
        default: return None;
    }
}

// Binding and compiling

void GetPascalCompiler(const std::string& fileName, Ref<ICustomProject>& project, Ref<IPascalCompiler>& compiler) {
    project = nullptr;
    if (const auto view = InsightView()) {
        if (const auto buffer = view->GetBuffer())
            project = FindProject(buffer->GetFileName(), PascalPersonality);
    } else if (!fileName.empty()) {
        project = FindProject(fileName, PascalPersonality);
    }
    compiler = Supports<IPascalCompiler>(Compiler(PascalPersonality, project ? project->GetCurrentPlatform() : ""));
    if (!compiler)
        project = nullptr;
}

bool TPascalKibitzManager::GetPascalCompiler() {
    FCurrentProject = nullptr;
    pellam::GetPascalCompiler(GetKibitzFileName(), FCurrentProject, FPascalCompiler);
    if (FPascalCompiler) {
        WatchCompiledUnits(FPascalCompiler->Browser().CompiledUnits());
        // A unit that was too large to read while the window waited has been read behind.
        TSymbolBrowser& browser = FPascalCompiler->Browser();
        browser.SourceRead.Remove(this);
        browser.SourceRead.Add(this, [this] { UnitsArrived(); });
    }
    return FPascalCompiler != nullptr;
}

void TPascalKibitzManager::WatchCompiledUnits(const std::shared_ptr<ormic::insight::ICompiledUnitSource>& source) {
    const auto notices = source ? source->Notices() : nullptr;
    if (notices == FWatchedNotices)
        return;
    if (FWatchedNotices) {
        FWatchedNotices->UnitRead.Remove(this);
        FWatchedNotices->UnitNamesListed.Remove(this);
        if (const auto finder = Service<IUnitNamesFinder>())
            finder->Arrived.Remove(this);
    }
    FWatchedNotices = notices;
    if (!notices)
        return;
    notices->UnitRead.Add(this, [this](const std::string&) { UnitsArrived(); });
    notices->UnitNamesListed.Add(this, [this] { UnitsArrived(); });
    // What a unit declares reaches the conditions after the unit itself has been read.
    if (const auto finder = Service<IUnitNamesFinder>())
        finder->Arrived.Add(this, [this] { UnitsArrived(); });
}

std::string TPascalKibitzManager::GetKibitzFileName() {
    const auto view = InsightView();
    const auto buffer = view ? view->GetBuffer() : nullptr;
    return buffer ? buffer->GetFileName() : std::string();
}

TKibitzResult TPascalKibitzManager::GetKibitzInfo(int col, int line) {
    TKibitzResult result;
    if (FPascalCompiler)
        result = DoKibitzCompile(GetKibitzFileName(), col, line, FCurrentProject, *FPascalCompiler);
    FKibitzKind = result.Kind;
    return result;
}

std::vector<std::string> EnumerationValuesAt(const std::string& fileName, TLineCol at, std::string_view expression) {
    Ref<ICustomProject> project;
    Ref<IPascalCompiler> compiler;
    pellam::GetPascalCompiler(fileName, project, compiler);
    const size_t dot = expression.rfind('.');
    const std::string name = Trim(dot == std::string_view::npos ? expression : expression.substr(dot + 1));
    if (!compiler || name.empty())
        return {};
    const TCompilerLock lock;
    // Asked at the end of the expression's last name, which after a dot is a member of what stands before it.
    if (DoKibitzCompile(fileName, at.ColNo + int(expression.size()), at.LineNo, project, *compiler).Kind ==
        TKibitzKind::Error)
        return {};
    TSymbolBrowser& browser = compiler->Browser();
    const PSymbol symbol = browser.FindSymbol(name, nullptr);
    const PSymbol type = symbol && symbol->IsType() ? symbol : browser.GetTypeSymbol(symbol);
    std::vector<std::string> values;
    if (type && type->Definition && type->Definition->Kind == ormic::insight::TTypeKind::Enumeration)
        for (const auto& member : type->Definition->Members)
            values.push_back(member.Name);
    return values;
}

// Failures

void TPascalKibitzManager::CCError(std::string_view message) {
    const std::string fileName = GetKibitzFileName();
    // While a template is being filled in, its own work asks; the user did not.
    if (const auto templates = Service<ICodeTemplateKeys>(); templates && templates->Filling())
        return;
    if (FMessageBoxError) {
        MessageDlg(message, TMsgDlgType::Error);
        return;
    }
    IMessageGroup& group = LineBufferList().BuildGroup();
    TLine& line = group.Add(std::make_unique<TCodeInsightErrorLine>(std::string(message), fileName));
    OpenMsgView(&group);
    SelectLine(line);
}

void TPascalKibitzManager::ShowStatus(std::string_view text) {
    if (text.empty() && FStatus.empty())
        return;
    if (const auto view = InsightView())
        view->SetTempMsg(text);
    FStatus = text;
}

void TPascalKibitzManager::RemoveErrorLines() {
    IMessageGroup& group = LineBufferList().BuildGroup();
    group.Remove([](const TLine& line) { return dynamic_cast<const TCodeInsightErrorLine*>(&line) != nullptr; });
    if (LineBufferList().Items().size() == 1 && group.GetLines().empty())
        HideMsgViews();
}

// Completion

bool TPascalKibitzManager::InvokeCodeCompletion(TOTAInvokeType howInvoked, std::string& str) {
    ClearParmInfo();
    FSymbolList->Clear();
    if (std::exchange(FCodeCompleteError, false))
        RemoveErrorLines();
    KibbitzUpdateModules();
    const auto caret = CaretOf(InsightView());
    if (!caret || !GetPascalCompiler())
        return false;

    // The list shows once the compiler is free, rather than the window waiting for it.
    if (AwaitCompiler(CodeInsightKey::Complete, *caret))
        return false;
    // A build that took the compiler since is waited for likewise.
    const TCompilerLock lock(std::try_to_lock);
    if (!lock) {
        KeepPending(CodeInsightKey::Complete, *caret);
        WhenCompilerFree([] {
            if (TPascalKibitzManager* manager = PascalKibitzManager())
                manager->UnitsArrived();
        });
        return false;
    }
    const int typed = int(str.size());
    TKibitzResult result;
    if (!str.empty() && IsReservedWord(str)) {
        result = GetKibitzInfo(caret->ColNo - typed, caret->LineNo);
    } else {
        result = GetKibitzInfo(caret->ColNo, caret->LineNo);
        if (result.ScopeCnt == 0 && !str.empty())
            result = GetKibitzInfo(caret->ColNo - typed, caret->LineNo);
    }
    KeepPending(CodeInsightKey::Complete, *caret);
    // A unit too large to read while the window waits is read behind: the list shows once it has been, unless a key
    // moved the caret meanwhile or Escape dropped it.
    if (result.Kind == TKibitzKind::Error && FPascalCompiler->Browser().ReadsSource()) {
        ShowStatus(ReadingSourceText);
        return false;
    }
    if (result.Kind == TKibitzKind::Error) {
        ShowStatus({});
        CCError("Unable to invoke Code Completion due to errors in source code");
        FCodeCompleteError = true;
        FPascalCompiler->ClearUnitCache();
        return false;
    }
    FInInterface = false;
    if (result.Kind != TKibitzKind::Namespace)
        result.ExtraUnits = AppIniFile().ReadString(PascalOptionsSection, "ExtraUnits");
    const int timer = TimerServices().StartTimer("IDE Consumption of Code Completion data", TimerCategory);
    if (result.Kind == TKibitzKind::TokenClass) {
        FSymbolList->AddTokenClassSyms();
    } else if (result.Kind == TKibitzKind::Token && AddClassSymbols()) {
        // What the class inherits from units still being read would be missing: the list shows once they are.
        if (AwaitCompiledUnits(CodeInsightKey::Complete, *caret)) {
            FSymbolList->Clear();
            ShowStatus(ReadingUnitsText);
            return false;
        }
        // Several may be chosen at once, each declared as it overrides.
        FInInterface = true;
        FSymbolList->SetSortOrder(TOTASortOrder::Scope);
    } else {
        // A member's type, or what a class inherits, may lie in compiled units still being read: the list shows once
        // they are, whole, rather than now without them, as a list that shows does not fill in.
        if (AwaitCompiledUnits(CodeInsightKey::Complete, *caret)) {
            if (timer >= 0)
                TimerServices().StopTimer(timer);
            ShowStatus(ReadingUnitsText);
            return false;
        }
        FSymbolList->GetValidSymbols(result);
        // The classes that a manual request offers for an implementation's heading keep the unit's order.
        const bool headings = result.Kind == TKibitzKind::ProcDecl && howInvoked == TOTAInvokeType::Manual;
        FSymbolList->SetSortOrder(headings || Options().ScopeSort.Value() ? TOTASortOrder::Scope
                                                                          : TOTASortOrder::Alpha);
    }
    // A class whose ancestor lies in a unit that is nowhere to be found lists what it declares itself; the status
    // says what is missing, where the user would otherwise see a short list, or none, and not know why.
    ShowStatus(UnitsNotFoundText(FPascalCompiler->Browser().UnitsNotFound()));
    if (timer >= 0) {
        TimerServices().StopTimer(timer);
        TimerServices().UpdateLogFile();
    }
    return true;
}

// Units that arrive later

bool TPascalKibitzManager::ReadAhead(const std::string& fileName) {
    const Ref<ICustomProject> project = FindProject(fileName, PascalPersonality);
    const auto compiler =
        Supports<IPascalCompiler>(Compiler(PascalPersonality, project ? project->GetCurrentPlatform() : ""));
    if (!compiler)
        return true;
    const TCompilerLock lock(std::try_to_lock);
    if (!lock)
        return false;
    ReadCompiledUnitsAhead(fileName, *compiler);
    return true;
}

void TPascalKibitzManager::ReadUnitsAhead(const std::string& fileName, std::vector<std::string> unitNames) {
    const Ref<ICustomProject> project = FindProject(fileName, PascalPersonality);
    const auto compiler =
        Supports<IPascalCompiler>(Compiler(PascalPersonality, project ? project->GetCurrentPlatform() : ""));
    // A build that holds the compiler would hold up the window: the request then reads what it needs.
    if (!compiler)
        return;
    const TCompilerLock lock(std::try_to_lock);
    if (!lock)
        return;
    compiler->Browser().ReadUnitsAhead({.FileName = fileName}, std::move(unitNames));
}

bool TPascalKibitzManager::AwaitCompiledUnits(char32_t key, std::optional<TLineCol> at) {
    if (!at)
        at = CaretOf(InsightView());
    if (!at || !BoundBrowser() || !BoundBrowser()->AwaitsCompiledUnits())
        return false;
    KeepPending(key, *at);
    return true;
}

bool TPascalKibitzManager::AwaitCompiler(char32_t key, std::optional<TLineCol> at) {
    if (!CompilerBusy())
        return false;
    if (!at)
        at = CaretOf(InsightView());
    if (!at)
        return false;
    KeepPending(key, *at);
    WhenCompilerFree([] {
        if (TPascalKibitzManager* manager = PascalKibitzManager())
            manager->UnitsArrived();
    });
    return true;
}

void TPascalKibitzManager::KeepPending(char32_t key, TLineCol at) {
    DropPending(key);
    if (key != CodeInsightKey::Hint)
        DropPending(CodeInsightKey::Hint);
    FPending.push_back({key, GetKibitzFileName(), at});
    DropWaitingOnEscape();
}

const TPascalKibitzManager::TPendingRequest* TPascalKibitzManager::Pending(char32_t key) const {
    const auto found = std::ranges::find(FPending, key, &TPendingRequest::Key);
    return found == FPending.end() ? nullptr : &*found;
}

void TPascalKibitzManager::DropPending(char32_t key) {
    std::erase_if(FPending, [key](const TPendingRequest& pending) { return pending.Key == key; });
    if (FPending.empty() && FEscapeHook)
        static_cast<TEscapeHook&>(*FEscapeHook).Unhook();
}

void TPascalKibitzManager::DropWaitingOnEscape() {
    TCustomEditControl* editor = LastEditControl();
    if (!editor || FPending.empty())
        return;
    if (FEscapeHook)
        static_cast<TEscapeHook&>(*FEscapeHook).Unhook();
    // Every question that waits goes with one Escape: the list, a call's hints, a declaration to go to and the hint
    // under the mouse. The status bar is the editor's own: no view is in front for code insight between requests.
    FEscapeHook = New<TEscapeHook>(*editor, [this, editor = QPointer(editor)] {
        if (FPending.empty())
            return;
        // Only a list's wait is told in the status bar.
        if (Pending(CodeInsightKey::Complete)) {
            if (editor && editor->Status() && editor->Status()->TempText() == FStatus)
                editor->Status()->SetTempText({});
            FStatus.clear();
        }
        while (!FPending.empty())
            DropPending(FPending.front().Key);
    });
    editor->HookControls.Add(FEscapeHook.Get());
}

bool TPascalKibitzManager::OnlyHintsPending() const {
    return std::ranges::all_of(FPending,
                               [](const TPendingRequest& pending) { return pending.Key == CodeInsightKey::Hint; });
}

void TPascalKibitzManager::UnitsArrived() {
    if (FPending.empty())
        return;
    TCustomEditControl* editor = LastEditControl();
    TCodeCompletionManager* insight = CodeCompletionManager();
    if (!editor || !insight || !editor->CurEditView())
        return;
    // Only a list's wait is told in the status bar: that goes with a list that nobody waits for any longer.
    const auto drop = [this](char32_t key) {
        if (key == CodeInsightKey::Complete)
            ShowStatus({});
        DropPending(key);
    };
    // A program started meanwhile, as F9 starts it: what was asked of itself while typing is not asked into the
    // debugger's session, where code insight would only say that it is off.
    if (Debugging()) {
        while (!FPending.empty())
            drop(FPending.front().Key);
        return;
    }
    // A build holds the compiler: the requests are asked again once it lets go, rather than holding up the window
    // until the build ends.
    if (CompilerBusy())
        return WhenCompilerFree([] {
            if (TPascalKibitzManager* manager = PascalKibitzManager())
                manager->UnitsArrived();
        });
    // A list or hints being asked for meanwhile, or the delay before a typed dot's list, would turn the requests
    // away: they are asked again once those are done.
    if (insight->Busy())
        return insight->WhenIdle(this, [] {
            if (TPascalKibitzManager* manager = PascalKibitzManager())
                manager->UnitsArrived();
        });
    // The list first, which the user asked for; each request asked again may open a window that the next one waits
    // for to close.
    for (const char32_t key :
         {CodeInsightKey::Complete, CodeInsightKey::Parameters, CodeInsightKey::Browse, CodeInsightKey::Hint}) {
        const TPendingRequest* pending = Pending(key);
        // A list that shows is not asked for over itself, nor hints over those of a call. The list still comes while
        // a call's hints show, or wait hidden for the caret to come back into the call, as it does when asked for
        // there.
        if (!pending || (insight->Viewer() && insight->Viewer()->isVisible()) ||
            (key != CodeInsightKey::Complete && insight->TokenWindowActive()))
            continue;
        // A user who went elsewhere meanwhile has moved on: the request is dropped, so that coming back later to
        // where it was asked does not take them away again of itself.
        if (editor->CurEditView()->GetFileName() != pending->FileName) {
            drop(key);
            continue;
        }
        if (key == CodeInsightKey::Hint) {
            // The hint shows if the mouse still rests on the name it was asked for.
            QWidget* area = editor->viewport();
            const QPoint mouse = area->mapFromGlobal(QCursor::pos());
            const TEdPos under = editor->Geometry().CharAtPoint(mouse);
            if (!area->rect().contains(mouse) || !(TLineCol{under.LineNum, under.Col} == pending->Caret))
                continue;
            DropPending(key);
            tessel::ActivateHint(area, mouse);
            continue;
        }
        const auto caret = CaretOf(editor->CurEditView()->GetOTAEditView());
        if (!caret || !(*caret == pending->Caret)) {
            drop(key);
            continue;
        }
        // Asked again, it waits anew if it still misses units. A list that the editor turns away before it reaches
        // here, as it does without the focus, is dropped with the wait that the status bar tells.
        DropPending(key);
        insight->Invoke(*editor, key, false);
        if (key == CodeInsightKey::Complete && !Pending(key) &&
            (FStatus == ReadingUnitsText || FStatus == ReadingSourceText))
            ShowStatus({});
    }
}

// Start-up

TPascalKibitzManager* PascalKibitzManager() {
    return Registered;
}

void RegisterPascalKibitzManager() {
    const auto services = Services();
    if (Registered || !services)
        return;
    RegisteredRef = New<TPascalKibitzManager>();
    Registered = RegisteredRef.Get();
    RegisteredIndex = services->AddCodeInsightManager(RegisteredRef);
    // A Pascal file or project that opens has the compiler's units that it needs read behind, before the first
    // request asks for them; once the IDE's window is up and nothing else is waiting.
    if (const auto events = Service<IModuleEvents>())
        events->EvModuleCreated.Add(Registered, [](TDocModule* module) {
            std::string file = module ? module->GetFileName() : std::string();
            if (file.empty() || !Registered->HandlesFile(file) ||
                std::ranges::find(FilesToReadAhead, file) != FilesToReadAhead.end())
                return;
            FilesToReadAhead.push_back(std::move(file));
            ReadAheadWhenIdle();
        });
    PlacedUnitsNotification = dravel::RegisterDesignNotification(New<TPlacedUnitsReadAhead>());
    MainWindowShown = HasApplication() && Application().MainForm() && Application().MainForm()->isVisible();
    MainFormShown().Add(Registered, [] {
        MainWindowShown = true;
        ReadAheadWhenIdle();
    });
}

void UnregisterPascalKibitzManager() {
    if (!Registered)
        return;
    if (const auto events = Service<IModuleEvents>())
        events->EvModuleCreated.Remove(Registered);
    MainFormShown().Remove(Registered);
    if (HasApplication())
        Application().Idle.Remove(Registered);
    if (PlacedUnitsNotification >= 0)
        dravel::UnregisterDesignNotification(std::exchange(PlacedUnitsNotification, -1));
    FilesToReadAhead.clear();
    ReadAheadAwaitsIdle = false;
    if (const auto services = Services(); services && RegisteredIndex >= 0)
        services->RemoveCodeInsightManager(RegisteredIndex);
    RegisteredIndex = -1;
    Registered = nullptr;
    RegisteredRef = nullptr;
}

}  // namespace pellam
