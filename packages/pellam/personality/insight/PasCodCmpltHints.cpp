#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "compiler/Compilation.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/compiler/KibitzCompile.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/semantics/Intrinsics.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/HelpInsight.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/insight/help-insight/HelpInsightPages.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

using namespace ormic::insight;

namespace {

constexpr std::string_view PascalPersonality = "Sarvik.Personality";

Ref<IOTAEditView> InsightView() {
    const auto services = Service<IOTACodeInsightServices>();
    return services ? services->GetEditView() : nullptr;
}

bool IsIdentChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

/// The 1-based byte column just after the identifier that holds a column of the line; 0 when none does.
int IdentifierEnd(std::string_view line, int col) {
    size_t at = size_t(std::max(col, 1) - 1);
    if (at > line.size())
        return 0;
    // The caret right after a name counts as in it.
    if ((at == line.size() || !IsIdentChar(line[at])) && at > 0 && IsIdentChar(line[at - 1]))
        --at;
    if (at >= line.size() || !IsIdentChar(line[at]))
        return 0;
    while (at < line.size() && IsIdentChar(line[at]))
        ++at;
    return int(at) + 1;
}

std::string LineText(IOTAEditView& view, int line) {
    const auto buffer = view.GetBuffer();
    if (!buffer)
        return {};
    const int64_t start = view.CharPosToPos({line, 0});
    const int64_t next = line < buffer->GetLinesInBuffer() ? view.CharPosToPos({line + 1, 0}) : start + 4096;
    std::string text = buffer->CreateReader()->GetText(int(start), int(std::max<int64_t>(next - start, 0)));
    if (const size_t end = text.find_first_of("\r\n"); end != std::string::npos)
        text.resize(end);
    return text;
}

/// How many arguments the call whose name ends before the 1-based byte column `end` of `line` passes, read on into
/// the lines below while its brackets are open: 0 for a name that no bracket follows; none where the brackets do not
/// close within a screenful of lines.
std::optional<int> ArgumentCount(IOTAEditView& view, int line, int end) {
    constexpr int MostLines = 100;
    const auto buffer = view.GetBuffer();
    const int lastLine = buffer ? std::min(buffer->GetLinesInBuffer(), line + MostLines) : line;
    enum class TIn : uint8_t { Code, String, Brace, ParenStar };
    TIn in = TIn::Code;
    int depth = 0, commas = 0;
    bool content = false;
    for (int at = line; at <= lastLine; ++at) {
        const std::string text = LineText(view, at);
        for (size_t i = at == line ? size_t(std::max(end - 1, 0)) : 0; i < text.size(); ++i) {
            const char c = text[i];
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (in == TIn::String) {
                in = c == '\'' ? TIn::Code : in;
                continue;
            }
            if (in == TIn::Brace || in == TIn::ParenStar) {
                if (in == TIn::Brace ? c == '}' : c == '*' && next == ')') {
                    i += in == TIn::ParenStar;
                    in = TIn::Code;
                }
                continue;
            }
            if (c == '/' && next == '/')
                break;
            if (c == '{' || (c == '(' && next == '*')) {
                in = c == '{' ? TIn::Brace : TIn::ParenStar;
                i += c == '(';
                continue;
            }
            if (c == ' ' || c == '\t')
                continue;
            if (depth == 0) {
                // The name stands alone: a call without brackets, or the routine itself.
                if (c != '(')
                    return 0;
                depth = 1;
                continue;
            }
            if (c == '(' || c == '[')
                ++depth;
            else if (c == ')' || c == ']') {
                if (--depth == 0)
                    return content ? commas + 1 : 0;
            } else if (c == ',' && depth == 1)
                ++commas;
            if (c == '\'')
                in = TIn::String;
            content = true;
        }
    }
    return depth == 0 ? std::optional(0) : std::nullopt;
}

/// Of the routines that overload the one found for a name, the one that the name means at its place: the one whose
/// declaration or body heading stands on that line, else the one whose parameters the call's arguments fit, else the
/// first that takes as many arguments as the call passes; the one found when none does. The browser's last compile
/// stopped at the name's end, `end` on `line`.
PSymbol ChosenOverload(TSymbolBrowser& browser, PSymbol found, IOTAEditView& view, const std::string& fileName,
                       int line, int end) {
    if (!found || found->Kind != TSymbolKind::Routine || !found->Routine)
        return found;
    const TSymList overloads = browser.GetOverloads(nullptr, found);
    if (overloads.size() < 2)
        return found;
    const auto standsHere = [&](TSourceSpot spot, PSymbol symbol) {
        if (spot.File.empty() && symbol->Unit)
            spot.File = symbol->Unit->FileName;
        return spot.Line == line && !spot.File.empty() && SameFileName(spot.File, fileName);
    };
    for (const PSymbol overload : overloads)
        if (overload->Routine &&
            (standsHere(overload->Declared, overload) || standsHere(overload->Routine->Implementation, overload)))
            return overload;
    if (const PSymbol called = browser.OverloadCalled(overloads, line, end))
        return called;
    const std::optional<int> passed = ArgumentCount(view, line, end);
    if (!passed)
        return found;
    for (const PSymbol overload : overloads) {
        if (!overload->Routine)
            continue;
        const std::vector<TCodeParam> params = ParamsOf(*overload->Routine, overload->Unit);
        const auto required =
            std::ranges::count_if(params, [](const TCodeParam& p) { return p.Default.str().empty(); });
        if (*passed >= required && *passed <= std::ssize(params))
            return overload;
    }
    return found;
}

/// Whether the symbol belongs to a unit that exists only compiled, as the compiler's own do: their sources are
/// shown, not edited.
/// Where `name` stands in `line` as a whole identifier, compared without case: the last place at or before the
/// 1-based `column` that a compiled unit records (it may be the keyword after the name, as in "Exception = class"),
/// else the first; npos when the line does not hold the name.
size_t NameOffset(std::string_view line, std::string_view name, int column) {
    size_t chosen = std::string_view::npos;
    for (size_t at = 0; !name.empty() && at + name.size() <= line.size(); ++at) {
        const bool whole = (at == 0 || !IsIdentChar(line[at - 1])) &&
                           (at + name.size() == line.size() || !IsIdentChar(line[at + name.size()]));
        if (!whole || !SameText(line.substr(at, name.size()), name))
            continue;
        if (chosen != std::string_view::npos && int(at) >= column)
            break;
        chosen = at;
    }
    return chosen;
}

/// Once the IDE shows the declaration's line, the caret moves from the line's start to the declared name, unless
/// the user is elsewhere by then.
void PlaceCaretOnName(const std::string& fileName, int line, int column, const std::string& name) {
    const auto editors = Service<IOTAEditorServices>();
    const Ref<IOTAEditView> view = editors ? editors->GetTopView() : nullptr;
    const auto buffer = view ? view->GetBuffer() : nullptr;
    if (!buffer || !SameFileName(buffer->GetFileName(), fileName) ||
        view->ConvertPos(view->GetCursorPos()).Line != line)
        return;
    if (const size_t at = NameOffset(LineText(*view, line), name, column); at != std::string_view::npos) {
        view->SetCursorPos(view->ConvertPos(TOTACharPos{line, int(at)}));
        tavrin::SetHistoryColumn(fileName, line, int(at) + 1);
    }
}

bool FromCompiledUnit(TSymbolBrowser& browser, PSymbol symbol) {
    const auto compiled = browser.CompiledUnits();
    if (!symbol || !symbol->Unit || !compiled)
        return false;
    try {
        // The installed class libraries' units are compiled ones too: they lie in folders of their own, which every
        // compile is given.
        static const TStrings installed = ormic::InstalledUnitFolders();
        return compiled->Find(symbol->Unit->Name, installed).get() == symbol->Unit;
    } catch (const std::exception&) {
        return false;
    }
}

/// A file name as a link carries it: every byte but letters, digits and "/-._~" as "%XX".
std::string EncodeLinkName(std::string_view name) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80)
            encoded += c;
        else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            encoded += c;
        else
            encoded += {'%', Hex[byte >> 4], Hex[byte & 15]};
    }
    return encoded;
}

}  // namespace

