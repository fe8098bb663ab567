#include "pellam/source-model/parsing/Routines.h"

#include <algorithm>
#include <span>

#include "base/Format.h"
#include "pellam/source-model/parsing/MethodText.h"
#include "pellam/source-model/parsing/Statements.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

/// What may follow an implementation. Anything else hints that "begin" and "end" were not paired as the writer meant.
constexpr TTokenSet DeclarationStarts{
    tk::Procedure,      tk::Function,     tk::Constructor,    tk::Destructor, tk::Class,   tk::Var,
    tk::Const,          tk::Type,         tk::ResourceString, tk::ThreadVar,  tk::Exports, tk::Label,
    tk::Initialization, tk::Finalization, tk::Begin,          tk::End,        '['};

/// Skips parameters and result, and reads the directives.
TMethodHeading SkipHeading(TPascalScanner& scanner) {
    scanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
    TMethodHeading heading{.EndPos = scanner.GetSymbolPos()};
    heading.Method.Directives = ParseDirectiveRun(scanner);
    return heading;
}

/// Reads a nested routine's heading from its name, as `ParseMethodHeading` does, and reports one that cannot be read;
/// after that the scanner stands where `SkipHeading` would leave it.
TMethodHeading ReadNestedHeading(TPascalScanner& scanner, TMethodKind kind, const TLocalDeclarations& declarations) {
    const int namePos = scanner.GetTokenPos();
    try {
        if (!IsNameToken(scanner.Token()))
            scanner.Expected(tk::Ident);
        scanner.NextSymbol();
        if (auto heading = ParseMethodHeading(scanner, kind))
            return std::move(*heading);
        // The parameters were passed over, with the ";" after them.
        declarations.OnError(EParseError("Invalid procedure header", namePos));
        TMethodHeading heading{.EndPos = scanner.GetSymbolPos()};
        heading.Method.Directives = ParseDirectiveRun(scanner);
        return heading;
    } catch (const EParseError& error) {
        declarations.OnError(error);
        return SkipHeading(scanner);
    }
}

void ParseNestedRoutine(TPascalScanner& scanner, TSymbolTable<TNestedProcSymbol>& routines,
                        const TLocalDeclarations* declarations);

/// Answers whether a body follows them, and stays on its first word.
bool ParseLocalDeclarations(TPascalScanner& scanner, TSymbolTable<TNestedProcSymbol>& routines,
                            const TLocalDeclarations* declarations) {
    while (true) {
        switch (scanner.Token()) {
            case tk::Type:
            case tk::Var:
            case tk::Const:
            case tk::ResourceString:
                if (declarations) {
                    declarations->ReadSection();
                    break;
                }
                scanner.NextSymbol();
                while (IsNameToken(scanner.Token()) || scanner.Token() == '[') {
                    // A declaration still being typed ends where the body begins.
                    if (!scanner.SkipTo(';', TSkip::Decl, {TSkipOption::Past, TSkipOption::RecordBodies})) {
                        const bool body = scanner.Token() == tk::Begin || scanner.Token() == tk::Asm;
                        if (body && scanner.OnStatementError)
                            scanner.OnStatementError(EParseError(
                                Format("Expected ';' but %s found", scanner.TokenName(scanner.Token())),
                                scanner.GetTokenPos()));
                        return body;
                    }
                    PassStrayCharacters(scanner);
                }
                break;
            case tk::Label:
                if (!scanner.SkipTo(';', TSkip::Decl, TSkipOption::Past))
                    return false;
                break;
            case tk::Procedure:
            case tk::Function: ParseNestedRoutine(scanner, routines, declarations); break;
            default:
                if (PassStrayCharacters(scanner))
                    break;
                return scanner.Token() == tk::Begin || scanner.Token() == tk::Asm;
        }
    }
}

/// Directives that a heading may have besides those it records, for they tell the linker and the code generator what
/// nothing here needs. `public` is one only where a routine has a body, outside any class.
constexpr std::string_view OtherDirectives[] = {
    "public",           "alias",         "nostackframe", "interrupt", "iocheck",   "local",
    "noreturn",         "cppdecl",       "mwpascal",     "hardfloat", "softfloat", "ms_abi_default",
    "sysv_abi_default", "vectorcall",    "compilerproc", "rtlproc",   "cblock",    "oldfpccall",
    "winapi",           "unimplemented", "enumerator"};
/// Those that leave the routine without a body, as "external" does.
constexpr std::string_view BodilessDirectives[] = {"weakexternal", "syscall"};

bool AtWordOf(const TPascalScanner& scanner, std::span<const std::string_view> words) {
    // Whatever the token's code: "public" has one of its own.
    return std::ranges::any_of(words, [&](std::string_view word) { return scanner.TokenIdentIs(word); });
}

