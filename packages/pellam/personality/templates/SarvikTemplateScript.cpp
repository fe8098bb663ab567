/*
 * Runs the scripts of Pascal code templates in the top editor view. Execute has
 * ParseTemplateScript turn the script into statements and carries them out in order, finding the
 * places they name without regard to case. A statement whose places are missing is skipped and the
 * rest still run. GenerateCases, DeclareVariable and RemoveTemplate work on the text, and
 * GenerateCases puts its work off while the compiler is busy. RegisterTemplateEngine and
 * UnregisterTemplateEngine share ServicesIndex, which is -1 while no engine is registered.
 */
#include "pellam/personality/templates/SarvikTemplateScript.h"

#include <algorithm>

#include "base/Text.h"
#include "pellam/personality/compiler/CompilerLock.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/syncedit/SyncSymbols.h"
#include "tavrin/insight/ScopeEditing.h"

namespace pellam {
namespace {

// Text is compared with regard to case. An entry without Prefix must be the whole trimmed line,
// semicolon included; with Prefix the rest of the line holds the arguments.
constexpr struct {
    std::string_view Text;
    TScriptStatementKind Kind;
    bool Prefix;
} Statements[] = {
    {"InvokeClassCompletion;", TScriptStatementKind::InvokeClassCompletion, false},
    {"InvokeCodeCompletion;", TScriptStatementKind::InvokeCodeCompletion, false},
    {"RemoveTemplate;", TScriptStatementKind::RemoveTemplate, false},
    {"ValidateForTemplate;", TScriptStatementKind::ValidateForTemplate, false},
    {"PopulateCase", TScriptStatementKind::PopulateCase, true},
    {"DeclareVariable", TScriptStatementKind::DeclareVariable, true},
};

/// The text after the first "," up to the first ")" after it, trimmed; empty without either.
std::string LiteralTypeOf(std::string_view rest) {
    // In "(|x|, TList<A, B>);" the later comma belongs to the type, so the result is "TList<A,
    // B>".
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return "";
    const size_t close = rest.find(')', comma + 1);
    if (close == std::string_view::npos)
        return "";
    return std::string(TrimView(rest.substr(comma + 1, close - comma - 1)));
}

Ref<IOTASyncEditPoint> FindPoint(IOTASyncEditPoints& points, std::string_view name) {
    for (int i = 0; i < points.GetCount(); ++i)
        if (const Ref<IOTASyncEditPoint> point = points.GetPoints(i); SameText(point->GetName(), name))
            return point;
    return nullptr;
}

TOTACharPos End(IOTASyncEditPoint& point, int occurrence) {
    const TOTACharPos start = point.GetOffset(occurrence);
    const std::string text = point.GetText();
    const size_t lastBreak = text.find_last_of('\n');
    if (lastBreak == std::string::npos)
        return {start.Line, start.CharIndex + static_cast<int>(text.size())};
    return {start.Line + static_cast<int>(std::ranges::count(text, '\n')),
            static_cast<int>(text.size() - lastBreak - 1)};
}

/// The text of the caret's line up to the caret.
std::string LineBeforeCaret(IOTAEditView& view) {
    const TOTACharPos caret = view.ConvertPos(view.GetCursorPos());
    const int64_t lineStart = view.CharPosToPos({caret.Line, 0});
    const int64_t at = view.CharPosToPos(caret);
    const Ref<IOTAEditReader> reader = view.GetBuffer()->CreateReader();
    return reader->GetText(static_cast<int>(lineStart), static_cast<int>(at - lineStart));
}

int ServicesIndex = -1;

}  // namespace

std::string ExtractDelimitedName(std::string& line, char delimiter) {
    const size_t open = line.find(delimiter);
    if (open == std::string::npos) {
        line.clear();
        return "";
    }
    line.erase(0, open + 1);
    const size_t close = line.find(delimiter);
    // The opening delimiter is gone already: "a|b" leaves "b" in the line.
    if (close == std::string::npos)
        return "";
    std::string name = line.substr(0, close);
    line.erase(0, close + 1);
    return name;
}

std::vector<TScriptStatement> ParseTemplateScript(std::string_view script, char delimiter) {
    std::vector<TScriptStatement> statements;
    for (const std::string_view raw : SplitLines(script)) {
        const std::string_view line = TrimView(raw);
        const auto known = std::ranges::find_if(Statements, [&](const auto& s) {
            return s.Prefix ? line.starts_with(s.Text) : line == s.Text;
        });
        if (known == std::end(Statements))
            continue;
        TScriptStatement statement{.Kind = known->Kind};
        if (known->Prefix) {
            std::string rest(line.substr(known->Text.size()));
            // ExtractDelimitedName eats into rest, so the literal type is read from a copy. "(|v|,
            // Integer);" gives the names "v" and "" and the type "Integer". For "(|v|, |t|);" the
            // second name is "t" and LiteralType becomes "|t|", which Execute then ignores.
            const std::string whole = rest;
            statement.FirstName = ExtractDelimitedName(rest, delimiter);
            if (known->Kind == TScriptStatementKind::DeclareVariable) {
                statement.SecondName = ExtractDelimitedName(rest, delimiter);
                statement.LiteralType = LiteralTypeOf(whole);
            }
        }
        statements.push_back(std::move(statement));
    }
    return statements;
}

std::string WordBefore(std::string_view line, size_t index) {
    // An index past the end counts as the end. "class helper " with index 13 skips the blank and
    // gives "helper"; a sign such as ")" before the column gives an empty word.
    size_t end = std::min(index, line.size());
    while (end > 0 && IsBlank(line[end - 1]))
        --end;
    size_t start = end;
    while (start > 0 && (IsAsciiLetter(line[start - 1]) || IsDigit(line[start - 1]) || line[start - 1] == '_'))
        --start;
    return std::string(line.substr(start, end - start));
}

// The column counts from 1 and is where the first label lands: "clRed" and "clBlue" at column 5
// give "clRed: ;", a line break, four blanks and "clBlue: ;". A column of 0 gives no blanks
// instead of a negative count.
std::string CaseLabelsText(const std::vector<std::string>& members, int column) {
    std::string text;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0)
            text += "\n" + std::string(std::max(column - 1, 0), ' ');
        text += members[i] + ": ;";
    }
    return text;
}

