/*
 * Reads the declarations of a type section into a TDeclaredTypes. ParseTypes reads a name up to
 * its "=" and picks a reader by the word that follows. Forwards, class references and plain types
 * are added as soon as they are recognised, whereas a class or an interface is built apart and
 * inserted once its reader is done with it. The readers share one scanner and are to leave it
 * behind the declaration, since ParseTypes looks for the next name there. Errors caught here go to
 * FOnError, and reading goes on.
 */
#include "pellam/source-model/parsing/TypeParser.h"

#include "pellam/source-model/parsing/MemberParser.h"
#include "pellam/source-model/parsing/Routines.h"
#include "pellam/source-model/parsing/Statements.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

struct TAncestorName {
    std::string Name;
    int Pos = 0;
    /// With the dotted names before it.
    std::string FullName;
};

/// The last name of a dotted one, with its type arguments.
std::optional<TAncestorName> ReadAncestorName(TPascalScanner& scanner) {
    // For "System.Classes.TList" the loop runs three times: Name and Pos are overwritten in each
    // round and end up at "TList", while FullName grows from "System" to the whole. A dot with no
    // name after it gives nothing at all.
    TAncestorName ancestor;
    SkipSpecialize(scanner);
    do {
        if (!IsNameToken(scanner.Token()))
            return std::nullopt;
        ancestor.Pos = scanner.GetTokenPos();
        ancestor.Name = scanner.ExpectIdent();
        ancestor.Name += ReadGenericArgs(scanner);
        ancestor.FullName += (ancestor.FullName.empty() ? "" : ".") + ancestor.Name;
    } while (scanner.Accept('.'));
    return ancestor;
}

/// Notes the name among the ancestor and interfaces.
std::optional<TAncestorName> ReadHeritage(TPascalScanner& scanner, TStructuredTypeSymbol& symbol) {
    auto ancestor = ReadAncestorName(scanner);
    if (ancestor)
        symbol.Heritage.push_back(ancestor->FullName);
    return ancestor;
}

// Ancestor and AncestorPos describe the last name alone; the dotted form is in Heritage. Both stay
// unset when no name can be read.
bool ReadAncestor(TPascalScanner& scanner, TStructuredTypeSymbol& symbol) {
    const auto ancestor = ReadHeritage(scanner, symbol);
    if (ancestor) {
        symbol.Ancestor = ancestor->Name;
        symbol.AncestorPos = ancestor->Pos;
    }
    return ancestor.has_value();
}

/// A forward declaration keeps the word that makes it, "class" or "interface", as what it writes.
void AddForward(TDeclaredTypes& types, std::string_view name, int namePos, TAccess access, int wordPos, int wordEnd) {
    auto written = std::make_shared<TWrittenType>();
    written->Span = {wordPos, wordEnd};
    types.Forwards.Add(name, namePos, access).Written = std::move(written);
}

/// Passes the word, unless it is the name of the first field.
bool AcceptModifier(TPascalScanner& scanner, std::string_view word) {
    // Accept comes last because it moves the scanner: a word refused by either test is still there
    // for the member parser.
    return scanner.AtWord(word) && !scanner.AtDeclaredName() && scanner.Accept(tk::Ident);
}

/// From the "end" past the hints and the ";".
void FinishDeclaration(TPascalScanner& scanner, TStructuredTypeSymbol& symbol) {
    scanner.Expect(tk::End);
    // A string literal is passed too, as it may be the text of a hint: "end deprecated 'Use
    // TOther';".
    while (scanner.TokenDirective() != TProcedureDirective::None || scanner.Token() == tk::StringLiteral)
        scanner.NextSymbol();
    symbol.BottomPos = scanner.Expect(';');
}

// Must run while the scanner still stands on the "end". If it stands on something else, EndPos and
// AddPos keep their defaults.
void MarkEnd(const TPascalScanner& scanner, TStructuredTypeSymbol& symbol) {
    if (scanner.Token() == tk::End) {
        symbol.EndPos = scanner.GetTokenPos();
        symbol.AddPos = scanner.GetPrecedingEnd();
    }
}

}  // namespace

