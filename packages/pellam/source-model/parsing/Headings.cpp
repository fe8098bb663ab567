/*
 * Reads the pieces of Pascal text that the parsers have in common: names, type names, uses
 * clauses, parameter lists and routine headings. ParseMethodHeading joins most of them, going from
 * type parameters through the bracketed list and the result type to the directives. Parameter
 * lists and generic arguments run through the same ReadParams and ReadParamGroup, told apart by
 * the closing token, and type names and their arguments call each other to any depth that the
 * scanner's nesting admits. The scanner's current token is the only state they share. Failure
 * shows either as an empty or false result, which leaves the decision to the caller, or as an
 * error raised by Expect or Expected.
 */
#include "pellam/source-model/parsing/Headings.h"

#include "pellam/source-model/parsing/MethodText.h"
#include "pellam/source-model/symbols/UnitSymbol.h"

namespace pellam {
namespace {

/// The name under which the designer knows the type.
std::string CanonicalType(std::string name) {
    // An empty name passes through unchanged, which ReadParamType needs when it found no type.
    if (SameText(name, "LongInt"))
        return "Integer";
    if (SameText(name, "IUnknown"))
        return "IInterface";
    return name;
}

TParamFlags ReadModifier(TPascalScanner& scanner) {
    if (scanner.Accept(tk::Var))
        return TParamFlag::Var;
    if (scanner.Accept(tk::Const))
        return TParamFlag::Const;
    // Unlike "var" and "const", these two words may also name a parameter, as in "procedure P(out:
    // Integer)". In that case nothing is consumed and the word is left for the name loop.
    const bool isOut = scanner.AtWord("out"), isConstRef = scanner.AtWord("constref");
    if (!(isOut || isConstRef) || scanner.AtDeclaredName())
        return {};
    scanner.NextSymbol();
    return isOut ? TParamFlags(TParamFlag::Out) : TParamFlags{TParamFlag::Const, TParamFlag::Reference};
}

/// What follows the ":" of a parameter.
bool ReadParamType(TPascalScanner& scanner, TMethodParam& param, TWrittenParam& written) {
    // The "^" is passed but not noted in the parameter, so "^LongInt" ends up with the type name
    // "Integer".
    scanner.Accept('^');
    if (scanner.Accept(tk::Array)) {
        // Bounds are skipped, not kept: "array[0..3] of Byte" gives the Array flag and the type
        // "Byte". TypeStart, taken further down, then points at "Byte" and not at "array".
        if (scanner.Token() == '[')
            scanner.SkipBrackets();
        scanner.Expect(tk::Of);
        param.Flags.Set(TParamFlag::Array);
    }
    // "const" counts as a type for the sake of "array of const".
    constexpr TTokenSet TypeWords{tk::Const, tk::String, tk::File};
    const bool isType = IsNameToken(scanner.Token()) || TypeWords.Has(scanner.Token());
    // The Mac Pascal syntax mode may mark the type itself constant: "P: const UnivPtr".
    if (scanner.Token() == tk::Const && scanner.NameFollows())
        scanner.NextSymbol();
    written.TypeStart = scanner.GetTokenPos();
    const auto name = isType ? ReadTypeName(scanner) : std::nullopt;
    written.TypeEnd = scanner.GetSymbolPos();
    param.TypeName = CanonicalType(name.value_or(""));
    return name.has_value();
}

/// What follows the ":" of a type parameter.
bool ReadConstraints(TPascalScanner& scanner, TMethodParam& param) {
    // These reserved words may stand as constraints beside ordinary type names. The joined list is
    // stored as the type name, so "T: class, constructor" gives "class, constructor".
    constexpr TTokenSet ConstraintWords{tk::Constructor, tk::Record, tk::Class, tk::String};
    TStrings constraints;
    do {
        const bool isConstraint = IsNameToken(scanner.Token()) || ConstraintWords.Has(scanner.Token());
        const auto name = isConstraint ? ReadTypeName(scanner) : std::nullopt;
        if (!name)
            return false;
        constraints.push_back(*name);
    } while (scanner.Accept(','));
    param.TypeName = Join(constraints, ", ");
    return true;
}

/// Some syntax modes reserve fewer words, so that a parameter may be named "property" or "class".
bool AtReservedWordAsName(const TPascalScanner& scanner) {
    // The following ":" or "," is what shows that the word is a name. "const" and "var" are left
    // out because they introduce a group.
    const std::string_view next = scanner.PeekText();
    return !IsNameToken(scanner.Token()) && !FindSymbolName(scanner.Token()).empty() && scanner.Token() != tk::Const &&
           scanner.Token() != tk::Var && (next == ":" || next == ",");
}

/// The parameters that share one type.
bool ReadParamGroup(TPascalScanner& scanner, TToken close, std::vector<TMethodParam>& params,
                    std::vector<TWrittenParam>* written) {
    const bool generic = close == '>';
    SkipAttributes(scanner);
    TMethodParam param{.Flags = ReadModifier(scanner)};
    SkipAttributes(scanner);
    // After a modifier there must be a name. The false answer lets ParseParamList skip the list
    // instead of raising an error here.
    if (!param.Flags.Empty() && !IsNameToken(scanner.Token()) && !AtReservedWordAsName(scanner))
        return false;

    TStrings names;
    std::vector<int> namePositions;
    do {
        SkipAttributes(scanner);
        namePositions.push_back(scanner.GetTokenPos());
        if (!generic && AtReservedWordAsName(scanner)) {
            names.push_back(scanner.GetTokenIdent());
            scanner.NextSymbol();
            // In a do loop this jumps to the condition, so a "," after the word is still consumed
            // and leads to the next name.
            continue;
        }
        if (!IsNameToken(scanner.Token()) && !(generic && scanner.Token() == tk::String))
            scanner.Expected(tk::Ident);
        // Type arguments share this path, so a "name" may itself be a full type such as
        // "TList<string>".
        const auto name = generic ? ReadTypeName(scanner) : scanner.ExpectIdent();
        if (!name)
            return false;
        names.push_back(*name);
    } while (scanner.Accept(','));

    TWrittenParam type;
    // A parameter without ":" is valid and keeps an empty type name.
    if (scanner.Accept(':') && !(generic ? ReadConstraints(scanner, param) : ReadParamType(scanner, param, type)))
        return false;
    // "A, B: Integer" becomes two parameters with equal flags and type. The positions noted below
    // follow the same order, one entry for each name, so both lists can be read side by side.
    for (std::string& name : names)
        params.push_back({param.Flags, std::move(name), param.TypeName});
    // A default runs from the token after its "=" to the end of the token before the ";" or the bracket, or to where
    // the text has them when a macro stands for them.
    if (scanner.Token() == '=') {
        const int after = scanner.GetSourcePos();
        scanner.NextSymbol();
        type.DefaultStart = std::max(scanner.GetTokenPos(), after);
        scanner.SkipTo({';', close}, TSkip::Decl);
        type.DefaultEnd =
            scanner.GetSymbolPos() > type.DefaultStart ? scanner.GetSymbolPos() : scanner.GetPrecedingEnd();
    }
    if (written)
        for (const int position : namePositions)
            written->push_back({position, type.TypeStart, type.TypeEnd, type.DefaultStart, type.DefaultEnd});
    return true;
}

/// Stays on a token that does not belong to a list.
bool ReadParams(TPascalScanner& scanner, TToken close, std::vector<TMethodParam>& params,
                std::vector<TWrittenParam>* written = nullptr) {
    do {
        // Steps over the opening bracket in the first round and over a ";" in later ones, so "()"
        // and a ";" right before the closer both end the list here.
        if (scanner.NextSymbol() == close)
            return true;
        // The variable arguments of a C function: "...".
        if (scanner.Token() == tk::DotDot && scanner.PeekText() == ".") {
            scanner.NextSymbol();
            scanner.NextSymbol();
            continue;
        }
        if (!ReadParamGroup(scanner, close, params, written))
            return false;
    } while (scanner.Token() == ';');
    // Also reached on a token other than the closer, so callers must still Expect it.
    return true;
}

// What follows these directives can be a whole expression, so callers skip ahead to the ";"
// instead of reading it.
bool TakesArguments(TProcedureDirective directive) {
    using enum TProcedureDirective;
    return TProcedureDirectives{Message, Dispid, External, Name}.Has(directive);
}

}  // namespace

void SkipSpecialize(TPascalScanner& scanner) {
    // Without a name after it, the word is itself the type's name and must stay.
    if (scanner.AtWord("specialize") && scanner.NameFollows())
        scanner.NextSymbol();
}

void SkipAttributes(TPascalScanner& scanner) {
    // SkipBrackets does the moving, and a group that it cannot skip ends the loop.
    while (scanner.Token() == '[' && scanner.SkipBrackets()) {
    }
}

std::optional<std::string> ReadDottedName(TPascalScanner& scanner) {
    if (!IsNameToken(scanner.Token()))
        return std::nullopt;
    std::string name = scanner.GetTokenIdent();
    while (scanner.NextSymbol() == '.') {
        if (scanner.NextToken() != tk::Ident)
            return std::nullopt;
        name.append(".").append(scanner.TokenText());
    }
    return name;
}

std::string ReadGenericArgs(TPascalScanner& scanner) {
    if (scanner.Token() != '<')
        return {};
    // Held until return, because an argument may be a type name with arguments of its own, which
    // leads back here.
    auto level = scanner.Nest();
    std::vector<TMethodParam> params;
    if (!ReadParams(scanner, '>', params))
        scanner.Expected(tk::Ident);
    scanner.Expect('>');
    // Constraints are read but not written, so "<T: class>" comes out as "<T>".
    return ReplaceStr(WriteParamList(params, TParamText::NamesOnly, '<', '>'), "|", "");
}

std::optional<std::string> ReadTypeName(TPascalScanner& scanner) {
    SkipSpecialize(scanner);
    std::string name;
    while (true) {
        // Nothing is checked here, so the caller must make sure that the current token can begin a
        // type.
        name += scanner.TokenText();
        scanner.NextSymbol();
        name += ReadGenericArgs(scanner);
        if (scanner.Token() != '.')
            return SameText(name, "System.Object") ? "TObject" : name;
        if (scanner.NextToken() != tk::Ident)
            return std::nullopt;
        name += '.';
    }
}

bool ParseUsesList(TPascalScanner& scanner, TUsesClause& clause, TAllowFileNames allowFileNames) {
    clause.Start = scanner.GetTokenPos();
    // Stays 0 unless the clause is read up to its ";", so a malformed clause offers no place to
    // insert a name.
    clause.InsertPos = clause.InsertCol = 0;
    do {
        scanner.NextSymbol();
        const int position = scanner.GetTokenPos();
        const auto name = ReadDottedName(scanner);
        if (!name)
            return false;
        clause.Symbols.Add(*name, position);
        if (allowFileNames == TAllowFileNames::Yes && scanner.Accept(tk::In) &&
            scanner.Token() == tk::StringLiteral) {
            const std::string_view literal = scanner.TokenText();
            // Takes off the quotes: the seven characters of 'a.pas' give the five of a.pas. The
            // file is filed under the position of its unit's name, the same position that Symbols
            // gets.
            clause.Files[position] = std::string(literal.substr(1, literal.size() >= 2 ? literal.size() - 2 : 0));
            scanner.NextSymbol();
        }
    } while (scanner.Token() == ',');

    if (scanner.Token() != ';')
        return false;
    clause.InsertPos = scanner.GetTokenPos();
    clause.InsertCol = scanner.GetTokenCol();
    clause.End = std::min(scanner.GetSourcePos() + 1, scanner.GetFollowingPos());
    return true;
}

std::optional<std::vector<TMethodParam>> ParseParamList(TPascalScanner& scanner, TToken close,
                                                        std::vector<TWrittenParam>* written) {
    // Groups are noted as they are read, so after a failure `written` may still hold entries for
    // the groups before the bad one.
    if (std::vector<TMethodParam> params; ReadParams(scanner, close, params, written))
        return params;
    scanner.SkipTo(close, TSkip::Decl, TSkipOption::Past);
    scanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
    return std::nullopt;
}

TMethodKind ParseMethodKind(TPascalScanner& scanner, bool isClassMethod) {
    using enum TMethodKind;
    switch (scanner.TokenToSymbol()) {
        case tk::Procedure: return isClassMethod ? ClassProcedure : Procedure;
        case tk::Function: return isClassMethod ? ClassFunction : Function;
        case tk::Constructor: return isClassMethod ? ClassConstructor : Constructor;
        case tk::Destructor: return isClassMethod ? ClassDestructor : Destructor;
        case tk::Operator: return ClassOperator;
        default: scanner.Expected(tk::Procedure);
    }
}

TProcedureDirectives ParseDirectiveRun(TPascalScanner& scanner) {
    TProcedureDirectives directives;
    // What comes next may be a field or type with a name like "Name" or "Message".
    while (scanner.TokenDirective() != TProcedureDirective::None && !scanner.AtDeclaredName() &&
           scanner.PeekText() != "<") {
        // Taken before the scanner moves on, because TokenDirective goes by the current token.
        const TProcedureDirective directive = scanner.TokenDirective();
        directives.Set(directive);
        scanner.NextSymbol();
        // An "end" also stops the skip, which keeps a last directive without its ";" from running
        // out of the enclosing body.
        if (TakesArguments(directive))
            scanner.SkipTo({';', tk::End}, TSkip::Decl);
        scanner.Accept(tk::StringLiteral);
        scanner.Accept(';');
    }
    return directives;
}

std::optional<TMethodHeading> ParseMethodHeading(TPascalScanner& scanner, TMethodKind kind,
                                                 TFlagSet<THeadingOption> options) {
    TMethodRecord method{.Kind = kind};
    TMethodHeading heading;
    // The type parameters are only passed over; the heading does not keep them.
    ReadGenericArgs(scanner);
    if (scanner.Token() == '(') {
        auto params = ParseParamList(scanner, ')', &heading.Written);
        if (!params)
            return std::nullopt;
        method.Params = std::move(*params);
        scanner.Expect(')');
    }
    // An operator may name its result, and one that manages a record has none.
    const bool isOperator = kind == TMethodKind::ClassOperator;
    if (isOperator && IsNameToken(scanner.Token()) && scanner.PeekText() == ":")
        scanner.NextSymbol();
    // A function must state its result here. An operator without a ":" is let through and keeps an
    // empty result type.
    if (method.HasResult() && !(isOperator && scanner.Token() != ':')) {
        scanner.Expect(':');
        const bool isType = IsNameToken(scanner.Token()) || scanner.Token() == tk::String;
        heading.ResultStart = scanner.GetTokenPos();
        auto result = isType ? ReadTypeName(scanner) : std::nullopt;
        // Expected raises the error, so the result holds a value when it is dereferenced below.
        if (!result)
            scanner.Expected(tk::Ident);
        heading.ResultEnd = scanner.GetSymbolPos();
        method.ResultType = std::move(*result);
    }
    // Directives may also come before the ";": "function F: PChar external 'lib' name 'F';".
    while (scanner.TokenDirective() != TProcedureDirective::None) {
        const TProcedureDirective directive = scanner.TokenDirective();
        method.Directives.Set(directive);
        scanner.NextSymbol();
        // Stops on the ";" without taking it, as that one ends the heading and is expected below.
        if (TakesArguments(directive))
            scanner.SkipTo(';', TSkip::Decl);
    }
    if (options.Has(THeadingOption::AllowOfObject) && scanner.Accept(tk::Of))
        scanner.Expect(tk::Object);

    const bool endsWithText = options.Has(THeadingOption::AllowEnd) && scanner.Token() == tk::EndOfFile;
    // When the text may end here, the current source position takes the place of the one after the
    // ";".
    const int endPos = endsWithText ? scanner.GetSourcePos() : scanner.Expect(';');
    // Adds to the directives found before the ";", so both groups end up in one set.
    method.Directives |= ParseDirectiveRun(scanner);
    heading.Method = std::move(method);
    heading.EndPos = endPos;
    return heading;
}

}  // namespace pellam