std::string WrapDocumentation(std::string text) {
    constexpr size_t Width = 80;
    for (size_t at = Width; at < text.size(); at += Width) {
        // Back to the nearest blank within a line's width, and break before it.
        const size_t lowest = at > Width ? at - Width : 0;
        for (size_t i = at; i > lowest; --i)
            if (text[i] == ' ' || text[i] == '\t') {
                text.insert(i, "\r\n");
                at = i + 2;
                break;
            }
    }
    return text;
}

PSymbol TPascalKibitzManager::GetDefinitionInfo(int line, int col, TSourceSpot& declared) {
    declared = {};
    const auto view = InsightView();
    if (!view)
        return nullptr;
    tavrin::KibbitzUpdateModules();
    // The place is the caret's or an edit column, the mouse's say; the name is looked for among the line's bytes.
    const TOTACharPos at = view->ConvertPos(line <= 0 || col <= 0 ? view->GetCursorPos() : TOTAEditPos{col, line});
    line = at.Line;
    const int end = IdentifierEnd(LineText(*view, line), at.CharIndex + 1);
    if (end == 0 || !GetPascalCompiler())
        return nullptr;
    const TCompilerLock lock;
    const TKibitzResult result = GetKibitzInfo(end, line);
    if (result.PartialIden.empty())
        return nullptr;
    // What the name means there: after a dot a member, else what the scopes see.
    // An overloaded routine is the one that the call's arguments or the heading there choose.
    // A name that is being declared there, as a method in its class, is none of the names that the place offers, and
    // comes before a routine of the same name that they do offer, as one of System's.
    PSymbol named = BoundBrowser()->FindMemberDeclaredAtStop(result.PartialIden);
    if (!named)
        named = BoundBrowser()->FindSymbol(result.PartialIden, nullptr);
    if (!named)
        named = BoundBrowser()->FindSymbolAtStop();
    const PSymbol found = ChosenOverload(*BoundBrowser(), named, *view, GetKibitzFileName(), line, end);
    if (found)
        declared = BoundBrowser()->FindDeclaration(found);
    return found;
}

