#include "pellam/source-model/parsing/UnitParser.h"

#include "base/Format.h"
#include "pellam/source-model/parsing/MemberParser.h"
#include "pellam/source-model/parsing/Routines.h"
#include "pellam/source-model/parsing/Statements.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

void FixupClasses(const TSymbolTable<TClassSymbol>& classes, int statementPos) {
    for (TClassSymbol& symbol : classes.Symbols()) {
        if (symbol.MethodCodePos == 0)
            symbol.MethodCodePos = statementPos;
        FixupClasses(symbol.Nested.Classes, statementPos);
    }
}

/// Whether the word ends a variable's type: it begins what the declaration says of the variable itself.
bool AtVariableDirective(const TPascalScanner& scanner) {
    using enum TProcedureDirective;
    for (const std::string_view word : {"absolute", "cvar", "external", "export", "public", "unimplemented"})
        if (scanner.AtWord(word))
            return true;
    return TProcedureDirectives{Deprecated, Library, Platform, Experimental}.Has(scanner.TokenDirective());
}

bool IsGenericNamed(const TClassSymbol& symbol, std::string_view baseName) {
    const std::string_view ident = symbol.GetIdent();
    return !symbol.TypeParams.empty() && SameText(ident.substr(0, ident.find('<')), baseName);
}

/// Reads the rest of a heading, which may or may not repeat one of the methods. A unit's routines may be overloaded
/// without saying so: in the interface, which declares each routine once, a heading of a name that is there already
/// is another overload. In the implementation, a heading with parameters is the routine whose parameters it repeats,
/// else the only one of that name, still without a body, that has as many parameters, since their types may be
/// written under other names of the same type, unless either says "overload"; else it is another overload.
std::optional<TRepeatedHeading> ParseHeadingIn(TPascalScanner& scanner, const TSymbolTable<TMethodSymbol>& methods,
                                               const TRoutineName& name, bool inInterface, bool unitRoutine,
                                               const std::function<void()>& brokenParameters) {
    TMethodSymbol* method = methods.FindSymbol(name.Name);
    if (method && !(unitRoutine && (inInterface || scanner.Token() == '(')))
        return ParseRepeatedHeading(scanner, *method, name.Kind, brokenParameters);
    auto heading = ParseMethodHeading(scanner, name.Kind);
    if (!heading)
        return std::nullopt;
    if (!method)
        return TRepeatedHeading{nullptr, std::move(*heading)};
    TMethodSignature* found = method->FindSignature(heading->Method);
    constexpr auto Overload = TProcedureDirective::Overload;
    if (!found && !inInterface && !heading->Method.Directives.Has(Overload)) {
        auto alike = method->Signatures() | std::views::filter([&](const TMethodSignature& each) {
                         return each.CodeBegin == 0 && !each.TypeData.Directives.Has(Overload) &&
                                each.TypeData.Params.size() == heading->Method.Params.size();
                     });
        if (const auto first = alike.begin(); first != alike.end() && std::next(first) == alike.end())
            found = &*first;
    }
    if (found && !inInterface)
        found->ImplHeaderEnd = heading->EndPos;
    return TRepeatedHeading{found, std::move(*heading)};
}

}  // namespace

TUnitParser::TUnitParser(TPascalScanner& scanner, TUnitSymbol& unit, bool isUnit, TOnError onError)
    : FScanner(scanner),
      FUnit(unit),
      FIsUnit(isUnit),
      FOnError(std::move(onError)),
      FTypes(scanner, std::bind_front(&TUnitParser::ReportInClass, this)),
      FLocals{[this] { ParseLocalSection(); }, [this](const EParseError& error) { FOnError(error); }},
      FInInterface(isUnit) {}

void TUnitParser::ReportInClass(const EParseError& error, const TClassSymbol* inClass) {
    FOnError(inClass && !inClass->FullName().empty()
                 ? EParseError(Format("%s in class %s", error.Message(), inClass->FullName()), error.Position)
                 : error);
}

void TUnitParser::ParseText() {
    while (FScanner.Token() != tk::EndOfFile) {
        const int start = FScanner.GetTokenPos();
        try {
            if (!ParseStep())
                break;
        } catch (const EParseError& error) {
            FOnError(error);
        }
        // Words that no declaration can start are passed over; after one and a dot, a reserved word is still one.
        if (FScanner.GetTokenPos() == start && !PassStrayCharacters(FScanner)) {
            FScanner.NextSymbol();
            FScanner.TokenToSymbol();
        }
    }
    FixupClasses(FUnit.Classes, FUnit.StatementPos);
}

