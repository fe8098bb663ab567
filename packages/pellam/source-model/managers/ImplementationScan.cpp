/*
 * Reads the implementation part of a unit and records, on class symbols that exist already, where
 * their methods and names stand. ParseMethodImpls goes from routine to routine until the unit's
 * closing block or section. ParseToEOF reads on from the scanner's current token and looks for
 * class names in code and in string literals. Two kinds of position are kept: AddNamePosition gets
 * the start of the full class name, and ClassNamePositions the start of the part after "T" or
 * another prefix. Names that match no class are passed over.
 */
#include "pellam/source-model/managers/ImplementationScan.h"

#include "pellam/source-model/parsing/Routines.h"

namespace pellam {
namespace {

constexpr TTokenSet MethodWords{tk::Procedure, tk::Function, tk::Constructor, tk::Destructor};

constexpr std::string_view ClassIdPrefix = "CLASS_";
constexpr std::string_view FactorySuffix = "Factory";
/// A repository id is "IDL:Module/NameFactory:1.0".
constexpr std::string_view RepositoryPrefix = "IDL:", RepositorySuffix = "Factory:1.0";

int SizeOf(std::string_view text) {
    return static_cast<int>(text.size());
}

}  // namespace

// Tries the identifier as it stands, then "CLASS_Foo" as "TFoo". The position noted is where "Foo"
// begins: "TFoo" at 50 gives 51, and "CLASS_Foo" at 50 gives 56. Null when no class matches.
TClassSymbol* NoteClassName(const TSymbolTable<TClassSymbol>& classes, std::string_view ident, int position) {
    int prefixSize = 1;
    TClassSymbol* symbol = classes.FindSymbol(ident);
    if (!symbol && StartsText(ident, ClassIdPrefix)) {
        prefixSize = SizeOf(ClassIdPrefix);
        symbol = classes.FindSymbol(Concat({"T", ident.substr(prefixSize)}));
    }
    if (symbol)
        symbol->ClassNamePositions.push_back(position + prefixSize);
    return symbol;
}

// Answers true with StatementPos set at the unit's closing block or section, and false when the
// text ends first.
bool TImplementationScan::ParseMethodImpls() {
    while (FScanner.Token() != tk::EndOfFile) {
        const int position = FScanner.GetTokenPos();
        switch (FScanner.Token()) {
            case tk::Initialization: InitPos = FScanner.GetSourcePos(); [[fallthrough]];
            case tk::Finalization: StatementPos = position; return true;
            case tk::Begin:
                // The body of a routine that is of no interest, or the unit's own block.
                FScanner.SkipTo(tk::End, TSkip::Body, TSkipOption::First);
                // If the skip stopped at something else, the loop looks at that token afresh. At
                // an "end", the case below checks for the "." that marks the unit's own block.
                if (FScanner.Token() != tk::End)
                    break;
                [[fallthrough]];
            case tk::End:
                if (FScanner.NextSymbol() != '.')
                    break;
                // For "begin ... end." this is the place of "begin", taken before the skip; for a
                // bare "end." it is that of "end".
                StatementPos = position;
                return true;
            case tk::Class:
            case tk::Procedure:
            case tk::Function:
            case tk::Constructor:
            case tk::Destructor: ParseRoutine(); break;
            default: FScanner.NextSymbol();
        }
    }
    return false;
}

// Sorts a routine by its name. One of no interest is left partly read, and ParseMethodImpls skips
// its body on reaching "begin".
void TImplementationScan::ParseRoutine() {
    const int start = FScanner.GetTokenPos();
    const bool isClassMethod = FScanner.Accept(tk::Class);
    // Something other than a routine can follow "class"; ParseMethodImpls goes on from that token.
    if (!MethodWords.Has(FScanner.Token()))
        return;
    const TMethodKind kind = ParseMethodKind(FScanner, isClassMethod);
    if (FScanner.NextSymbol() != tk::Ident)
        return;

    const int namePos = FScanner.GetTokenPos();
    const std::string name = FScanner.ExpectIdent();
    if (TClassSymbol* symbol = FClasses.FindSymbol(name)) {
        // Without a "." and a method name after it, this is a plain routine that merely shares the
        // class's name.
        if (FScanner.Accept('.') && FScanner.Token() == tk::Ident) {
            symbol->AddNamePosition(namePos);
            ParseMethod(*symbol, start, kind);
        }
    } else if (SameText(name, "ServiceController")) {
        ParseServiceController();
    } else if (TClassSymbol* form = FClasses.FindSymbol("T" + name)) {
        ParseFormAccessor(*form, namePos);
    }
}

void TImplementationScan::ParseMethod(TClassSymbol& symbol, int start, TMethodKind kind) {
    const TRoutineName name = ReadRoutineName(FScanner, kind);
    const TMethodSymbol* method = symbol.Methods.FindSymbol(name.Name);
    const auto repeated = method ? ParseRepeatedHeading(FScanner, *method, kind) : std::nullopt;
    // A heading that matches no declared method is dropped, and its body is then skipped like that
    // of any other routine.
    if (!repeated || !repeated->Signature)
        return;
    symbol.Implementing(*method);
    SetImplementationHeading(FScanner, *repeated->Signature, start, name.NamePos);
    // An external method has no body, so what follows its heading must not be read as one.
    if (!repeated->Heading.Method.Directives.Has(TProcedureDirective::External))
        ParseRoutineBody(FScanner, *repeated->Signature);
}

/// Its body starts with the variable of the service.
void TImplementationScan::ParseServiceController() {
    // The heading and its directives have to be passed before "begin" can be accepted. If the body
    // starts with "Foo" and there is a class "TFoo", the position of "Foo" is noted.
    FScanner.SkipTo(';', TSkip::Decl, TSkipOption::Past);
    ParseDirectiveRun(FScanner);
    if (FScanner.Accept(tk::Begin) && FScanner.Token() == tk::Ident)
        NoteBaseName(FScanner.TokenText(), FScanner.GetTokenPos());
}

/// `function Form1: TForm1;` stands in place of a form's variable.
void TImplementationScan::ParseFormAccessor(TClassSymbol& symbol, int namePos) {
    if (FScanner.Accept(':') && FScanner.AtWord(symbol.GetIdent())) {
        // The routine's name is the class name without "T", so its start goes here unshifted,
        // while the type after the colon is the full name.
        symbol.ClassNamePositions.push_back(namePos);
        symbol.AddNamePosition(FScanner.GetTokenPos());
        FScanner.NextSymbol();
    }
    if (!FScanner.Accept(';') || !FScanner.Accept(tk::Begin))
        return;
    constexpr TTokenSet Ends{tk::EndOfFile, tk::Procedure, tk::Function, tk::End, tk::Initialization};
    // The token that ends the loop is not consumed, so ParseMethodImpls continues with it.
    for (; !Ends.Has(FScanner.Token()); FScanner.NextSymbol())
        if (FScanner.AtWord(symbol.GetIdent()))
            symbol.AddNamePosition(FScanner.GetTokenPos());
}

void TImplementationScan::ParseToEOF() {
    // Stays set once a factory class has been read, so each known class named after that is marked
    // as having one.
    bool factorySeen = false;
    std::string_view previous;
    int previousPos = 0;
    for (; FScanner.Token() != tk::EndOfFile; FScanner.NextToken()) {
        const std::string_view text = FScanner.TokenText();
        const int position = FScanner.GetTokenPos();
        // An empty literal is passed over. The closing quote is dropped only if there is one, as a
        // literal may be unterminated, and the position moves past the opening quote.
        if (FScanner.Token() == tk::StringLiteral && text.size() > 2)
            NoteLiteral(text.substr(1, text.size() - (text.ends_with('\'') ? 2 : 1)), position + 1);
        if (FScanner.Token() != tk::Ident)
            continue;

        if (IndexText(text, {"TCorbaTesselComponentFactory", "TCorbaComObjectFactory", "TCorbaObjectFactory"}) >= 0) {
            factorySeen = true;
        } else if (TClassSymbol* symbol = NoteClassName(FClasses, text, position)) {
            symbol->HasCorbaFactory = factorySeen;
            // In arguments such as "IFoo, TFoo" the identifier just before the class is its
            // interface. Literals in between do not change which identifier came last.
            if (TInterfaceSymbol* implemented = symbol->Interfaces.FindSymbol(previous))
                implemented->FactoryPos = previousPos;
        }
        previous = text;
        previousPos = position;
    }
}

// Tries "Foo", "TFoo", "FooFactory" and a repository id in turn. As the plain form goes first,
// "FooFactory" names a class "TFooFactory" if there is one, and "TFoo" only otherwise.
void TImplementationScan::NoteLiteral(std::string_view text, int position) {
    if (NoteBaseName(text, position))
        return;
    if (TClassSymbol* symbol = StartsText(text, "T") ? FClasses.FindSymbol(text) : nullptr) {
        symbol->ClassNamePositions.push_back(position + 1);
    } else if (EndsText(text, FactorySuffix)) {
        NoteBaseName(text.substr(0, text.size() - FactorySuffix.size()), position);
    } else if (StartsText(text, RepositoryPrefix) && EndsText(text, RepositorySuffix)) {
        // "IDL:Bank/AccountFactory:1.0" becomes "Bank/Account", which starts four characters
        // further on.
        text.remove_prefix(RepositoryPrefix.size());
        text.remove_suffix(RepositorySuffix.size());
        NoteRepositoryId(text, position + SizeOf(RepositoryPrefix));
    }
}

// For "Bank/Account" at 105 the name starts at offset 5, so 110 is noted for "TAccount", with
// "Bank" at 105 as its module. Without a slash the whole text is the name and the module stays as
// it was.
void TImplementationScan::NoteRepositoryId(std::string_view path, int position) {
    const size_t slash = path.find('/');
    const int nameOffset = slash == std::string_view::npos ? 0 : static_cast<int>(slash) + 1;
    TClassSymbol* symbol = NoteBaseName(path.substr(nameOffset), position + nameOffset);
    if (symbol && nameOffset > 0) {
        symbol->FactoryModule = path.substr(0, slash);
        symbol->FactoryModulePos = position;
    }
}

// The position is noted unshifted, because the text given has no "T" in front. Null when there is
// no such class, which lets NoteLiteral try its next form.
TClassSymbol* TImplementationScan::NoteBaseName(std::string_view baseName, int position) {
    TClassSymbol* symbol = FClasses.FindSymbol(Concat({"T", baseName}));
    if (symbol)
        symbol->ClassNamePositions.push_back(position);
    return symbol;
}

}  // namespace pellam
