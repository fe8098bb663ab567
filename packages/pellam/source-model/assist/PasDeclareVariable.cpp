#include "pellam/source-model/assist/PasDeclareVariable.h"

#include <algorithm>
#include <climits>

#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"
#include "tavrin/projects/code/Source.h"
#include "tavrin/projects/documents/ModuleIntf.h"

namespace pellam {
namespace {

/// The routine's own declarations, up to the word that opens its body.
struct TLocalDeclarations {
    int BodyPos = 0;
    /// The last section before the body declares variables.
    bool EndsWithVariables = false;
    bool Declares = false;
};

TLocalDeclarations ReadLocalDeclarations(std::string_view text, const TMethodSignature& routine,
                                         std::string_view name) {
    // Nested routines have bodies of their own: the routine's comes after the last of them.
    int start = routine.CodeHeaderEnd;
    for (const TNestedProcSymbol& nested : routine.NestedProcedures.Symbols())
        start = std::max(start, nested.ImplEnd);
    TLocalDeclarations result;
    if (start <= 0 || start >= std::ssize(text))
        return result;

    TPascalScanner scanner;
    scanner.StartScannerString(std::string(text.substr(start)));
    const TTokenSet sections{tk::Var, tk::Const, tk::Type, tk::Label, tk::ThreadVar, tk::ResourceString};
    for (TToken token = scanner.TokenToSymbol(); token != tk::EndOfFile; token = scanner.NextSymbol()) {
        if (token == tk::Begin || token == tk::Asm) {
            result.BodyPos = start + scanner.GetTokenPos();
            return result;
        }
        if (sections.Has(token))
            result.EndsWithVariables = token == tk::Var;
        else if (token == tk::Ident && result.EndsWithVariables && SameText(scanner.TokenText(), name))
            result.Declares = true;
    }
    return result;
}

}  // namespace

std::optional<TInsertion> LocalVariableDeclaration(TUnitManager& unit, std::string_view text, int position,
                                                   std::string_view name, std::string_view typeName) {
    if (name.empty() || typeName.empty())
        return std::nullopt;
    const TMethodSignature* routine = unit.FindMethod(position);
    if (!routine || !routine->IsImplemented())
        return std::nullopt;
    const TLocalDeclarations locals = ReadLocalDeclarations(text, *routine, name);
    if (locals.BodyPos == 0 || locals.Declares || position < locals.BodyPos)
        return std::nullopt;

    const size_t lineStart = text.rfind('\n', locals.BodyPos - 1) + 1;
    const std::string_view before = text.substr(lineStart, locals.BodyPos - lineStart);
    const bool ownLine = before.find_first_not_of(" \t") == std::string_view::npos;
    const std::string indent(ownLine ? before : "");
    std::string declaration = locals.EndsWithVariables ? "" : Concat({indent, "var\r\n"});
    declaration += Format("%s  %s: %s;\r\n", indent, name, typeName);
    if (ownLine)
        return TInsertion{static_cast<int>(lineStart), declaration};
    return TInsertion{locals.BodyPos, Concat({"\r\n", declaration})};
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