bool TUnitParser::ParseStep() {
    CheckClassSection();
    switch (FScanner.Token()) {
        case tk::Uses:
            FOpenSection = TLastSection::Unknown;
            ParseUsesList(FScanner, FInInterface || !FIsUnit ? FUnit.IntfUses : FUnit.ImplUses, TAllowFileNames::Yes);
            break;
        case tk::Interface:
            if (FUnit.InterfaceStartPos == 0 && FUnit.ImplementationStartPos == 0) {
                FUnit.InterfaceStartPos = FScanner.GetSourcePos();
                FInInterface = true;
                OpenSection(FUnit.IntfUses);
            }
            break;
        case tk::Implementation: ParseImplementationWord(); break;
        case tk::Type:
            NoteSection(TLastSection::Type);
            FTypes.ParseTypes(FUnit, nullptr, TAccess::Public);
            break;
        case tk::Var: ParseGlobals(TLastSection::Variable); break;
        case tk::Const: ParseGlobals(TLastSection::Const); break;
        case tk::ThreadVar: ParseGlobals(TLastSection::ThreadVar); break;
        case tk::ResourceString: ParseGlobals(TLastSection::ResourceString); break;
        case tk::Procedure:
        case tk::Function:
        case tk::Constructor:
        case tk::Destructor:
        case tk::Class: ParseMethod(); break;
        case tk::Operator:
            if (FScanner.AtOperatorHeading())
                ParseMethod();
            break;
        case tk::Ident:
            // A generic routine: "generic function Name<T>".
            if (FScanner.AtWord("generic") && !FScanner.AtDeclaredName()) {
                FScanner.NextSymbol();
                if (FScanner.Token() == tk::Procedure || FScanner.Token() == tk::Function)
                    ParseMethod();
            }
            break;
        case '[': SkipAttributes(FScanner); break;
        case tk::Label: FOpenSection = TLastSection::Unknown; break;
        case tk::Property: ParseGlobalProperties(); break;
        case tk::Exports:
            FOpenSection = TLastSection::Unknown;
            FScanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
            break;
        case tk::Begin: ParseMainBlock(); break;
        case tk::Initialization:
        case tk::Finalization: ParseStatementSection(); break;
        case tk::End: return !ParseUnitEnd();
    }
    return true;
}

/// The methods of a class end where the comment that names the next class begins.
void TUnitParser::CheckClassSection() {
    const TComment& comment = FScanner.Comment();
    if (FInInterface || !comment.SingleLine || comment.Start < FScanner.GetSymbolPos())
        return;
    if (TClassSymbol* named = FUnit.FindClass(TrimView(FScanner.GetCommentText()))) {
        if (FSectionClass)
            FSectionClass->MethodCodePos = comment.Start;
        FSectionClass = named;
    }
}

void TUnitParser::NoteSection(TLastSection section) {
    FOpenSection = section;
    if (FInInterface)
        FUnit.LastSection = section;
}

void TUnitParser::NoteStatementPos(int position) {
    if (FUnit.StatementPos == 0) {
        FUnit.StatementPos = position;
        FUnit.StatementSection = FOpenSection;
    }
}

void TUnitParser::OpenSection(TUsesClause& clause) {
    clause.InsertPos = FScanner.GetSourcePos();
    clause.InsertCol = FScanner.GetSourceCol();
    FScanner.NextSymbol();
}

void TUnitParser::ParseImplementationWord() {
    FInInterface = false;
    FOpenSection = TLastSection::Unknown;
    FUnit.DeclPos = FScanner.GetSymbolPos();
    FUnit.InterfaceEndPos = FScanner.GetPrecedingEnd();
    FUnit.ImplementationStartPos = FScanner.GetSourcePos();
    OpenSection(FUnit.ImplUses);
}

/// A block that does not end the text is the body of a routine whose heading could not be read.
void TUnitParser::ParseMainBlock() {
    const int start = FScanner.GetTokenPos();
    FScanner.NextSymbol();
    if (PassStatements(FScanner, tk::End) && FScanner.PeekText() == "." && FUnit.StatementPos == 0) {
        NoteStatementPos(start);
        FUnit.InitializationStartPos = start;
    }
}

void TUnitParser::ParseStatementSection() {
    NoteStatementPos(FScanner.GetTokenPos());
    if (FScanner.Token() == tk::Initialization) {
        FUnit.InitializationStartPos = FScanner.GetSourcePos();
    } else {
        FUnit.InitializationEndPos = FScanner.GetPrecedingEnd();
        FUnit.FinalizationStartPos = FScanner.GetSourcePos();
    }
    FScanner.NextSymbol();
    PassStatements(FScanner, {tk::Finalization, tk::End});
}

