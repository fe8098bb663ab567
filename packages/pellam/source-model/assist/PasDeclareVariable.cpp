#include "pellam/source-model/assist/PasDeclareVariable.h"

#include <algorithm>
#include <climits>
#include <map>

#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/ModuleIntf.h"

namespace pellam {
namespace {

using TNestedRoutines = TSymbolTable<TNestedProcSymbol>;

/// A routine's own declarations, up to the word that opens its body.
struct TLocalDeclarations {
    int BodyPos = 0;
    /// The last section before the body declares variables.
    bool EndsWithVariables = false;
    bool Declares = false;
    /// Where the heading of each nested routine begins.
    std::map<const TNestedProcSymbol*, int> NestedHeadings;
};

/// The nested routine whose heading ends first after the position.
const TNestedProcSymbol* NestedAfter(const TNestedRoutines& nested, int position) {
    const TNestedProcSymbol* next = nullptr;
    for (const TNestedProcSymbol& routine : nested.Symbols())
        if (routine.ImplHeaderEnd > position && (!next || routine.ImplHeaderEnd < next->ImplHeaderEnd))
            next = &routine;
    return next;
}

/// From the end of the heading to the body, passing over the nested routines, whose declarations are their own.
TLocalDeclarations ReadLocalDeclarations(std::string_view text, int start, const TNestedRoutines& nested,
                                         std::string_view name) {
    TLocalDeclarations result;
    const TTokenSet sections{tk::Var, tk::Const, tk::Type, tk::Label, tk::ThreadVar, tk::ResourceString};
    const TTokenSet routines{tk::Procedure, tk::Function, tk::Constructor, tk::Destructor};
    TPascalScanner scanner;
    while (start > 0 && start < std::ssize(text)) {
        scanner.StartScannerString(std::string(text.substr(start)));
        int resume = 0;
        for (TToken token = scanner.TokenToSymbol(); token != tk::EndOfFile && resume == 0;
             token = scanner.NextSymbol()) {
            if (routines.Has(token)) {
                const int heading = start + scanner.GetTokenPos();
                // A procedural type has no name after the word: it is read on like the rest of its section.
                if (token = scanner.NextSymbol(); token == tk::Ident) {
                    const TNestedProcSymbol* routine = NestedAfter(nested, heading);
                    if (!routine || routine->ImplEnd <= heading)
                        return result;
                    result.NestedHeadings.emplace(routine, heading);
                    // What follows a nested routine is a section of its own, even without a word.
                    result.EndsWithVariables = false;
                    resume = routine->ImplEnd;
                    continue;
                }
            }
            if (token == tk::Begin || token == tk::Asm) {
                result.BodyPos = start + scanner.GetTokenPos();
                return result;
            }
            if (sections.Has(token))
                result.EndsWithVariables = token == tk::Var;
            else if (token == tk::Ident && result.EndsWithVariables && SameText(scanner.TokenText(), name))
                result.Declares = true;
        }
        if (resume == 0)
            return result;
        start = resume;
    }
    return result;
}

/// Whether a parameter in the heading has the name.
bool HeadingDeclares(std::string_view text, int start, int end, std::string_view name) {
    if (start <= 0 || end <= start || end > std::ssize(text))
        return false;
    TPascalScanner scanner;
    scanner.StartScannerString(std::string(text.substr(start, end - start)));
    int depth = 0;
    bool typePart = false;
    for (TToken token = scanner.TokenToSymbol(); token != tk::EndOfFile; token = scanner.NextSymbol()) {
        depth += (token == '(') - (token == ')');
        if (token == ':' || token == '=')
            typePart = true;
        else if (token == ';' || token == '(')
            typePart = false;
        else if (token == tk::Ident && depth == 1 && !typePart && SameText(scanner.TokenText(), name))
            return true;
    }
    return false;
}

/// The declaration that goes just before the word that opens a body, in the section of variables that ends there or
/// in a new one.
TInsertion DeclarationBefore(std::string_view text, int bodyPos, bool endsWithVariables, std::string_view name,
                             std::string_view typeName) {
    const size_t lineStart = text.rfind('\n', bodyPos - 1) + 1;
    const std::string_view before = text.substr(lineStart, bodyPos - lineStart);
    const bool ownLine = before.find_first_not_of(" \t") == std::string_view::npos;
    const std::string indent(ownLine ? before : "");
    std::string declaration = endsWithVariables ? "" : Concat({indent, "var\r\n"});
    declaration += Format("%s  %s: %s;\r\n", indent, name, typeName);
    if (ownLine && endsWithVariables) {
        // Right after the section's last line, above the blank lines that set it off from the body.
        size_t at = lineStart;
        while (at > 0) {
            const size_t previous = at >= 2 ? text.rfind('\n', at - 2) + 1 : 0;
            if (text.substr(previous, at - previous).find_first_not_of(" \t\r\n") != std::string_view::npos)
                break;
            at = previous;
        }
        return TInsertion{static_cast<int>(at), declaration};
    }
    if (ownLine)
        return TInsertion{static_cast<int>(lineStart), declaration};
    return TInsertion{bodyPos, Concat({"\r\n", declaration})};
}

/// A program's main block, or a unit's initialization or finalization: its variables are the globals declared before
/// it, in the program or in the implementation section.
std::optional<TInsertion> GlobalVariableDeclaration(const TUnitSymbol& unit, std::string_view text, int position,
                                                    std::string_view name, std::string_view typeName) {
    const int body = unit.StatementPos;
    const bool inStatements = unit.InitializationStartPos != 0 && body > 0 && body < position &&
                              position < unit.UnitEndPos && body < std::ssize(text);
    if (!inStatements || unit.Globals.FindSymbol(name))
        return std::nullopt;
    return DeclarationBefore(text, body, unit.StatementSection == TLastSection::Variable, name, typeName);
}

}  // namespace

std::optional<TInsertion> LocalVariableDeclaration(TUnitManager& unit, std::string_view text, int position,
                                                   std::string_view name, std::string_view typeName) {
    if (name.empty() || typeName.empty())
        return std::nullopt;
    const TMethodSignature* routine = unit.FindMethod(position);
    if (!routine) {
        const auto symbol = unit.UnitSymbol();
        return symbol ? GlobalVariableDeclaration(*symbol, text, position, name, typeName) : std::nullopt;
    }
    if (!routine->IsImplemented())
        return std::nullopt;
    // Nested routines have bodies of their own: the innermost one whose body holds the position gets the variable.
    int headingStart = routine->CodePos, headingEnd = routine->CodeHeaderEnd;
    const TNestedRoutines* nested = &routine->NestedProcedures;
    TLocalDeclarations locals = ReadLocalDeclarations(text, headingEnd, *nested, name);
    for (;;) {
        const auto inner = std::ranges::find_if(locals.NestedHeadings, [&](const auto& entry) {
            return entry.first->ImplHeaderEnd <= position && position < entry.first->ImplEnd;
        });
        if (inner == locals.NestedHeadings.end())
            break;
        headingStart = inner->second;
        headingEnd = inner->first->ImplHeaderEnd;
        nested = &inner->first->NestedProcedures;
        locals = ReadLocalDeclarations(text, headingEnd, *nested, name);
    }
    if (locals.BodyPos == 0 || locals.Declares || position < locals.BodyPos ||
        HeadingDeclares(text, headingStart, headingEnd, name))
        return std::nullopt;
    return DeclarationBefore(text, locals.BodyPos, locals.EndsWithVariables, name, typeName);
}

bool DeclareLocalVariable(const Ref<IModule>& module, int position, std::string_view name, std::string_view typeName) {
    const auto unit = module ? ManagerCache().GetUnitManager(module) : nullptr;
    const auto source = module ? module->GetSource() : nullptr;
    if (!unit || !source)
        return false;
    const std::string text = source->GetReader()->GetText(0, INT_MAX);
    const auto insertion = LocalVariableDeclaration(*unit, text, position, name, typeName);
    if (!insertion)
        return false;
    const auto updater = New<TPascalCodeUpdater>(unit);
    updater->Add(insertion->Position, insertion->Text, TAddType::First);
    updater->CommitUpdates(TCommitKind::Undoable);
    updater->Modified();
    return true;
}

}  // namespace pellam