std::string TPascalKibitzManager::GetHintText(int hintLine, int hintCol) {
    if (!GetPascalCompiler())
        return {};
    // A build holds the compiler: the hint shows once it lets go, if the mouse still rests on the name. A request
    // that the user typed comes first.
    if (CompilerBusy()) {
        if (OnlyHintsPending())
            KeepPending(CodeInsightKey::Hint, {hintLine, hintCol});
        WhenCompilerFree([] {
            if (TPascalKibitzManager* manager = PascalKibitzManager())
                manager->UnitsArrived();
        });
        return {};
    }
    const TCompilerLock lock;
    TSourceSpot declared;
    const PSymbol symbol = GetDefinitionInfo(hintLine, hintCol, declared);
    // A name of a unit still being read is found once it has been. One found meanwhile may be declared otherwise
    // then, in the branch that a condition takes once it knows what the unit declares: its hint waits too, unless a
    // request that the user typed waits already.
    if (!symbol || BoundBrowser()->AwaitsCompiledUnits()) {
        if (OnlyHintsPending())
            AwaitCompiledUnits(CodeInsightKey::Hint, TLineCol{hintLine, hintCol});
        return {};
    }
    TSymbolBrowser& browser = *BoundBrowser();
    std::string hint = browser.GetSymbolText(symbol, symtext::Declaration);
    if (!declared.File.empty())
        hint += " - " + ExtractFileName(declared.File);
    if (declared.Line > 0)
        hint += " (" + std::to_string(declared.Line) + ")";
    if (std::string doc = browser.GetSymbolDocumentation(symbol); !doc.empty())
        hint += "\r\nNotes: " + WrapDocumentation(std::move(doc));
    return hint;
}