/// False for an "end" that no "." follows.
bool TUnitParser::ParseUnitEnd() {
    const int endPos = FScanner.GetTokenPos(), statementsEnd = FScanner.GetPrecedingEnd();
    FUnit.UnitEndPos = FUnit.ImplementationEndPos = FScanner.GetSourcePos();
    if (FScanner.NextSymbol() != '.')
        return false;
    FUnit.UnitEndPos = FUnit.ImplementationEndPos = FScanner.GetSourcePos();
    NoteStatementPos(endPos);
    (FUnit.FinalizationStartPos != 0 ? FUnit.FinalizationEndPos : FUnit.InitializationEndPos) = statementsEnd;
    return true;
}

void TUnitParser::ParseGlobals(TLastSection section) {
    NoteSection(section);
    FScanner.NextSymbol();
    for (SkipAttributes(FScanner); IsNameToken(FScanner.Token()) && !FScanner.AtOperatorHeading();
         PassStrayCharacters(FScanner), SkipAttributes(FScanner)) {
        try {
            ParseGlobal(section);
        } catch (const EParseError& error) {
            // The declarations after one that cannot be read are read as if it were not there.
            FOnError(error);
            if (!FScanner.AtDeclaredName())
                SkipDeclaration(FScanner);
        }
    }
}

void TUnitParser::ParseGlobal(TLastSection section) {
    TGlobalDecl& decl = FUnit.GlobalDecls[FScanner.GetTokenPos()];
    decl.Section = section;
    TFieldNames names(FScanner, LocationAccess());
    // A value runs from the token after its "=" to the end of the token before the ";", or to where the text has
    // them when a macro stands for them.
    auto readValue = [&] {
        if (FScanner.Token() != '=')
            return false;
        const int after = FScanner.GetSourcePos();
        // A directive may stand for the value, as "{$I %DATE%}" does.
        if ((FScanner.NextSymbol() == ';' || FScanner.Token() == tk::End) && FScanner.GetPrecedingEnd() <= after)
            throw EParseError(Format("Expected an expression but %s found", FScanner.TokenName(FScanner.Token())),
                              FScanner.GetTokenPos());
        decl.ValueStart = FScanner.GetTokenPos() >= after ? FScanner.GetTokenPos() : after;
        FScanner.SkipTo({';', tk::End}, TSkip::Decl, TSkipOption::RecordBodies);
        decl.ValueEnd =
            FScanner.GetSymbolPos() > decl.ValueStart ? FScanner.GetSymbolPos() : FScanner.GetPrecedingEnd();
        return true;
    };
    if (!FScanner.Accept(':')) {
        const bool isConstant = readValue();
        SkipDeclaration(FScanner);
        if (isConstant)
            names.DeclareConstant(FUnit.Globals);
        return;
    }
    const int typePos = FScanner.GetTokenPos();
    const bool procedural = FScanner.Token() == tk::Procedure || FScanner.Token() == tk::Function;
    TReadType read = FTypes.ReadType(TShownNames::AsTypes);
    std::string type = std::move(read.Shown);
    if (read.Written->Form != TWrittenType::TForm::Named)
        decl.InPlace = std::move(read.Written);
    // A name straight after the type goes on no declaration: the ';' before it is missing, as in "L: TList Report(L);".
    if (FScanner.Token() == tk::Ident && !AtVariableDirective(FScanner) &&
        FScanner.TokenDirective() == TProcedureDirective::None) {
        decl.TypeStart = typePos;
        decl.TypeEnd = FScanner.GetSymbolPos();
        names.Declare(FUnit.Globals, std::move(type), typePos);
        FScanner.Expected(';');
    }
    // The upper bound of "set of A..B" and the "of object" of a procedural type are the type's too.
    while (FScanner.SkipTo({'=', ';', tk::End, tk::Ident}, TSkip::Decl) && FScanner.Token() == tk::Ident &&
           !AtVariableDirective(FScanner))
        FScanner.NextSymbol();
    decl.TypeStart = typePos;
    decl.TypeEnd = FScanner.GetSymbolPos();
    readValue();
    FScanner.SkipTo({';', tk::End}, TSkip::Decl);
    bool ended = FScanner.Accept(';');
    // "Handler: function: Integer; cdecl = nil;": a procedural variable's value after its calling convention.
    if (ended && procedural && FScanner.TokenDirective() != TProcedureDirective::None && FScanner.PeekText() == "=") {
        FScanner.NextSymbol();
        readValue();
        ended = FScanner.Accept(';');
    }
    ParseDirectiveRun(FScanner);
    names.Declare(FUnit.Globals, std::move(type), typePos);
    if (!ended)
        FScanner.Expected(';');
}