// Here accepted is written only for ValidateForTemplate, so with other scripts, or without a view
// that offers edit actions, the caller's value stands.
void TSarvikTemplateEngine::Execute(const Ref<IOTACodeTemplate>& codeTemplate, const Ref<IOTACodeTemplatePoint>& point,
                                    const Ref<IOTASyncEditPoints>& points, std::string_view script, bool& accepted) {
    const Ref<IOTAEditorServices> editors = Service<IOTAEditorServices>();
    const Ref<IOTAEditView> view = editors ? editors->GetTopView() : nullptr;
    const Ref<IOTAEditActions> actions = Supports<IOTAEditActions>(view);
    if (!actions)
        return;
    const char delimiter = codeTemplate ? codeTemplate->GetDelimiter() : '|';
    for (const TScriptStatement& statement : ParseTemplateScript(script, delimiter)) {
        switch (statement.Kind) {
            case TScriptStatementKind::InvokeClassCompletion:
                // The completer parses the unit itself and leaves a unit with errors alone.
                actions->Execute(TOTAEditAction::ClassComplete);
                break;
            case TScriptStatementKind::InvokeCodeCompletion:
                actions->CodeCompletion(TOTACodeCompleteStyle::CodeList);
                break;
            case TScriptStatementKind::PopulateCase: {
                if (!points)
                    break;
                // The labels go into the place named like point; the place named in the statement
                // supplies the expression. Without a target the loop ends at once.
                const Ref<IOTASyncEditPoint> target = point ? FindPoint(*points, point->GetName()) : nullptr;
                for (int i = 0; target && i < points->GetCount(); ++i)
                    if (const auto each = points->GetPoints(i); SameText(each->GetName(), statement.FirstName))
                        GenerateCases(Trim(each->GetText()), *each, *target, *view);
                break;
            }
            case TScriptStatementKind::DeclareVariable: {
                const Ref<IOTASyncEditPoint> variable = points ? FindPoint(*points, statement.FirstName) : nullptr;
                if (!variable)
                    break;
                // A second place takes precedence over a literal type, and its current text is the
                // type. A second name that matches no place declares nothing.
                if (statement.SecondName.empty()) {
                    DeclareVariable(*variable, statement.LiteralType, *points, *view);
                } else if (const auto type = FindPoint(*points, statement.SecondName)) {
                    DeclareVariable(*variable, type->GetText(), *points, *view);
                }
                break;
            }
            case TScriptStatementKind::RemoveTemplate:
                if (points)
                    RemoveTemplate(*points, *view);
                break;
            case TScriptStatementKind::ValidateForTemplate: {
                // Only the text before the caret counts, so the template is accepted after "class
                // helper" and refused after "class".
                const std::string line = LineBeforeCaret(*view);
                accepted = SameText(WordBefore(line, line.size()), "HELPER");
                break;
            }
        }
    }
}