bool TPascalKibitzManager::GotoDefinition(std::string& fileName, int& lineNum, int index) {
    fileName.clear();
    lineNum = 0;
    if (!GetPascalCompiler())
        return false;
    // Asked at the caret, the declaration opens once the compiler is free, rather than the window waiting for it.
    if (index == -1 && AwaitCompiler(CodeInsightKey::Browse))
        return true;
    const TCompilerLock lock;
    TSourceSpot declared;
    PSymbol symbol = nullptr;
    if (index == -1) {
        symbol = GetDefinitionInfo(0, 0, declared);
        // A name of a compiled unit that is still being read is found once it has been, unless the user moved on; one
        // found meanwhile may lie in the other branch of a condition that asks what such a unit declares.
        if (AwaitCompiledUnits(CodeInsightKey::Browse))
            return true;
    } else if ((symbol = FSymbolList->GetSymbol(index))) {
        declared = BoundBrowser()->FindDeclaration(symbol);
    }
    // A routine of a source goes to its body, where the work is; its heading is a step away from there.
    if (symbol && symbol->Routine && symbol->Routine->Implementation.Known()) {
        declared = symbol->Routine->Implementation;
        if (declared.File.empty() && symbol->Unit)
            declared.File = symbol->Unit->FileName;
    }
    // A routine that the compiler knows by itself is declared in no file: saying so tells more than a file name
    // that is not there.
    if (symbol && symbol->Unit == &pellam::semantics::IntrinsicRoutines())
        throw ENonAIRException(
            Format("%s is built into the compiler: no source file declares it", symbol->Name.view()));
    // Nothing found names no file and no line, and opens nothing; a failure would be a message about a file that
    // nobody looked for.
    if (!symbol || !declared.Known() || declared.File.empty())
        return true;
    // A routine written in a source leads to its body, unless that is where the user already stands; the
    // declaration is then the place to go.
    if (symbol->Routine && symbol->Routine->Implementation.Known()) {
        TSourceSpot body = symbol->Routine->Implementation;
        if (body.File.empty())
            body.File = declared.File;
        const auto view = InsightView();
        const bool standingThere = index == -1 && view && SameFileName(GetKibitzFileName(), body.File) &&
                                   view->ConvertPos(view->GetCursorPos()).Line == body.Line;
        // The place above was the body already: standing on it, the heading is its declaration.
        declared = standingThere ? BoundBrowser()->FindDeclaration(symbol) : body;
    }
    const std::string& name = declared.File;
    fileName = FileExists(name) || tavrin::FindEditBuffer(name) ? name : tavrin::FindFileName(name);
    if (fileName.empty())
        fileName = tavrin::AddFileNamePath(ExtractFileName(name),
                                           FCurrentProject ? FCurrentProject->GetPersonality() : PascalPersonality);
    if (fileName.empty()) {
        fileName = name;
        return false;
    }
    lineNum = declared.Line;
    Post(this, [fileName, declared, name = symbol->Name] {
        PlaceCaretOnName(fileName, declared.Line, declared.Column, name);
    });
    if (FromCompiledUnit(*BoundBrowser(), symbol) && !tavrin::FindEditBuffer(fileName))
        // Shown once the IDE has opened it.
        Post(this, [fileName] {
            if (tavrin::TEditBuffer* shown = tavrin::FindEditBuffer(fileName))
                shown->SetReadOnly(true);
        });
    return true;
}