/// "property Name: Type read Getter write Setter;", which the unit's code reads and writes as a variable.
void TUnitParser::ParseGlobalProperties() {
    // A variable added after it needs a section of its own.
    NoteSection(TLastSection::Unknown);
    FScanner.NextSymbol();
    while (IsNameToken(FScanner.Token()) && FScanner.PeekText() == ":") {
        TGlobalDecl& decl = FUnit.GlobalDecls[FScanner.GetTokenPos()];
        decl.Section = TLastSection::Variable;
        TFieldNames names(FScanner, LocationAccess());
        FScanner.Expect(':');
        decl.TypeStart = FScanner.GetTokenPos();
        std::string type = FScanner.ExpectType();
        decl.TypeEnd = FScanner.GetSymbolPos();
        FScanner.SkipTo({';', tk::End}, TSkip::Decl);
        const bool ended = FScanner.Accept(';');
        names.Declare(FUnit.Globals, std::move(type), decl.TypeStart);
        if (!ended)
            FScanner.Expected(';');
    }
}

/// The class of that name, or a generic one whose name is that with type parameters: in some syntax modes the methods
/// of "TList<T>" are implemented as "TList.Add".
TClassSymbol* TUnitParser::FindClassNamed(TClassSymbol* owner, std::string_view name) {
    const TSymbolTable<TClassSymbol>& classes = owner ? owner->Nested.Classes : FUnit.Classes;
    if (TClassSymbol* symbol = classes.FindSymbol(name))
        return symbol;
    const std::string_view baseName = name.substr(0, name.find('<'));
    if (owner) {
        for (TClassSymbol& symbol : classes.Symbols())
            if (IsGenericNamed(symbol, baseName))
                return &symbol;
        return nullptr;
    }
    // Methods of classes that the unit does not declare are many in some units, so the search does not go through
    // all classes each time.
    if (FGenericsCounted != classes.Count()) {
        FGenericClasses.clear();
        for (TClassSymbol& symbol : classes.Symbols())
            if (!symbol.TypeParams.empty())
                FGenericClasses.push_back(&symbol);
        FGenericsCounted = classes.Count();
    }
    const auto found = std::ranges::find_if(FGenericClasses,
                                            [&](const TClassSymbol* each) { return IsGenericNamed(*each, baseName); });
    return found == FGenericClasses.end() ? nullptr : *found;
}

/// Goes on through "TOuter.TInner.Name" for as long as the names are classes, and answers the last of those.
TClassSymbol* TUnitParser::ReadQualifiedName(TRoutineName& name) {
    TClassSymbol* owner = nullptr;
    while (FScanner.Token() == '.') {
        TClassSymbol* symbol = FindClassNamed(owner, name.Name);
        if (!symbol)
            break;
        symbol->AddNamePosition(name.NamePos);
        owner = symbol;
        FScanner.NextToken();
        name = ReadRoutineName(FScanner, name.Kind);
    }
    return owner;
}

/// A method of a class that this unit does not declare where the parser sees it, as in an include file or under a
/// condition: its name, heading and body are passed over.
void TUnitParser::SkipMethodOfUnknownClass(TMethodKind kind) {
    while (FScanner.Token() == '.') {
        FScanner.NextToken();
        ReadRoutineName(FScanner, kind);
    }
    const auto heading = ParseMethodHeading(FScanner, kind);
    if (!heading)
        throw EParseError("Invalid procedure header", FScanner.GetTokenPos());
    if (FInInterface ||
        heading->Method.Directives.HasAny({TProcedureDirective::Forward, TProcedureDirective::External}))
        return;
    TPascalMethodSignature ignored;
    ignored.CodeHeaderEnd = FScanner.GetTokenPos();
    ParseRoutineBody(FScanner, ignored, &FLocals);
    if (ignored.ImplEnd > 0)
        FUnit.ForeignMethodBodies.emplace_back(heading->EndPos, ignored.ImplEnd);
}