void TSarvikTemplateEngine::GenerateCases(std::string_view expression, IOTASyncEditPoint& expressionPoint,
                                          IOTASyncEditPoint& target, IOTAEditView& view) {
    const auto buffer = view.GetBuffer();
    if (!buffer || expressionPoint.GetCount() == 0)
        return;
    // A build holds the compiler: the labels go in once it lets go, if the template still stands as it was.
    if (CompilerBusy()) {
        // The closure outlives this call, so it copies the expression and holds counted references
        // to the places and the view; the engine is held weakly, so waiting doesn't keep it alive.
        // When it runs, the view must still be the top one, the expression's place must still have
        // an occurrence, and its trimmed text must be unchanged. The call it makes tests
        // CompilerBusy again and may wait once more.
        WhenCompilerFree(
            [engine = TWeak<TSarvikTemplateEngine>(this), expression = std::string(expression),
             point = Ref<IOTASyncEditPoint>(&expressionPoint), target = Ref<IOTASyncEditPoint>(&target),
             view = Ref<IOTAEditView>(&view)] {
                const Ref<IOTAEditorServices> editors = Service<IOTAEditorServices>();
                if (engine && editors && editors->GetTopView() == view && point->GetCount() > 0 &&
                    Trim(point->GetText()) == expression)
                    engine->GenerateCases(expression, *point, *target, *view);
            },
            &target);
        return;
    }
    // The enumeration is looked up at the expression's first occurrence. CharIndex counts from 0
    // and the lookup gets one more, so index 4 is passed as 5.
    const TOTACharPos first = expressionPoint.GetOffset(0);
    const std::vector<std::string> members =
        EnumerationValuesAt(buffer->GetFileName(), {first.Line, first.CharIndex + 1}, expression);
    if (members.empty())
        return;
    const Ref<IOTAEditWriter> writer = view.GetBuffer()->CreateUndoableWriter();
    for (int i = 0; i < target.GetCount(); ++i) {
        const TOTACharPos at = target.GetOffset(i);
        writer->CopyTo(static_cast<int>(view.CharPosToPos(at)));
        writer->Insert(CaseLabelsText(members, view.ConvertPos(at).Col));
    }
}

void TSarvikTemplateEngine::DeclareVariable(IOTASyncEditPoint& point, std::string_view typeName,
                                            IOTASyncEditPoints& points, IOTAEditView& view) {
    const std::string name = point.GetText();
    tavrin::TEditView* editView = OTAEditViewToTEditView(view);
    const auto scope = Service<tavrin::IScopeEditing>();
    if (!scope || !IsValidIdent(name) || !editView)
        return;
    // The offset is read before the declaration can shift the text. The tracker below has to live
    // until the declaring call is over.
    const int64_t offset = view.CharPosToPos(point.GetOffset(0));
    // A declaration inserted above the template leaves its places on their texts.
    const tavrin::TPointTracker tracker(editView->EkView, Ref<IOTASyncEditPoints>(&points));
    scope->DeclareVariable(offset, name, std::string(typeName));
}

void TSarvikTemplateEngine::RemoveTemplate(IOTASyncEditPoints& points, IOTAEditView& view) {
    // Both ends are gathered from every occurrence before anything is deleted, and the text
    // between the places goes too: places at index 4 to 7 and 10 to 12 of a line delete 4 to 12.
    // Template text before the first place or after the last one stays.
    std::optional<TOTACharPos> start, end;
    for (int i = 0; i < points.GetCount(); ++i) {
        const Ref<IOTASyncEditPoint> point = points.GetPoints(i);
        for (int o = 0; o < point->GetCount(); ++o) {
            const TOTACharPos from = point->GetOffset(o), to = End(*point, o);
            start = start ? std::min(*start, from) : from;
            end = end ? std::max(*end, to) : to;
        }
    }
    if (!start || *start >= *end)
        return;
    const Ref<IOTAEditWriter> writer = view.GetBuffer()->CreateUndoableWriter();
    writer->CopyTo(static_cast<int>(view.CharPosToPos(*start)));
    writer->DeleteTo(static_cast<int>(view.CharPosToPos(*end)));
}

tavrin::TEditView* TSarvikTemplateEngine::OTAEditViewToTEditView(IOTAEditView& view) {
    return tavrin::TEditView::Of(Ref<IInterface>(&view));
}

void RegisterTemplateEngine() {
    if (const auto services = Service<IOTACodeTemplateServices>())
        ServicesIndex = services->RegisterScriptEngine(New<TSarvikTemplateEngine>());
}

void UnregisterTemplateEngine() {
    if (const auto services = Service<IOTACodeTemplateServices>(); services && ServicesIndex >= 0)
        services->UnregisterScriptEngine(ServicesIndex);
    // A second call then does nothing, and the engine can be registered again.
    ServicesIndex = -1;
}

}  // namespace pellam
