#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "pellam/source-model/semantics/DeclarationParser.h"

// The declarations parser, shared by its sources: the module and its sections (DeclarationParser.cpp), types and
// their members (DeclarationParserTypes.cpp), routines with their headings and bodies (DeclarationParserRoutines.cpp).
namespace pellam::semantics {

using namespace ormic::insight;

/// Ends the reading at a syntax error; what was read stays.
struct ESyntax {
    std::string Message;
    int Position;
};

inline constexpr std::array RoutineDirectives = {
    "virtual",      "dynamic",   "override",       "abstract",         "overload",     "reintroduce",
    "static",       "inline",    "cdecl",          "stdcall",          "pascal",       "register",
    "safecall",     "message",   "external",       "forward",          "assembler",    "export",
    "far",          "near",      "deprecated",     "platform",         "experimental", "library",
    "final",        "dispid",    "varargs",        "unimplemented",    "noreturn",     "winapi",
    "nostackframe", "interrupt", "local",          "iocheck",          "alias",        "cppdecl",
    "mwpascal",     "hardfloat", "ms_abi_default", "sysv_abi_default", "vectorcall",   "enumerator",
    "compilerproc", "rtlproc",   "weakexternal",   "cblock",           "oldfpccall",   "softfloat"};
inline constexpr std::array CallingConventions = {"cdecl",  "stdcall", "pascal",   "register",   "safecall",
                                                  "winapi", "cppdecl", "mwpascal", "vectorcall", "oldfpccall"};
/// Words that the Object Pascal modes reserve and fpc's own and the Turbo Pascal modes leave free as names. A mode set
/// in an include file is not known, so a variable or field may be named by one.
inline constexpr std::array FreeInOtherModes = {"as", "except", "finally", "inline", "is", "on", "out", "raise", "try"};
inline constexpr std::array PropertyWords = {"read",       "write",    "stored",    "default", "nodefault", "index",
                                             "implements", "readonly", "writeonly", "dispid",  "add",       "remove"};

template <size_t N>
bool InWords(std::string_view word, const std::array<const char*, N>& words) {
    return std::ranges::any_of(words, [&](const char* w) { return WordIs(word, w); });
}

/// The index of the END that closes the block whose BEGIN, ASM, CASE or TRY is at `first`, as the parser passes over
/// statements; the number of tokens when none does.
size_t BlockEnd(const std::vector<TSourceToken>& tokens, size_t first);

/// Reads the declarations from a text already cut into tokens.
TParsedUnit ParseTokens(std::shared_ptr<const TSourceTokens> tokens, const std::string& fileName);

class TDeclarationParser {
public:
    TDeclarationParser(const TSourceTokens& tokens, TCodeUnit& unit)
        : F(tokens),
          T(tokens.Tokens()),
          FUnit(unit),
          FEof{tk::EndOfFile, int(tokens.Text().size()), int(tokens.Text().size())} {}

    int ImplementationPos = 0;
    int MainBlockBegin = 0, MainBlockEnd = 0;
    void Parse() {
        ImplementationPos = int(F.Text().size());
        try {
            ParseModule();
        } catch (const ESyntax& e) {
            FUnit.Error = e.Message;
            FUnit.ErrorAt = Spot(e.Position);
        }
    }

private:
    // Tokens

    const TSourceToken& Tok(size_t ahead = 0) const { return FAt + ahead < T.size() ? T[FAt + ahead] : FEof; }
    TToken Kind(size_t ahead = 0) const { return Tok(ahead).Kind; }
    std::string_view Text(size_t ahead = 0) const { return F.TextOf(Tok(ahead)); }
    bool At(char c, size_t ahead = 0) const { return Kind(ahead) == TToken(c); }
    bool AtWord(std::string_view w, size_t ahead = 0) const {
        const TToken k = Kind(ahead);
        return (k == tk::Ident || k == tk::Keyword || k >= tk::Keyword) && k != tk::StringLiteral && k != tk::Number &&
               WordIs(Text(ahead), w);
    }
    bool AtEnd() const { return FAt >= T.size(); }
    void Next() {
        if (FAt < T.size())
            ++FAt;
    }
    bool Accept(char c) {
        if (!At(c))
            return false;
        Next();
        return true;
    }
    bool AcceptWord(std::string_view w) {
        if (!AtWord(w))
            return false;
        Next();
        return true;
    }
    [[noreturn]] void Fail(std::string_view what) const {
        throw ESyntax{std::string(what) + " expected but " +
                          (AtEnd() ? std::string("end of file") : "\"" + std::string(Text()) + "\"") + " found",
                      Tok().Pos};
    }
    void Expect(char c) {
        if (!Accept(c))
            Fail(std::string("\"") + c + "\"");
    }
    bool AtName() const { return IsNameToken(Kind()); }
    std::string Name() {
        if (!AtName())
            Fail("identifier");
        std::string name(Text());
        if (!name.empty() && name[0] == '&')
            name.erase(0, 1);
        Next();
        return name;
    }
    TSourceSpot Spot(int position) const {
        const auto [line, column] = F.LineAndColumnOf(position);
        return {FUnit.FileName, line, column};
    }

    /// The text from one token to before another, its line breaks and runs of blanks made one blank.
    std::string TextFrom(size_t first, size_t end) const;
    /// Passes an expression, to one of the closers at bracket depth 0.
    size_t SkipExpression(std::string_view closers);
    std::string Expression(std::string_view closers);
    TCodeSymbol Declared(TSymbolKind kind, std::string name, int namePos, int declStart, TVisibility visibility);

    // Module