/// After a heading that could not be read, in the implementation: the declarations and statements of a body that
/// follows are passed over as that routine's, so that they are not taken for the unit's.
void TUnitParser::SkipBodyAfterBrokenHeading() {
    const TProcedureDirectives directives = ParseDirectiveRun(FScanner);
    constexpr TTokenSet BodyStarts{tk::Type, tk::Var, tk::Const, tk::ResourceString, tk::Label, tk::Begin, tk::Asm};
    if (FInInterface || directives.HasAny({TProcedureDirective::Forward, TProcedureDirective::External}) ||
        !BodyStarts.Has(FScanner.Token()))
        return;
    TPascalMethodSignature ignored;
    ignored.CodeHeaderEnd = FScanner.GetTokenPos();
    ParseRoutineBody(FScanner, ignored, &FLocals);
}

/// A section of a body's declarations, read as a unit's would be into a unit of its own that is then dropped: the
/// model reads a body's declarations again where its scope is asked.
void TUnitParser::ParseLocalSection() {
    TUnitSymbol declared("");
    // A local declaration still being typed ends where the body begins: that is told as the statements' errors are,
    // which stop no edit of the unit, and the body is still read.
    const TOnError onError = [this](const EParseError& error) {
        const auto token = FScanner.Token();
        if (token != tk::Begin && token != tk::Asm)
            return FOnError(error);
        if (FScanner.OnStatementError)
            FScanner.OnStatementError(
                EParseError(Format("Expected ';' but %s found", FScanner.TokenName(token)), FScanner.GetTokenPos()));
    };
    TUnitParser local(FScanner, declared, false, onError);
    const int start = FScanner.GetTokenPos();
    try {
        local.ParseStep();
    } catch (const EParseError& error) {
        onError(error);
    }
    if (FScanner.GetTokenPos() == start)
        FScanner.NextSymbol();
}

void TUnitParser::ParseMethod() {
    NoteSection(TLastSection::Procedure);
    const int start = FScanner.GetTokenPos();
    const TMethodKind kind = ReadMethodKind(FScanner);
    if (!IsNameToken(FScanner.Token()) && kind != TMethodKind::ClassOperator)
        return;
    TRoutineName name = ReadRoutineName(FScanner, kind);
    TClassSymbol* owner = ReadQualifiedName(name);
    if (FScanner.Token() == '.')
        return SkipMethodOfUnknownClass(kind);

    auto& methods = owner ? owner->Methods : FUnit.Procedures;
    if (FTaker && !owner)
        FTaker->Named(name.Name);
    const bool isNew = !methods.Contains(name.Name);
    std::optional<TRepeatedHeading> parsed;
    try {
        // A method's parameters that cannot be read are reported, and the heading still stands for the method.
        parsed = ParseHeadingIn(FScanner, methods, name, FInInterface, !owner,
                                [&] { FOnError(EParseError("Invalid procedure header", name.NamePos)); });
    } catch (const EParseError& error) {
        FOnError(error);
        constexpr TTokenSet Declarations{tk::Type,  tk::Var, tk::Const,     tk::ResourceString, tk::Label,
                                         tk::Begin, tk::Asm, tk::Procedure, tk::Function,       tk::Implementation};
        if (!Declarations.Has(FScanner.Token()))
            FScanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
        return SkipBodyAfterBrokenHeading();
    }
    if (!parsed) {
        // The parameters were passed over, with the ";" after them.
        FOnError(EParseError("Invalid procedure header", name.NamePos));
        return SkipBodyAfterBrokenHeading();
    }

    const TProcedureDirectives directives = parsed->Heading.Method.Directives;
    TMethodSignature& signature = parsed->Signature
                                      ? *parsed->Signature
                                      : AddSignature(methods, name, std::move(parsed->Heading), LocationAccess());
    if (owner) {
        owner->Implementing(*signature.MethodSymbol);
    } else if (!signature.IsDeclared()) {
        signature.InterfaceMethod = isNew;
        signature.HeaderPos = start;
        signature.HeaderNamePos = name.NamePos;
        signature.HeaderEnd = signature.HeaderLineEnd = FScanner.GetSymbolPos();
    }
    SetImplementationHeading(FScanner, signature, start, name.NamePos);

    if (FInInterface || directives.HasAny({TProcedureDirective::Forward, TProcedureDirective::External}))
        return;
    if (ParseRoutineBody(FScanner, signature, &FLocals) == TBodyResult::Unfinished) {
        signature.ImplEnd = signature.CodeEnd = FScanner.GetTokenPos();
        return;
    }
    if (FTaker && !owner && isNew && FUnit.Procedures.Count() > 0 &&
        &FUnit.Procedures[FUnit.Procedures.Count() - 1] == signature.MethodSymbol &&
        !signature.MethodSymbol->IsOverloaded())
        FTaker->Take(FUnit.Procedures.TakeLast(), FUnit.ImplementationStartPos);
}

}  // namespace pellam