void TTypeParser::ParseTypes(TDeclaredTypes& types, TClassSymbol* owner, TAccess access) {
    // Held until the function returns, so it needs a name: an unnamed result would be destroyed at
    // once.
    auto level = FScanner.Nest();
    FScanner.NextSymbol();
    for (SkipAttributes(FScanner); AtMemberName(FScanner); PassStrayCharacters(FScanner), SkipAttributes(FScanner)) {
        TTypeName name{.Pos = FScanner.GetTokenPos(), .Access = access};
        name.Name = FScanner.ExpectIdent();
        name.TypeParams = ReadGenericArgs(FScanner);
        // The symbols get the name with its type parameters; classes and interfaces also keep the
        // parameters apart.
        name.Name += name.TypeParams;
        if (!FScanner.Accept('=')) {
            // A word that a macro defines may stand alone after a declaration, as in "procedure; extdecl;".
            FScanner.Accept(';');
            continue;
        }

        // Has to be passed before the switch, which chooses by the word after "packed".
        name.Packed = FScanner.Accept(tk::Packed);
        switch (FScanner.Token()) {
            case tk::Type:
                // "type helper for" declares a helper and is read like a class, while "type
                // Integer" is a plain type. The next word is only peeked at, so both readers start
                // on "type".
                if (!SameText(FScanner.PeekText(), "helper")) {
                    ParseType(types, name);
                    break;
                }
                [[fallthrough]];
            case tk::Class:
            case tk::Record:
            case tk::Object: ParseClass(types, owner, name); break;
            case tk::Interface:
            case tk::DispInterface: ParseInterface(types, name); break;
            default: ParseType(types, name);
        }
    }
}

void TTypeParser::ParseType(TDeclaredTypes& types, const TTypeName& name) {
    TTypeSymbol& symbol = types.Types.Add(name.Name, name.Pos, name.Access);
    // What cannot be read as a type is reported, and the type is declared without it.
    try {
        std::shared_ptr<TWrittenType> written = ReadType(TShownNames::AsTypes).Written;
        // Combined rather than assigned, so that a flag ReadType has set itself is not lost.
        written->Packed |= name.Packed;
        symbol.Written = std::move(written);
    } catch (const EParseError& error) {
        FOnError(error, nullptr);
    }
    SkipDeclaration(FScanner);
}

/// From the "of" of "class of".
void TTypeParser::ParseClassReference(TDeclaredTypes& types, const TTypeName& name, int start) {
    TTypeSymbol& symbol = types.Types.Add(name.Name, name.Pos, name.Access);
    try {
        auto written = std::make_shared<TWrittenType>();
        written->Form = TWrittenType::TForm::ClassOf;
        FScanner.NextSymbol();
        written->Element = ReadType(TShownNames::AsTypes).Written;
        // The span runs from the word "class" to the end of the referenced name, without the
        // blanks that follow.
        written->Span = {start, FScanner.GetSymbolPos()};
        symbol.Written = std::move(written);
    } catch (const EParseError& error) {
        FOnError(error, nullptr);
    }
    SkipDeclaration(FScanner);
}

void TTypeParser::SkipBrokenType() {
    if (FScanner.Token() != ';')
        FScanner.SkipTo(tk::End, TSkip::Decl, {TSkipOption::Past, TSkipOption::RecordBodies});
    FScanner.Accept(';');
}

// A header that answers false drops the class altogether. After an EParseError the class is still
// inserted, with whatever had been read of it.
void TTypeParser::ParseClass(TDeclaredTypes& types, TClassSymbol* owner, const TTypeName& name) {
    const TToken opener = FScanner.Token();
    // Both positions are taken before NextSymbol, after which they would describe the next token.
    const int openerPos = FScanner.GetTokenPos(), openerEnd = FScanner.GetSourcePos();
    FScanner.NextSymbol();
    if (FScanner.Accept(';'))
        return AddForward(types, name.Name, name.Pos, name.Access, openerPos, openerEnd);
    if (FScanner.Token() == tk::Of)
        return ParseClassReference(types, name, openerPos);

    auto symbol = std::make_unique<TClassSymbol>(name.Name, name.Pos, name.Access);
    symbol->Owner = owner;
    symbol->TypeParams = name.TypeParams;
    // The opener is "type" only for "type helper", which counts as a record here.
    symbol->IsRecord = opener == tk::Record || opener == tk::Type;
    symbol->IsObject = opener == tk::Object;
    symbol->IsPacked = name.Packed;
    try {
        if (!ParseClassHeader(*symbol))
            return SkipBrokenType();
        // The short form "TFoo = class(TBar);" has neither a body nor an "end", so InitialSection,
        // EndPos and AddPos stay unset.
        if (FScanner.Token() == ';') {
            symbol->BottomPos = FScanner.Expect(';');
        } else {
            symbol->InitialSection = symbol->TopPos;
            ParseClassBody(*symbol, opener);
            FinishDeclaration(FScanner, *symbol);
        }
    } catch (const EParseError& error) {
        FOnError(error, nullptr);
        // ParseClassHeader sets TopPos last, so 0 means that the header itself failed and the
        // scanner is still inside it.
        if (symbol->TopPos == 0)
            SkipBrokenType();
    }
    types.Classes.Insert(std::move(symbol));
}