/// After the directives of a heading that has a body: those that they stopped at, `[public, alias: 'Name'];` among
/// them, with what follows each. Answers false when they make the routine external, so that it has no body.
bool PassOtherDirectives(TPascalScanner& scanner, TMethodSignature& signature) {
    const int start = scanner.GetTokenPos();
    bool external = false;
    while (true) {
        if (scanner.Token() == '[') {
            for (int depth = 0; scanner.Token() != tk::EndOfFile;) {
                depth += scanner.Token() == '[' ? 1 : scanner.Token() == ']' ? -1 : 0;
                external = external || scanner.TokenIdentIs("external");
                scanner.NextSymbol();
                if (depth == 0)
                    break;
            }
            scanner.Accept(';');
        } else if (AtWordOf(scanner, BodilessDirectives)) {
            external = true;
            scanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
        } else if (AtWordOf(scanner, OtherDirectives)) {
            scanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
        } else {
            break;
        }
        external = ParseDirectiveRun(scanner).Has(TProcedureDirective::External) || external;
    }
    if (scanner.GetTokenPos() != start)
        signature.CodeHeaderEnd = scanner.GetTokenPos();
    return !external;
}

/// From inside a body to the ";" after its "end", where it stays; `endPos` takes where that "end" stands.
bool SkipStatements(TPascalScanner& scanner, bool isAssembler, int* endPos = nullptr) {
    if (isAssembler ? !scanner.SkipTo(tk::End, TSkip::Body) : !PassStatements(scanner, tk::End))
        return false;
    if (endPos)
        *endPos = scanner.GetTokenPos();
    return scanner.NextSymbol() == ';';
}

void ParseNestedRoutine(TPascalScanner& scanner, TSymbolTable<TNestedProcSymbol>& routines,
                        const TLocalDeclarations* declarations) {
    auto level = scanner.Nest();
    const TMethodKind kind = scanner.Token() == tk::Function ? TMethodKind::Function : TMethodKind::Procedure;
    scanner.NextSymbol();
    TNestedProcSymbol& routine = routines.Add(scanner.TokenText());
    const TMethodHeading heading =
        declarations ? ReadNestedHeading(scanner, kind, *declarations) : SkipHeading(scanner);
    routine.ImplHeaderEnd = heading.EndPos;
    if (heading.Method.Directives.HasAny({TProcedureDirective::Forward, TProcedureDirective::External}) ||
        !ParseLocalDeclarations(scanner, routine.NestedProcedures, declarations))
        return;

    routine.BeginPos = scanner.GetNextLinePos();
    const bool isAssembler = scanner.Token() == tk::Asm;
    scanner.NextSymbol();
    if (SkipStatements(scanner, isAssembler))
        routine.ImplEnd = scanner.Expect(';');
}

}  // namespace

TMethodKind ReadMethodKind(TPascalScanner& scanner) {
    const bool isClassMethod = scanner.Accept(tk::Class);
    const TMethodKind kind = ParseMethodKind(scanner, isClassMethod);
    if (kind == TMethodKind::ClassOperator)
        scanner.NextToken();  // An operator may be named "in".
    else
        scanner.NextSymbol();
    return kind;
}

/// An operator is named by a word ("in", "explicit") or by symbols (":=", "**", "<>").
std::string ReadOperatorName(TPascalScanner& scanner) {
    if (scanner.Token() == tk::Ident || IsNameToken(scanner.Token()))
        return scanner.ExpectIdent();
    constexpr TTokenSet OperatorSymbols{':', '=', '+', '-', '*', '/', '<', '>'};
    std::string name;
    while (OperatorSymbols.Has(scanner.Token()) && name.size() < 2) {
        name += scanner.TokenText();
        scanner.NextSymbol();
    }
    if (name.empty())
        scanner.Expected(tk::Ident);
    return name;
}

TRoutineName ReadRoutineName(TPascalScanner& scanner, TMethodKind kind) {
    TRoutineName name{.Kind = kind, .NamePos = scanner.GetTokenPos()};
    if (kind == TMethodKind::ClassOperator) {
        name.Name = ReadOperatorName(scanner);
        return name;
    }
    name.Name = scanner.ExpectIdent();
    if (scanner.Token() == '<') {
        name.TypeParamsPos = scanner.GetTokenPos();
        name.TypeParams = ReadGenericArgs(scanner);
        name.Name += name.TypeParams;
    }
    return name;
}

TMethodSignature& AddSignature(TSymbolTable<TMethodSymbol>& methods, const TRoutineName& name, TMethodHeading heading,
                               TAccess access) {
    auto signature = std::make_unique<TPascalMethodSignature>();
    signature->TypeData = std::move(heading.Method);
    signature->ImplHeaderEnd = heading.EndPos;
    signature->Access = access;
    signature->TypeParams = name.TypeParams;
    signature->TypeParamsPos = name.TypeParamsPos;
    signature->WrittenParams = std::move(heading.Written);
    signature->ResultStart = heading.ResultStart;
    signature->ResultEnd = heading.ResultEnd;

    TMethodSymbol* method = methods.FindSymbol(name.Name);
    if (!method)
        method = &methods.Add(name.Name, SameFlags, SameMethodType);
    return method->AddSignature(std::move(signature));
}