std::string TPascalKibitzManager::GetHelpInsightHtml() try {
    const auto services = Service<IOTACodeInsightServices>();
    const auto viewer = services ? Supports<IOTACodeInsightViewer90>(services->GetViewer()) : nullptr;
    const Ref<IOTACodeInsightManager> self(this);
    if (!viewer || !viewer->GetManagerIsValidSelection(self) || !FPascalCompiler)
        return {};
    const PSymbol symbol = FSymbolList->GetSymbol(viewer->GetManagerSelectedIndex(self));
    if (!symbol)
        return {};
    // A build holds the compiler: the page shows once it lets go, beside the row that is chosen by then.
    if (IsMainThread() && CompilerBusy()) {
        static const bool waiter = false;
        WhenCompilerFree(
            [] {
                if (tavrin::TCodeCompletionManager* insight = tavrin::CodeCompletionManager();
                    insight && insight->Viewer())
                    insight->Viewer()->ShowHelpInsight();
            },
            &waiter);
        return {};
    }
    const TCompilerLock lock;
    return HelpInsightPage(*BoundBrowser(), {symbol});
} catch (const std::exception&) {
    return {};
}

std::string HelpInsightPage(TSymbolBrowser& browser, const TSymList& symbols) {
    using tavrin::EscapeHtml;
    std::string page = "<html><body>";
    for (const PSymbol symbol : symbols) {
        page += "<p><b>" + EscapeHtml(browser.GetSymbolText(symbol, symtext::Declaration)) + "</b></p>";
        if (const std::string doc = browser.GetSymbolDocumentation(symbol); !doc.empty())
            page += "<p>" + ReplaceStr(EscapeHtml(doc), "\n", "<br>") + "</p>";
        // Overloads share their unit: it is told once, beside the first.
        if (symbol == symbols.front() && symbol->Unit && symbol->Kind != TSymbolKind::Unit)
            page += "<p>Unit: " + EscapeHtml(symbol->Unit->Name) + "</p>";
        if (const TSourceSpot spot = browser.FindDeclaration(symbol); spot.Known() && !spot.File.empty())
            page += "<p><a href=\"helpinsight:/filelink:" + EncodeLinkName(spot.File) + "?" +
                    std::to_string(spot.Line) + "," + std::to_string(std::max(spot.Column, 1)) + "\">" +
                    EscapeHtml(ExtractFileName(spot.File)) + " (" + std::to_string(spot.Line) + ")</a></p>";
    }
    return page + "</body></html>";
}

namespace {

/// On the main thread, while a build or a worker holds the compiler: the page is asked for again once it lets go,
/// and nothing is answered now, so that the window never waits for the compiler.
bool AnswerOnceCompilerFree() {
    if (!IsMainThread() || !CompilerBusy())
        return false;
    static const bool waiter = false;
    tavrin::HelpInsightAnswerLater();
    WhenCompilerFree(tavrin::HelpInsightAnswerReady, &waiter);
    return true;
}

/// Describes the symbols of one Pascal file for Help Insight, from a code-insight compile at the place.
class TPascalHelpInsight final : public IOTAHelpInsight {
public:
    explicit TPascalHelpInsight(std::function<std::string()> fileName) : FFileName(std::move(fileName)) {}

    std::string QueryHelpInsight(int& line, int& col, int& width) override {
        // A hover asks from the parser thread; the compile reads the editors' text on the main thread.
        if (!IsMainThread()) {
            std::string page;
            Synchronize([&] { page = Query(line, col, width); });
            return page;
        }
        return Query(line, col, width);
    }

    std::string QueryTypeHelpInsight(std::string_view typeName) override {
        std::string page;
        const auto find = [&] {
            Ref<tavrin::ICustomProject> project;
            Ref<IPascalCompiler> compiler;
            GetPascalCompiler(FFileName(), project, compiler);
            if (!compiler || AnswerOnceCompilerFree())
                return;
            const TCompilerLock lock;
            if (const PSymbol symbol = compiler->Browser().FindSymbol(typeName, nullptr))
                page = HelpInsightPage(compiler->Browser(), {symbol});
        };
        IsMainThread() ? find() : Synchronize(find);
        return page;
    }