bool TTypeParser::ParseClassHeader(TClassSymbol& symbol) {
    const bool isHelper = AcceptModifier(FScanner, "helper");
    symbol.IsHelper = isHelper;
    symbol.IsSealed = AcceptModifier(FScanner, "sealed");
    if (!symbol.IsSealed)
        symbol.IsAbstract = AcceptModifier(FScanner, "abstract");

    if (FScanner.Accept('(')) {
        if (!ReadAncestor(FScanner, symbol))
            return false;
        while (FScanner.Accept(',')) {
            const auto implemented = ReadHeritage(FScanner, symbol);
            if (!implemented)
                return false;
            // For "class(TBase, IFoo)" Ancestor is "TBase" and Interfaces holds "IFoo", while
            // Heritage lists both in the order written.
            symbol.Interfaces.Add(implemented->Name, implemented->Pos);
        }
        // Stands on the ")", behind the last name of the list.
        symbol.InterfacePos = FScanner.GetTokenPos();
        FScanner.Expect(')');
    }
    if (isHelper) {
        FScanner.Expect(tk::For);
        const int start = FScanner.GetTokenPos();
        // "string" is a reserved word with a token of its own, which ReadAncestorName would not
        // take for a name.
        if (!FScanner.Accept(tk::String) && !ReadAncestorName(FScanner))
            return false;
        symbol.HelperFor = {start, FScanner.GetSymbolPos()};
    }
    symbol.TopPos = FScanner.GetSymbolPos();
    return true;
}

// Errors are caught member by member, so a broken one does not cost the class the members after
// it. The start is noted beforehand to tell Recover where the failed member began.
void TTypeParser::ParseClassBody(TClassSymbol& symbol, TToken opener) {
    TMemberParser members(FScanner, *this, symbol, opener);
    while (!members.AtEnd()) {
        const int start = FScanner.GetTokenPos();
        try {
            members.ParseMember();
        } catch (const EParseError& error) {
            FOnError(error, &symbol);
            members.Recover(start);
        }
    }
    MarkEnd(FScanner, symbol);
}

bool TTypeParser::ParseInterfaceHeader(TInterfaceDeclSymbol& symbol) {
    if (FScanner.Accept('(')) {
        if (!ReadAncestor(FScanner, symbol))
            return false;
        // Further ancestors are read only where CLR is defined; elsewhere a "," is left for the
        // Expect below.
        while (FScanner.IsDefined("CLR") && FScanner.Accept(','))
            if (!ReadHeritage(FScanner, symbol))
                return false;
        FScanner.Expect(')');
    }
    // Taken before the GUID, which therefore lies behind TopPos.
    symbol.TopPos = FScanner.GetSymbolPos();
    if (FScanner.Accept('[')) {
        if (FScanner.Token() == tk::StringLiteral)
            symbol.GUID = FScanner.GetTokenIdent();
        FScanner.SkipTo(']', TSkip::Decl, TSkipOption::Past);
    }
    return true;
}

// Inserted only at the very end: an unreadable header, or a member that is neither a property nor
// a procedure or function, drops the whole interface. Nothing is caught here, so an EParseError
// passes through to the caller of ParseTypes.
void TTypeParser::ParseInterface(TDeclaredTypes& types, const TTypeName& name) {
    const int wordPos = FScanner.GetTokenPos(), wordEnd = FScanner.GetSourcePos();
    FScanner.NextSymbol();
    if (FScanner.Accept(';'))
        return AddForward(types, name.Name, name.Pos, name.Access, wordPos, wordEnd);
    auto symbol = std::make_unique<TInterfaceDeclSymbol>(name.Name, name.Pos, name.Access);
    symbol->TypeParams = name.TypeParams;
    if (!ParseInterfaceHeader(*symbol))
        return SkipBrokenType();

    for (SkipAttributes(FScanner); FScanner.Token() != tk::End; SkipAttributes(FScanner)) {
        if (FScanner.Token() == tk::Property) {
            ParseProperty(FScanner, symbol->Properties, name.Access);
        } else if (FScanner.Token() == tk::Procedure || FScanner.Token() == tk::Function) {
            const int headerPos = FScanner.GetSymbolPos();
            // ReadMethodKind is an argument and so runs first, which leaves the scanner on the
            // name for ReadRoutineName.
            const TRoutineName method = ReadRoutineName(FScanner, ReadMethodKind(FScanner));
            if (auto* signature = ParseMethodDecl(FScanner, symbol->Methods, headerPos, method, name.Access))
                signature->InterfaceMethod = true;
        } else {
            return SkipBrokenType();
        }
    }
    MarkEnd(FScanner, *symbol);
    // Starts on the "end" and passes any hints along with the ";".
    FScanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
    symbol->BottomPos = FScanner.GetSymbolPos();
    types.Interfaces.Insert(std::move(symbol));
}

}  // namespace pellam