    void ParseModule();
    std::string DottedName();
    void SkipDirectives();
    /// Hint directives, and with `callingConventions` those of a procedural type or a variable, that stand after the
    /// ";" of a declaration, each followed by its own ";".
    bool AtDirectiveAfterSemicolon(bool callingConventions) const;
    void SkipDirectivesAfterSemicolon(bool callingConventions);
    /// A unit's properties: what its code reads and writes through a pair of routines.
    void GlobalProperties(std::vector<TCodeSymbol>& into);
    /// Whether a "[" opens the directives of a routine, `[public, alias: 'Name']`, and not the attributes of what
    /// follows.
    bool AtBracketedDirectives() const;

    // Sections

    /// The declarations of a unit's section, a program or a routine, up to what ends them.
    void Section(TCodeScope& scope, TCodeRoutine* routine, bool interfacePart = false);
    /// One declaration or section word of them; false where they end.
    bool SectionStep(TCodeScope& scope, TCodeRoutine* routine, bool interfacePart);
    /// Keeps the first syntax error of the unit, and moves from the declaration that began at the token `first` and
    /// could not be read to where the next one seems to begin: past the ";" that ends it, its brackets and the bodies
    /// of its types passed over, or onto an END or a section's word that shows its ";" to be missing.
    void Recover(const ESyntax& error, size_t first);
    /// After a routine's heading that could not be read, in a part where routines have bodies: passes its directives
    /// and, unless they make it forward or external, its locals and body.
    void SkipBodyOfBrokenHeading();
    /// Whether the token opens something that an END closes, among declarations.
    bool OpensBody(size_t at) const;
    bool AtRoutineStart() const;
    void SkipAttribute();
    /// From a BEGIN, ASM, CASE or TRY to after its END.
    void SkipBlock();
    void Uses(TCodeScope& scope);
    bool AtSectionEnd() const;
    /// A list of declarations; one that cannot be read is passed over.
    void Constants(std::vector<TCodeSymbol>& into, TVisibility visibility, bool resourceStrings);
    void ConstantDecl(std::vector<TCodeSymbol>& into, TVisibility visibility, bool resourceStrings);
    void Types(std::vector<TCodeSymbol>& into, TVisibility visibility);
    void TypeDecl(std::vector<TCodeSymbol>& into, TVisibility visibility);
    /// An enumeration's values are names of the scope that declares it too.
    void AddEnumValues(std::vector<TCodeSymbol>& into, const TCodeSymbol& type);
    std::vector<std::string> GenericParams();
    void Variables(std::vector<TCodeSymbol>& into, TSymbolKind kind, TVisibility visibility, bool classMember);
    /// `A, B: T [= value] [directives];`
    void FieldGroup(std::vector<TCodeSymbol>& into, TSymbolKind kind, TVisibility visibility, bool classMember,
                    std::string_view closers);

    // Types

    /// A type where it is used or declared. `name` is that of the type being declared, if any.
    TTypeRef TypeRef(const std::string& name);
    /// A class, object, record or interface, from its keyword.
    std::shared_ptr<TCodeType> Structured(const std::string& name);
    /// The members up to the type's END; one that cannot be read is passed over.
    void Members(TCodeType& type, TVisibility visibility, const std::string& typeName);
    void Member(TCodeType& type, TVisibility& visibility);
    /// `case [Tag:] T of 1: (fields); 2, 3: (fields);` up to the record's END.
    void VariantPart(TCodeType& type, TVisibility visibility);
    void Property(TCodeType& type, TVisibility visibility, bool classMember, int declStart);

    // Routines

    void ParamList(std::vector<TCodeParam>& params, char closer);
    void Params(std::vector<TCodeParam>& params);
    /// A routine's heading with its directives, from its first word.
    TCodeSymbol Heading(TVisibility visibility, bool implementation);
    bool AtDirective(bool implementation) const;
    /// A routine of a unit, program or routine: its declaration, or its implementation with what that declares.
    void Routine(TCodeScope& scope, bool interfacePart);
    static bool SameParams(const TCodeRoutine& a, const TCodeRoutine& b);
    TCodeSymbol* Match(std::vector<TCodeSymbol>& symbols, const TCodeSymbol& body);
    TCodeSymbol* FindDeclaration(TCodeScope& scope, const TCodeSymbol& body);
    /// A class of the unit by its dotted path, nested classes included.
    TCodeType* FindClass(std::string_view path);

    /// The symbols of one of the unit's own scopes by name, so that a unit of many routines is read in linear time.
    /// Symbols are only ever added at the end of those scopes, so the index catches up with them when asked.
    class TNameIndex {
    public:
        explicit TNameIndex(const std::vector<TCodeSymbol>& symbols) : FSymbols(symbols) {}
        /// The positions in the scope of the symbols of that name, in the order of declaration.
        const std::vector<size_t>& Named(std::string_view name);

    private:
        const std::vector<TCodeSymbol>& FSymbols;
        size_t FIndexed = 0;
        std::unordered_map<std::string, std::vector<size_t>> FPositions;
    };
    /// The index of the scope when it is one of the unit's own, null for a routine's locals.
    TNameIndex* IndexOf(const std::vector<TCodeSymbol>& symbols);

    const TSourceTokens& F;
    const std::vector<TSourceToken>& T;
    TCodeUnit& FUnit;
    TSourceToken FEof;
    size_t FAt = 0;
    /// Whether the heading being read is one of the unit's routines, not of a type's.
    bool FGlobalHeading = false;
    TNameIndex FInterfaceNames{FUnit.Interface.Symbols}, FImplementationNames{FUnit.Implementation.Symbols};
};

}  // namespace pellam::semantics