    bool HelpInsightAvailable() override { return true; }

private:
    std::string Query(int& line, int& col, int& width) {
        const std::string fileName = FFileName();
        tavrin::TEditBuffer* buffer = fileName.empty() ? nullptr : tavrin::FindEditBuffer(fileName);
        if (!buffer)
            return {};
        if (line <= 0 || col <= 0) {
            // The caret of the page in front.
            const auto editors = Service<IOTAEditorServices>();
            const auto view = editors ? editors->GetTopView() : nullptr;
            if (!view)
                return {};
            const TOTACharPos caret = view->ConvertPos(view->GetCursorPos());
            line = caret.Line;
            col = caret.CharIndex + 1;
        }
        // Only the hovered line is read: a line past the end reads as empty and holds no name.
        const std::string text = tavrin::GetLineText(buffer->GetEkView(), line);
        const int end = IdentifierEnd(text, col);
        if (end == 0)
            return {};
        int start = end - 1;
        while (start > 1 && IsIdentChar(text[size_t(start - 2)]))
            --start;
        Ref<tavrin::ICustomProject> project;
        Ref<IPascalCompiler> compiler;
        GetPascalCompiler(fileName, project, compiler);
        if (!compiler || AnswerOnceCompilerFree())
            return {};
        const TCompilerLock lock;
        const TKibitzResult result = DoKibitzCompile(fileName, end, line, project, *compiler);
        const PSymbol symbol =
            result.PartialIden.empty() ? nullptr : compiler->Browser().FindSymbol(result.PartialIden, nullptr);
        // While units that the answer depends on are being read, the file itself among them, nothing is known yet: it
        // is asked for again once they are.
        if (compiler->Browser().AwaitsCompiledUnits()) {
            AnswerOnceUnitsRead(compiler->Browser());
            return {};
        }
        if (!symbol)
            return {};
        col = start;
        width = end - start;
        // A name of overloaded routines stands for each of them, first the one that the call or heading there means.
        // They are those of the routine that the name finds: a method chosen from an ancestor has no overloads of
        // the descendant's.
        TSymList overloads = compiler->Browser().GetOverloads(nullptr, symbol);
        const auto editors = Service<IOTAEditorServices>();
        if (const auto view = editors ? editors->GetTopView() : nullptr;
            view && view->GetBuffer() && SameFileName(view->GetBuffer()->GetFileName(), fileName))
            if (const auto chosen = std::ranges::find(
                    overloads, ChosenOverload(compiler->Browser(), symbol, *view, fileName, line, end));
                chosen != overloads.end())
                std::rotate(overloads.begin(), chosen, chosen + 1);
        return HelpInsightPage(compiler->Browser(), overloads);
    }

    /// Help Insight asks again once a unit that the browser waits for has been read, or the names that a condition
    /// asks about have come.
    void AnswerOnceUnitsRead(TSymbolBrowser& browser) {
        tavrin::HelpInsightAnswerLater();
        FAnswerWaits = true;
        const auto arrived = [this] {
            if (std::exchange(FAnswerWaits, false))
                tavrin::HelpInsightAnswerReady();
        };
        if (const auto source = browser.CompiledUnits(); source && source->Notices()) {
            ormic::insight::ICompiledUnitSource::TNotices& notices = *source->Notices();
            notices.UnitRead.Remove(this);
            notices.UnitRead.Add(this, [arrived](const std::string&) { arrived(); });
            notices.UnitNamesListed.Remove(this);
            notices.UnitNamesListed.Add(this, arrived);
        }
        browser.SourceRead.Remove(this);
        browser.SourceRead.Add(this, arrived);
        if (const auto finder = Service<IUnitNamesFinder>()) {
            finder->Arrived.Remove(this);
            finder->Arrived.Add(this, arrived);
        }
    }

    /// The module's file, which a Save As changes; empty once the module has gone.
    const std::function<std::string()> FFileName;
    bool FAnswerWaits = false;
};

}  // namespace

Ref<IOTAHelpInsight> CreatePascalHelpInsight(std::function<std::string()> fileName) {
    return New<TPascalHelpInsight>(std::move(fileName));
}

}  // namespace pellam
