#include <QPainter>
#include <QRect>

#include "base/Scope.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "pellam/source-model/updaters/Completers.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/insight/ScopeEditing.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionRow.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/source/ModulesIntf.h"
#include "tavrin/services/AppStrs.h"

namespace pellam {

using namespace symflags;

namespace {

Ref<IOTACodeInsightServices> Services() {
    return Service<IOTACodeInsightServices>();
}

std::string LineOfCaret(IOTAEditView& view, TOTACharPos caret) {
    const auto buffer = view.GetBuffer();
    if (!buffer)
        return {};
    const int64_t start = view.CharPosToPos({caret.Line, 0});
    const int64_t next =
        caret.Line < buffer->GetLinesInBuffer() ? view.CharPosToPos({caret.Line + 1, 0}) : start + 65536;
    std::string text = buffer->CreateReader()->GetText(int(start), int(std::max<int64_t>(next - start, 0)));
    if (const size_t end = text.find_first_of("\r\n"); end != std::string::npos)
        text.resize(end);
    return text;
}

bool InsertMode(IOTAEditView& view) {
    const auto buffer = view.GetBuffer();
    const auto options = buffer ? buffer->GetBufferOptions() : nullptr;
    return !options || options->GetOptionValue(TOTABufferOption::InsertMode);
}

/// The name of a parameter line: "const S: string" gives "S", "[Index: Integer = 0]" gives "Index".
std::string ParamName(std::string line) {
    line = line.substr(0, line.find(':'));
    if (line.starts_with('['))
        line.erase(0, 1);
    if (const size_t blank = line.find(' '); blank != std::string::npos)
        line.erase(0, blank + 1);
    return Trim(line);
}

}  // namespace

bool TPascalKibitzManager::Done(bool accepted) {
    // The user has dealt with the list: units read later must not bring it back.
    DropPending(CodeInsightKey::Complete);
    // The list has closed: once its choice is in, it lets go of its symbols, so that the parameter hints that
    // follow a routine just chosen find the unit's declarations free to move with the text written.
    const TFinally letGo([this] { FSymbolList->Clear(); });
    if (!accepted)
        return false;
    if (!FInInterface)
        return AcceptImplementation();
    if (FSymbolList->Size() > 0)
        AcceptInterface();
    return false;
}

namespace {

/// The unit manager and class completer of the file that code insight runs in, and the class whose declaration
/// holds the caret; nothing when the file is no Pascal unit, fails to parse or the caret is in no class.
struct TClassAtCaret {
    Ref<TPascalClassCompleter> Completer;
    TClassSymbol* Class = nullptr;
    int Offset = 0;
};

std::optional<TClassAtCaret> ClassAtCaret(IOTAEditView& view) {
    const auto buffer = view.GetBuffer();
    tavrin::TDocModule* module = buffer ? tavrin::FindDocModule(buffer->GetFileName()) : nullptr;
    const auto unit = module ? Supports<tavrin::IModule>(module) : nullptr;
    if (!unit)
        return std::nullopt;
    TClassAtCaret found;
    found.Completer = New<TPascalClassCompleter>(ManagerCache().GetUnitManager(unit));
    found.Offset = int(view.CharPosToPos(view.ConvertPos(view.GetCursorPos())));
    try {
        found.Class = found.Completer->ClassSymbolByPosition(found.Offset);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!found.Class)
        return std::nullopt;
    return found;
}

/// The visibility a declaration gets in the class: that of what it overrides, and for a message handler protected.
TAccess AccessOf(uint32_t flags) {
    TAccess access = TAccess::Public;
    if (flags & Private)
        access = (flags & Strict) ? TAccess::StrictPrivate : TAccess::Private;
    else if (flags & Protected)
        access = (flags & Strict) ? TAccess::StrictProtected : TAccess::Protected;
    else if (flags & Published)
        access = TAccess::Published;
    if ((flags & KindMask) == KindConst)
        access = TAccess::Protected;
    else if ((flags & KindMask) == KindProperty)
        access = TAccess::Published;
    return access;
}

}  // namespace

bool TPascalKibitzManager::AddClassSymbols() {
    const auto view = Services() ? Services()->GetEditView() : nullptr;
    TSymbolBrowser* browser = BoundBrowser();
    if (!view || !browser)
        return false;
    const auto at = ClassAtCaret(*view);
    if (!at)
        return false;
    // Asked only under the compiler's lock that the list's request took once the compiler was free: never waits.
    const TCompilerLock lock(std::try_to_lock);
    if (!lock)
        return false;
    const std::string fullName = at->Class->FullName();
    const PSymbol declared = browser->FindSymbol(fullName.substr(fullName.rfind('.') + 1), nullptr);
    if (!declared || !declared->Definition)
        return false;
    FSymbolList->InvalidateNames();
    // What the class declares already is not offered again.
    for (const auto& member : declared->Definition->Members)
        FSymbolList->ExcludeName(member.Name);
    std::vector<TAddSymbolInfo> sources;
    const PSymbol ancestor = browser->GetAncestor(declared);
    // Each base offers first the interfaces' methods, then its own to override: the ancestor, then TObject. A base
    // without QueryInterface leaves IInterface's methods to the class; the interfaces the class names come with those
    // they inherit, each once.
    TTextSet faces{"IInterface", "IUnknown"};
    bool interfaceOffered = false;
    // Only a class descends from TObject and has IInterface's methods to declare; an object type has but its
    // ancestors', a record or a helper nothing.
    using ormic::insight::TTypeKind;
    const TTypeKind kind = declared->Definition->Kind;
    const bool isClass = kind == TTypeKind::Class;
    // A base whose unit is not read yet offers nothing, but the class's own interfaces still come.
    for (const PSymbol base : {ancestor, isClass ? browser->FindSymbol("TObject", nullptr) : nullptr}) {
        if (isClass && base && !interfaceOffered && !browser->FindSymbol("QueryInterface", base))
            if (const PSymbol face = browser->FindSymbol("IInterface", nullptr)) {
                sources.push_back({.Root = face, .IsInterfaceRoot = true});
                interfaceOffered = true;
            }
        for (const auto& implemented : declared->Definition->Interfaces)
            for (PSymbol face = browser->FindSymbol(implemented.Name, nullptr); face && faces.insert(face->Name).second;
                 face = browser->GetAncestor(face))
                sources.push_back({.Root = face, .IsInterfaceRoot = true});
        if (base)
            sources.push_back({.Root = base});
    }
    // Message handlers for the message constants of the units it uses, the last used first; window messages only
    // reach controls. Only a class has message handlers: fpc refuses the directive in an object.
    std::vector<std::string> prefixes = {"CM_", "CN_"};
    for (PSymbol base = ancestor; base; base = browser->GetAncestor(base))
        if (SameText(base->Name, "TControl")) {
            prefixes.push_back("WM_");
            break;
        }
    const TSymList units = browser->GetUsedUnits();
    if (isClass)
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
            sources.push_back({.Root = *unit, .IsMessages = true, .Prefixes = prefixes});
    FSymbolList->AddSymbols(sources);
    return true;
}

void TPascalKibitzManager::AcceptInterface() {
    FHistoryValue.clear();
    FHistoryPath.clear();
    const auto services = Services();
    const auto viewer = services ? Supports<IOTACodeInsightViewer90>(services->GetViewer()) : nullptr;
    const auto view = services ? services->GetEditView() : nullptr;
    if (!viewer || !view)
        return;
    const Ref<IOTACodeInsightManager> self(this);
    const int selected = viewer->GetManagerSelectedIndex(self);
    if (FSymbolList->SymbolIsReservedWord(selected)) {
        const char32_t key = viewer->GetCloseKey();
        services->InsertText(viewer->SelectedItemText() + (key ? EncodeUtf8(key) : std::string()), true);
        return;
    }
    if (const auto position = view->GetPosition(); position && !FSymbolList->Filter().empty())
        position->BackspaceDelete(int(FSymbolList->Filter().size()));
    auto at = ClassAtCaret(*view);
    if (!at)
        return;
    // Each on a line of its own, indented as a member, four more for each class around the class.
    std::string indent = "\r\n    ";
    for (const TClassSymbol* owner = at->Class->Owner; owner; owner = owner->Owner)
        indent += "    ";
    // The rows of the list are this manager's own while it completes a Pascal file alone.
    for (int i = 0; i < FSymbolList->GetCount(); ++i) {
        if (!viewer->GetManagerIsValidSelection(self, i))
            continue;
        std::string decl = FSymbolList->GetItemDecl(i);
        // "(A: Integer;B: string)" is written "(A: Integer; B: string)".
        if (const size_t open = decl.find('('), close = decl.rfind(')'); open != std::string::npos && close > open)
            decl.replace(open, close - open,
                         ReplaceStr(ReplaceStr(decl.substr(open, close - open), ";", "; "), ";  ", "; "));
        at->Completer->AddClassDecl(*at->Class, indent + decl, FSymbolList->SymbolText(i, symtext::Name),
                                    AccessOf(FSymbolList->GetSymbolFlags(i)));
    }
    at->Completer->CommitUpdates(tavrin::TCommitKind::Undoable);
}

bool TPascalKibitzManager::AcceptImplementation() {
    const auto services = Services();
    const auto viewer = services ? services->GetViewer() : nullptr;
    const auto view = services ? services->GetEditView() : nullptr;
    if (!viewer || !view)
        return false;
    const auto viewer90 = Supports<IOTACodeInsightViewer90>(viewer);
    const Ref<IOTACodeInsightManager> self(this);
    const int index = viewer90 ? viewer90->GetManagerSelectedIndex(self) : viewer->GetSelectedIndex();
    std::string text = viewer->SelectedItemText();
    const char32_t closeKey = viewer->GetCloseKey();

    // A name spelled like a reserved word is written escaped, unless the user has typed the "&" already.
    const TOTACharPos caret = view->ConvertPos(view->GetCursorPos());
    const std::string line = LineOfCaret(*view, caret);
    if (!text.empty() && tavrin::IsReservedWord(text) && !FSymbolList->SymbolIsReservedWord(index) &&
        !SameText(text, "string")) {
        const std::string escaped = "&" + FSymbolList->Filter();
        const size_t typedStart = size_t(std::max(0, caret.CharIndex - int(escaped.size())));
        if (line.compare(typedStart, escaped.size(), escaped) != 0)
            text = "&" + text;
    }
    bool replace = viewer->GetIsValidSelection();
    int back = 0;
    if (EnvironmentOptions().CodeInsightHistory.Value())
        FHistoryValue = viewer->SelectedItemText();

    // The heading of a method's implementation: the whole heading goes in, and an empty body to type into.
    const PSymbol chosen = FSymbolList->GetSymbol(index);
    if (FKibitzKind == TKibitzKind::ProcDecl && chosen && chosen->Routine) {
        EnvironmentOptions().MoveToOptionsForFileType(GetKibitzFileName());
        const std::string indent(size_t(std::clamp(EnvironmentOptions().BlockIndent.Value(), 0, 32)), ' ');
        const std::string lead = line.substr(0, line.find_first_not_of(" \t"));
        services->InsertText(text + ImplementationHeading(*chosen->Routine, chosen->Unit) + "\n" + lead + "begin\n" + lead +
                                 indent + "\n" + lead + "end;",
                             !FSymbolList->Filter().empty());
        if (const auto position = view->GetPosition()) {
            position->Move(caret.Line + 2, 1);
            position->MoveEOL();
        }
        return false;
    }

    bool parens = false;
    uint32_t flags = 0;
    if (index != -1 && EnvironmentOptions().CodeCompleteAutoParens.Value()) {
        flags = FSymbolList->GetSymbolFlags(index);
        const uint32_t kind = flags & KindMask;
        if (kind == KindProcedure || kind == KindFunction || (flags & (Constructor | Destructor)))
            parens = FSymbolList->GetSymbolTypeText(index).find('(') != std::string::npos;
    }
    const std::string key = closeKey ? EncodeUtf8(closeKey) : std::string();
    if (parens) {
        const bool atEnd = size_t(caret.CharIndex) >= line.size();
        if (atEnd || line.empty() || line[size_t(caret.CharIndex)] == ')') {
            if (InsertMode(*view) && closeKey == '(') {
                // The user typed the bracket and goes on to type the arguments and the closing one.
                text += "(";
            } else if (InsertMode(*view)) {
                text += "()";
                back = 1;
                if (closeKey) {
                    text += key;
                    ++back;
                } else if ((flags & KindMask) == KindProcedure && atEnd) {
                    text += ";";
                    ++back;
                }
            } else {
                text += "(";
            }
        } else {
            // Before other text only the name goes in.
            parens = false;
            text += key;
        }
    } else {
        text += key;
    }

    const PSymbol symbol = FSymbolList->GetSymbol(index);
    if (!text.empty() && symbol && FPascalCompiler) {
        // A unit that only the extra units brought in joins the uses clause.
        const std::string unit = symbol->Unit ? symbol->Unit->Name : std::string();
        const auto scope = Service<tavrin::IScopeEditing>();
        if (!unit.empty() && FKibitzKind != TKibitzKind::Field && scope) {
            const auto extra = Split(AppIniFile().ReadString(PascalOptionsSection, "ExtraUnits"), ";");
            if (std::ranges::any_of(extra, [&](const std::string& u) { return SameText(Trim(u), unit); }))
                scope->ImportScope(unit);
        }
        if (parens && symbol->Routine)
            TemplateModeInsert(*symbol, text, caret.Line);
    }
    services->InsertText(text, replace);

    if (back > 0) {
        const auto position = view->GetPosition();
        if (FParmInfo && !FParmInfo->Parms.empty()) {
            // The parameters' places were counted from the bracket: now from the line's start.
            const TOTACharPos now = view->ConvertPos(view->GetCursorPos());
            const int open = now.CharIndex - (int(text.size()) - int(text.find('(')));
            for (TParmInfo& p : FParmInfo->Parms)
                p.Pos = {now.Line, p.Pos.CharIndex + open + 1};
            FParmInfo->CallStart = {now.Line, open + 1};
            FParmInfo->CallEnd = {now.Line, now.CharIndex - back + (text.ends_with(';') ? 0 : 1)};
            if (position)
                position->Move(now.Line, view->ConvertPos(FParmInfo->CallStart).Col);
        } else if (position) {
            position->MoveRelative(0, -back);
        }
    }
    return parens;
}

void TPascalKibitzManager::TemplateModeInsert(const ormic::insight::TCodeSymbol& routine, std::string& text,
                                              int line) {
    const size_t open = text.find("()");
    if (open == std::string::npos)
        return;
    const std::string tail = text.substr(open + 1);
    text.resize(open + 1);
    const std::vector<std::string> lines = ParamLines(*routine.Routine, routine.Unit);
    if (!lines.empty() && AppIniFile().ReadBool("Code Insight", "Sync Edit Params", false)) {
        // The names go between the brackets, and sync edit lets the user replace them one by one.
        TParmsInfo info;
        int col = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string name = ParamName(lines[i]);
            if (i > 0) {
                text += ", ";
                col += 2;
            }
            info.Parms.push_back({lines[i], name, {line, col}});
            text += name;
            col += int(name.size());
        }
        info.Parms.push_back({"", "end", {line, col + int(tail.size())}});
        FParmInfo = std::move(info);
    }
    text += tail;
}

void TPascalKibitzManager::DrawLine(int index, QPainter& canvas, QRect& rect, bool drawingHintText, bool doDraw,
                                    bool& defaultDraw) {
    const TSymbolList::TSymbolInfo* info = FSymbolList->GetSymbolInfo(index);
    if (!info)
        return;
    std::string text = " " + std::string(info->Value), typeText;
    if (!(info->Flags & TSymbolList::ReservedWordFlag)) {
        typeText = FSymbolList->GetSymbolTypeText(index);
        if (FSymbolList->GetViewerVisibilityFlags(index) & ViewerVisibility::Greyed)
            typeText += " deprecated;";
    }
    tavrin::DrawText(rect, canvas, doDraw, drawingHintText, *FSymbolList, index, text, typeText, {});
    defaultDraw = false;
}

}  // namespace pellam