TMethodSignature* ParseMethodDecl(TPascalScanner& scanner, TSymbolTable<TMethodSymbol>& methods, int headerPos,
                                  const TRoutineName& name, TAccess access) {
    auto heading = ParseMethodHeading(scanner, name.Kind);
    const TMethodSymbol* method = methods.FindSymbol(name.Name);
    if (!heading || (method && method->IsCompatibleWith(heading->Method)))
        return nullptr;

    TMethodSignature& signature = AddSignature(methods, name, std::move(*heading), access);
    signature.HeaderPos = headerPos;
    signature.HeaderNamePos = name.NamePos;
    signature.HeaderEnd = signature.HeaderLineEnd = scanner.GetSymbolPos();
    return &signature;
}

std::optional<TRepeatedHeading> ParseRepeatedHeading(TPascalScanner& scanner, const TMethodSymbol& method,
                                                     TMethodKind kind, const std::function<void()>& brokenParameters) {
    TRepeatedHeading repeated;
    // Operators are overloaded without saying so.
    if (kind != TMethodKind::ClassOperator && !method.IsOverloaded() &&
        !method.Signature().TypeData.Directives.Has(TProcedureDirective::Overload)) {
        if (brokenParameters && scanner.Token() == '(') {
            if (!ParseParamList(scanner, ')')) {
                // It passed over them, with the ";" after them.
                brokenParameters();
                TMethodHeading heading{.EndPos = scanner.GetSymbolPos()};
                heading.Method.Directives = ParseDirectiveRun(scanner);
                repeated = {&method.Signature(), std::move(heading)};
                repeated.Signature->ImplHeaderEnd = repeated.Heading.EndPos;
                return repeated;
            }
            scanner.Expect(')');
        }
        repeated = {&method.Signature(), SkipHeading(scanner)};
    } else if (auto heading = ParseMethodHeading(scanner, kind)) {
        repeated = {method.FindSignature(heading->Method), std::move(*heading)};
    } else {
        return std::nullopt;
    }
    if (repeated.Signature)
        repeated.Signature->ImplHeaderEnd = repeated.Heading.EndPos;
    return repeated;
}

void SetImplementationHeading(const TPascalScanner& scanner, TMethodSignature& signature, int start, int namePos) {
    signature.CodePos = signature.BeginPos = start;
    signature.CodeNamePos = namePos;
    signature.CodeHeaderEnd = scanner.GetTokenPos();
    // A routine may be implemented twice, under conditions that are not evaluated. The last one stands for it.
    signature.CodeBegin = signature.CodeEnd = 0;
    signature.Empty = false;
}

TBodyResult ParseRoutineBody(TPascalScanner& scanner, TMethodSignature& signature,
                             const TLocalDeclarations* declarations) {
    if (!PassOtherDirectives(scanner, signature))
        return TBodyResult::None;
    if (!ParseLocalDeclarations(scanner, signature.NestedProcedures, declarations))
        return TBodyResult::None;
    const bool hasDeclarations = scanner.GetTokenPos() != signature.CodeHeaderEnd;

    // Where completion finds what the body declares and where its statements are.
    auto* written = dynamic_cast<TPascalMethodSignature*>(&signature);
    if (written)
        written->BodyBeginPos = scanner.GetTokenPos(), written->BodyEndPos = 0;
    signature.BeginPos = scanner.GetNextLinePos();
    const bool isAssembler = scanner.Token() == tk::Asm;
    scanner.NextSymbol();
    if (scanner.Accept(tk::Inherited) && scanner.Token() == ';') {
        signature.BeginPos = scanner.GetNextLinePos();
        scanner.NextSymbol();
    }
    const bool hasCode = hasDeclarations || scanner.Token() != tk::End;
    if (!SkipStatements(scanner, isAssembler, written ? &written->BodyEndPos : nullptr))
        return TBodyResult::Unfinished;

    signature.Empty = !hasCode && scanner.Comment().End <= signature.CodePos;
    signature.CodeStatement = scanner.GetSkipTokenPos();
    signature.ImplEnd = scanner.GetSourcePos();
    signature.CodeBegin = signature.CodePos;
    signature.CodeEnd = scanner.GetFollowingPos();
    if (!DeclarationStarts.Has(scanner.NextSymbol()) && hasCode)
        signature.CodeEnd = 0;
    return TBodyResult::Complete;
}

}  // namespace pellam
