#include <algorithm>

#include "base/Text.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/projects/documents/ModuleOperations.h"

namespace pellam {

using namespace ormic::insight;

namespace {

std::string ModifierOf(TParamMode mode) {
    switch (mode) {
        case TParamMode::Var: return "var ";
        case TParamMode::Const: return "const ";
        case TParamMode::ConstRef: return "constref ";
        case TParamMode::Out: return "out ";
        default: return {};
    }
}

std::string TypeTextOf(const TCodeParam& param) {
    if (param.Type.Empty())
        return {};
    return (param.OpenArray ? "array of " : "") + TypeText(param.Type);
}

Ref<IOTAEditView> InsightView() {
    const auto services = Service<IOTACodeInsightServices>();
    return services ? services->GetEditView() : nullptr;
}

/// The parameter that the end of a call's text stands in, the text starting right after its opening bracket: the
/// commas outside nested brackets, strings and comments; -1 once the call's bracket has closed.
int ParamIndexInCall(std::string_view text) {
    int depth = 0, index = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            const size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos)
                break;
            i = end;
        } else if (c == '{') {
            const size_t end = text.find('}', i + 1);
            if (end == std::string_view::npos)
                break;
            i = end;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            if (end == std::string_view::npos)
                break;
            i = end;
        } else if (c == '(' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*)", i + 2);
            if (end == std::string_view::npos)
                break;
            i = end + 1;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth-- == 0)
                return -1;
        } else if (c == ',' && depth == 0) {
            ++index;
        }
    }
    return index;
}

}  // namespace

std::vector<std::string> ParamLines(const TCodeRoutine& routine, const TCodeUnit* unit) {
    std::vector<std::string> lines;
    for (const TCodeParam& param : ParamsOf(routine, unit)) {
        std::string type = TypeTextOf(param);
        std::string line = ModifierOf(param.Mode) + param.Name + (type.empty() ? "" : ": " + type);
        if (!param.Default.empty())
            line = "[" + line + " = " + param.Default + "]";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string ImplementationHeading(const TCodeRoutine& routine, const TCodeUnit* unit) {
    std::vector<std::string> params;
    for (const TCodeParam& param : ParamsOf(routine, unit)) {
        const std::string type = TypeTextOf(param);
        params.push_back(ModifierOf(param.Mode) + param.Name + (type.empty() ? "" : ": " + type));
    }
    std::string heading = params.empty() ? std::string() : "(" + Join(params, "; ") + ")";
    if (!routine.Result.Empty())
        heading += ": " + TypeText(routine.Result);
    return heading + ";";
}

int ParamIndexAt(const std::vector<TLineCol>& positions, TLineCol at) {
    // The bracket first, then where each argument starts.
    const auto before = [&at](const TLineCol& p) {
        return p.LineNo < at.LineNo || (p.LineNo == at.LineNo && at.ColNo > p.ColNo);
    };
    if (positions.empty() || !before(positions.front()))
        return -1;
    int index = -1;
    for (size_t k = 1; k < positions.size(); ++k)
        if (positions[k].LineNo < at.LineNo || (positions[k].LineNo == at.LineNo && at.ColNo >= positions[k].ColNo))
            index = int(k) - 1;
    return std::max(index, 0);
}

bool TPascalKibitzManager::InvokeParameterCodeInsight(TOTAInvokeType howInvoked, int& selectedIndex) {
    if (howInvoked != TOTAInvokeType::Auto)
        ClearParmInfo();
    if (FSymbolList->Size() == 0)
        tavrin::KibbitzUpdateModules();
    const auto view = InsightView();
    if (!view)
        return false;
    const TOTACharPos caret = view->ConvertPos(view->GetCursorPos());
    FKibitzKind = TKibitzKind::None;
    if (!GetPascalCompiler())
        return false;
    // A build or a read behind holds the compiler: the hints are asked again once it lets go, if the caret is still
    // where they were asked, rather than holding up the window meanwhile.
    if (AwaitCompiler(CodeInsightKey::Parameters, TLineCol{caret.Line, caret.CharIndex + 1}))
        return false;
    const TCompilerLock lock;
    const TKibitzResult result = GetKibitzInfo(caret.CharIndex + 1, caret.Line);
    // A unit too large to read while the window waits is read behind: the hints show once it has been.
    if (result.Kind == TKibitzKind::Error &&
        AwaitCompiledUnits(CodeInsightKey::Parameters, TLineCol{caret.Line, caret.CharIndex + 1}))
        return false;
    if (result.Kind == TKibitzKind::Error) {
        CCError("Unable to invoke Code Parameters due to errors in source code");
        FCodeParamError = true;
        return false;
    }
    if (std::exchange(FCodeParamError, false))
        RemoveErrorLines();
    if (result.Kind != TKibitzKind::Argument && result.Kind != TKibitzKind::StdArg) {
        KeepPending(CodeInsightKey::Parameters, {caret.Line, caret.CharIndex + 1});
        return false;
    }
    // The overloads that units still being read declare would be missing, and a condition that asks what they declare
    // may take the other branch: the hints show once they have come, if the caret is still there.
    if (AwaitCompiledUnits(CodeInsightKey::Parameters, TLineCol{caret.Line, caret.CharIndex + 1}))
        return false;
    FParamPositions = result.ParamPos;
    FProcedureList.clear();
    FProcQueries.clear();
    TSymList overloads = result.Kind == TKibitzKind::Argument ? BoundBrowser()->KibitzGetOverloads(result) : TSymList{};
    // The compiler lists at most so many; a call with more is not worth reading through.
    constexpr size_t MaxOverloads = 100;
    if (overloads.size() > MaxOverloads)
        overloads.resize(MaxOverloads);
    if (overloads.empty() && result.Proc)
        overloads.push_back(result.Proc);
    // First the overload that the arguments typed so far fit, the one that Find Declaration and Help Insight choose.
    if (!result.ParamPos.empty())
        if (const auto chosen =
                std::ranges::find(overloads, BoundBrowser()->OverloadCalled(overloads, result.ParamPos.front().LineNo,
                                                                            result.ParamPos.front().ColNo, true));
            chosen != overloads.end())
            std::rotate(overloads.begin(), chosen, chosen + 1);
    for (PSymbol proc : overloads) {
        if (!proc || !proc->Routine)
            continue;
        std::vector<std::string> lines = ParamLines(*proc->Routine, proc->Unit);
        // A specialisation's method takes what its type parameters stand for there.
        for (std::string& line : lines)
            line = BoundBrowser()->BindTypeArguments(proc, std::move(line));
        if (lines.empty())
            lines.emplace_back("<no parameters expected>");
        FProcedureList.push_back(std::move(lines));
        // Plug-ins ask about these routines while the hints show, after compiles of their own.
        TQueriedRoutine& queried = FProcQueries.emplace_back();
        queried.Declaration = BoundBrowser()->GetSymbolText(proc, symtext::Declaration);
        for (const TCodeParam& param : ParamsOf(*proc->Routine, proc->Unit))
            queried.Params.push_back({param.Name.str(), BoundBrowser()->BindTypeArguments(proc, TypeTextOf(param)),
                                      !param.Default.empty(), param.Mode});
    }
    selectedIndex = result.FormalInx;
    if (FProcedureList.empty())
        KeepPending(CodeInsightKey::Parameters, {caret.Line, caret.CharIndex + 1});
    return !FProcedureList.empty();
}

void TPascalKibitzManager::ParameterCodeInsightAnchorPos(TOTAEditPos& edPos) {
    // Under the call's last line, just right of its bracket. The places are bytes of their lines; the anchor is an
    // edit column, which a tab or a character of several bytes before the call sets apart from them.
    const auto view = InsightView();
    for (const TLineCol& p : FParamPositions) {
        if (p.LineNo != 0 && edPos.Line < p.LineNo)
            edPos.Line = p.LineNo;
        if (p.ColNo == 0)
            continue;
        const int after = view && p.LineNo != 0 ? view->ConvertPos(TOTACharPos{p.LineNo, p.ColNo}).Col : p.ColNo + 1;
        if (edPos.Col > after)
            edPos.Col = after;
    }
}

int TPascalKibitzManager::ParameterCodeInsightParamIndex(TOTAEditPos edPos) {
    if (FParamPositions.empty())
        return -1;
    const auto view = InsightView();
    const auto buffer = view ? view->GetBuffer() : nullptr;
    if (!buffer)
        return ParamIndexAt(FParamPositions, {edPos.Line, edPos.Col});
    // The text typed since the compile decides: its commas, and whether the call has closed.
    const TOTACharPos at = view->ConvertPos(edPos);
    const TLineCol bracket = FParamPositions.front();
    const TLineCol caret{at.Line, at.CharIndex + 1};
    if (caret.LineNo < bracket.LineNo || (caret.LineNo == bracket.LineNo && caret.ColNo <= bracket.ColNo))
        return -1;
    const int64_t from = view->CharPosToPos({bracket.LineNo, bracket.ColNo});
    const int64_t to = view->CharPosToPos(at);
    if (to < from)
        return -1;
    const auto reader = buffer->CreateReader();
    return ParamIndexInCall(reader->GetText(int(from), int(to - from)));
}

Ref<IOTACodeInsightParamQuery> TPascalKibitzManager::GetParameterQuery(int index) {
    if (index < 0 || size_t(index) >= FProcQueries.size() || FInInterface)
        return nullptr;
    FQueryProcIndex = index;
    return Ref<IOTACodeInsightParamQuery>(this);
}

std::string TPascalKibitzManager::GetProcedureParamsText(int index) {
    if (index < 0 || size_t(index) >= FProcedureList.size())
        return {};
    return Join(FProcedureList[size_t(index)], "\n");
}

const TPascalKibitzManager::TQueriedRoutine* TPascalKibitzManager::QueriedRoutine() const {
    return FPascalCompiler && FQueryProcIndex >= 0 && size_t(FQueryProcIndex) < FProcQueries.size()
               ? &FProcQueries[size_t(FQueryProcIndex)]
               : nullptr;
}

const TPascalKibitzManager::TQueriedParam* TPascalKibitzManager::QueriedParam(int index) const {
    // The declared parameters: the instance or class of a method is never among them, so none is skipped, static
    // methods and plain routines included.
    const TQueriedRoutine* routine = QueriedRoutine();
    return routine && index >= 0 && size_t(index) < routine->Params.size() ? &routine->Params[size_t(index)] : nullptr;
}

int TPascalKibitzManager::GetQueryParamCount() {
    const TQueriedRoutine* routine = QueriedRoutine();
    return routine ? int(routine->Params.size()) : 0;
}

std::string TPascalKibitzManager::GetQueryRetVal() {
    const TQueriedRoutine* routine = QueriedRoutine();
    return routine ? routine->Declaration : std::string();
}

std::string TPascalKibitzManager::GetQueryParamSymText(int index) {
    const TQueriedParam* param = QueriedParam(index);
    return param ? param->Name : std::string();
}

std::string TPascalKibitzManager::GetQueryParamTypeText(int index) {
    const TQueriedParam* param = QueriedParam(index);
    return param ? param->TypeText : std::string();
}

bool TPascalKibitzManager::GetQueryParamHasDefaultVal(int index) {
    const TQueriedParam* param = QueriedParam(index);
    return param && param->HasDefault;
}

std::string TPascalKibitzManager::GetQueryParamInvokeTypeText(int index) {
    const TQueriedParam* param = QueriedParam(index);
    if (!param)
        return {};
    switch (param->Mode) {
        case TParamMode::Var: return "var";
        case TParamMode::Const:
        case TParamMode::ConstRef: return "const";
        case TParamMode::Out: return "out";
        default: return {};
    }
}

// What sync edit fills in

void TPascalKibitzManager::SetParmInfo(const std::vector<std::string>& lines, const TKibitzResult& result) {
    if (lines.empty())
        return;
    FParamPositions = result.ParamPos;
    const auto position = [this](size_t i) {
        return i < FParamPositions.size() ? TOTACharPos{FParamPositions[i].LineNo, FParamPositions[i].ColNo - 1}
                                          : TOTACharPos{};
    };
    TParmsInfo info;
    info.CallStart = info.CallEnd = position(0);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name = lines[i].substr(0, lines[i].find(':'));
        if (name.starts_with('['))
            name.erase(0, 1);
        if (const size_t blank = name.find(' '); blank != std::string::npos)
            name.erase(0, blank + 1);
        info.Parms.push_back({lines[i], name, position(i + 1)});
    }
    info.Parms.push_back({"", "end", info.Parms.back().Pos});
    FParmInfo = std::move(info);
}

void TPascalKibitzManager::ClearParmInfo() {
    if (FParmInfo)
        FParmInfo->Parms.clear();
}

TOTACharPos TPascalKibitzManager::GetParmPos(int index) {
    if (!FParmInfo || index < 0 || size_t(index) >= FParmInfo->Parms.size())
        return {-1, -1};
    return FParmInfo->Parms[size_t(index)].Pos;
}

std::string TPascalKibitzManager::GetParmName(int index) {
    if (!FParmInfo || index < 0 || size_t(index) >= FParmInfo->Parms.size())
        return {};
    return FParmInfo->Parms[size_t(index)].Name;
}

std::string TPascalKibitzManager::GetParmHint(int index) {
    if (!FParmInfo || index < 0 || size_t(index) >= FParmInfo->Parms.size())
        return {};
    return FParmInfo->Parms[size_t(index)].Hint;
}

TOTACharPos TPascalKibitzManager::GetCallStartPos() {
    return FParmInfo ? FParmInfo->CallStart : TOTACharPos{-1, -1};
}

TOTACharPos TPascalKibitzManager::GetCallEndPos() {
    return FParmInfo ? FParmInfo->CallEnd : TOTACharPos{-1, -1};
}

}  // namespace pellam
