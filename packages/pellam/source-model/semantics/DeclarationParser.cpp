/*
 * Turns the tokens of a Pascal source into a TCodeUnit of symbols, types and routines. ParseTokens
 * runs the parser, then names the unit, links it and gathers the routines that have bodies.
 * ParseModule reads the heading and hands each part to Section, whose steps move one shared token
 * index, FAt. A syntax error travels as ESyntax to the loop around the failed declaration, where
 * Recover moves FAt beyond it and reading goes on. Statements are not parsed: blocks are passed by
 * matching END, and their offsets are kept.
 */
#include "pellam/source-model/semantics/DeclarationParserPrivate.h"

#include <algorithm>
#include <utility>

#include "compiler/CompilerModes.h"

namespace pellam::semantics {

// Takes token indexes, the end excluded, and copies the source between them with each run of white
// space made one blank, so "1  +   2" gives "1 + 2". An empty span, or one that starts beyond the
// tokens, gives an empty string.
std::string TDeclarationParser::TextFrom(size_t first, size_t end) const {
    if (first >= end || first >= T.size())
        return {};
    // The end is clamped to the token count. As first lies below both, the index less one is
    // valid.
    const int from = F.WrittenAt(first).first, to = F.WrittenAt(std::min(end, T.size()) - 1).second;
    std::string text;
    bool blank = false;
    for (int i = from; i < to; ++i) {
        const char c = F.Text()[size_t(i)];
        if (std::isspace(static_cast<unsigned char>(c))) {
            // White space at the start sets no blank, and at the end the blank is not written,
            // since no character follows it.
            blank = !text.empty();
            continue;
        }
        if (blank)
            text += ' ';
        blank = false;
        text += c;
    }
    return text;
}

// Moves to the first of the closers that stands outside brackets and stays on it, for the caller
// to accept. Outside brackets it also stops at END, BEGIN, IMPLEMENTATION or a closing bracket
// that nothing opened, so a missing ";" does not carry it out of the block. With ";" as the closer
// and "(X: 1; Y: 2);" as the text, the inner ";" is met at depth 1 and the last one is the stop.
size_t TDeclarationParser::SkipExpression(std::string_view closers) {
    int depth = 0;
    while (!AtEnd()) {
        const TToken k = Kind();
        // Codes below 128 are single characters. Without that test, the cast to char could make a
        // reserved word's code look like one of the closers.
        if (depth == 0 && k < 128 && closers.find(char(k)) != std::string_view::npos)
            break;
        if (depth == 0 && (k == tk::End || k == tk::Begin || k == tk::Implementation))
            break;
        if (k == '(' || k == '[')
            ++depth;
        if (k == ')' || k == ']') {
            if (depth == 0)
                break;
            --depth;
        }
        Next();
    }
    return FAt;
}

// The start is noted first because SkipExpression moves FAt; the closer is neither read nor part
// of the text.
std::string TDeclarationParser::Expression(std::string_view closers) {
    const size_t first = FAt;
    return TextFrom(first, SkipExpression(closers));
}

// The name and the declaration have separate positions because the comment is sought above the
// whole declaration, which in "generic TList<T>" or for the B of "A, B: Integer" starts before the
// name.
TCodeSymbol TDeclarationParser::Declared(TSymbolKind kind, std::string name, int namePos, int declStart,
                                         TVisibility visibility) {
    TCodeSymbol s;
    s.Kind = kind;
    s.Name = std::move(name);
    s.Declared = Spot(namePos);
    s.Comment = F.CommentAbove(declStart);
    s.Visibility = visibility;
    return s;
}

void TDeclarationParser::ParseModule() {
    const bool isUnit = AtWord("unit");
    if (isUnit || AtWord("program") || AtWord("library") || AtWord("package")) {
        FUnit.Kind = isUnit              ? TUnitKind::Unit
                     : AtWord("program") ? TUnitKind::Program
                     : AtWord("library") ? TUnitKind::Library
                                         : TUnitKind::Package;
        const int declStart = Tok().Pos;
        Next();
        const int namePos = Tok().Pos;
        FUnit.Name = DottedName();
        FUnit.Declared = Spot(namePos);
        FUnit.Comment = F.CommentAbove(declStart);
        // The list in "program P(Input, Output);" is passed without being kept.
        if (Accept('('))
            SkipExpression(")"), Accept(')');
        SkipDirectives();
        Expect(';');
    } else {
        // Without a heading the text is a program whose name stays empty; ParseTokens then takes
        // the name from the file.
        FUnit.Kind = TUnitKind::Program;
    }
    // A module that is no unit has a single part, which is kept in the Interface scope.
    if (FUnit.Kind != TUnitKind::Unit) {
        Section(FUnit.Interface, nullptr);
        return;
    }
    // The words INTERFACE and IMPLEMENTATION may stand in an include file, which is not read, with the declarations
    // that follow them there: what stands in the unit's own text is read as if they were in it.
    if (Kind() == tk::Interface)
        Next();
    Section(FUnit.Interface, nullptr, true);
    // An END with "." after it closes the unit; another END at this level is a stray one.
    const auto atStrayEnd = [this] { return Kind() == tk::End && !At('.', 1); };
    // An END that closes no block of the interface closes a routine's body, which only an implementation has.
    if (Kind() != tk::Implementation && !atStrayEnd())
        return;
    // After a stray END this is the position of the END itself, which the loop below then passes.
    ImplementationPos = Tok().Pos;
    if (Kind() == tk::Implementation)
        Next();
    // Each further turn has passed one END, so the loop comes to a close at "end.", at another
    // word that stops Section, or at the end of the tokens.
    for (;;) {
        Section(FUnit.Implementation, nullptr);
        if (!atStrayEnd())
            return;
        // An END whose block an include file opened.
        Next();
        Accept(';');
    }
}

std::string TDeclarationParser::DottedName() {
    std::string name = Name();
    // The dot is taken only together with a name after it; otherwise it stays for the caller.
    while (At('.') && IsNameToken(Kind(1))) {
        Next();
        name += '.' + Name();
    }
    return name;
}

void TDeclarationParser::SkipDirectives() {
    while (AtWord("deprecated") || AtWord("platform") || AtWord("experimental") || AtWord("library")) {
        Next();
        if (Kind() == tk::StringLiteral)
            Next();
    }
}

// Looks ahead without moving. It knows two shapes: a word and ";", or "deprecated", a message and
// ";". Visibility words are refused, as they begin a new part of a class.
bool TDeclarationParser::AtDirectiveAfterSemicolon(bool callingConventions) const {
    const std::string_view word = Text();
    if (WordIs(word, "deprecated") && Kind(1) == tk::StringLiteral && At(';', 2))
        return true;
    if (!At(';', 1) || !IsNameToken(Kind()) || IsVisibilityToken(Kind()) || AtWord("strict"))
        return false;
    // No declaration is a name and ";" alone: one that is no directive stands for one, as a macro does.
    return callingConventions || WordIs(word, "deprecated") || WordIs(word, "platform") ||
           WordIs(word, "experimental") || WordIs(word, "unimplemented");
}

void TDeclarationParser::SkipDirectivesAfterSemicolon(bool callingConventions) {
    while (AtDirectiveAfterSemicolon(callingConventions)) {
        Next();
        if (Kind() == tk::StringLiteral)
            Next();
        // This is the ";" that the loop's test has seen.
        Next();
    }
}

// Reads declarations into the scope until a step answers false. The routine is the one whose
// locals and body are being read, or null at the level of the module.
void TDeclarationParser::Section(TCodeScope& scope, TCodeRoutine* routine, bool interfacePart) {
    while (!AtEnd()) {
        const size_t first = FAt;
        try {
            if (!SectionStep(scope, routine, interfacePart))
                return;
        } catch (const ESyntax& error) {
            // AtRoutineStart looks at FAt, so FAt is set back to the start of the declaration for
            // that question and then restored: Recover needs the place of the failure.
            const size_t failed = std::exchange(FAt, first);
            const bool heading = AtRoutineStart();
            FAt = failed;
            Recover(error, first);
            // The heading of a routine that has a body is followed by its locals and its statements.
            if (heading && !interfacePart)
                SkipBodyOfBrokenHeading();
        }
    }
}

// Reads one declaration or one list of them. It answers false when the scope is done: after a
// BEGIN or ASM block, or at a word that belongs to the caller and is left unread.
bool TDeclarationParser::SectionStep(TCodeScope& scope, TCodeRoutine* routine, bool interfacePart) {
    const TToken k = Kind();
    if (k == tk::Uses) {
        Uses(scope);
    } else if (k == tk::Const || k == tk::ResourceString) {
        Next();
        Constants(scope.Symbols, TVisibility::Default, k == tk::ResourceString);
    } else if (k == tk::Type) {
        Next();
        Types(scope.Symbols, TVisibility::Default);
    } else if (k == tk::Var || k == tk::ThreadVar) {
        Next();
        Variables(scope.Symbols, TSymbolKind::Variable, TVisibility::Default, false);
    } else if (k == tk::Label || k == tk::Exports) {
        SkipExpression(";");
        Expect(';');
    } else if (AtRoutineStart()) {
        Routine(scope, interfacePart);
    } else if (k == '[') {
        SkipAttribute();
    } else if (k == tk::Begin || k == tk::Asm) {
        if (!routine) {
            // A program's or library's own statements.
            MainBlockBegin = Tok().Pos;
            SkipBlock();
            // The end is where the last token passed begins, which is the closing END, or the
            // length of the text when no token is left.
            MainBlockEnd = FAt > 0 && !(AtEnd() && Kind(0) != tk::End) ? T[FAt - 1].Pos : int(F.Text().size());
            return false;
        }
        // Both bounds are offsets in the text, not token indexes: where BEGIN or ASM starts, and
        // where its END starts.
        routine->BodyBegin = size_t(Tok().Pos);
        SkipBlock();
        routine->BodyEnd = size_t(FAt > 0 ? T[FAt - 1].Pos : 0);
        if (AtEnd() && FAt > 0 && Kind(0) != tk::End)
            routine->BodyEnd = F.Text().size();
        return false;
    } else if (k == tk::Property) {
        GlobalProperties(scope.Symbols);
    } else if (k == tk::Implementation || k == tk::Initialization || k == tk::Finalization || k == tk::End) {
        return false;
    } else if (!routine) {
        // Words that start no declaration are passed over, as the editor's parser does: they may be text that a
        // condition set in an include file, which is not read, leaves out.
        Next();
    } else {
        // Among the locals of a routine an unknown word is an error, which Section catches and
        // recovers from.
        Fail("declaration");
    }
    return true;
}

// Whether the token at that index starts something that a later END closes. It works on indexes
// and leaves FAt alone, since Recover asks it about tokens on both sides of the failure.
bool TDeclarationParser::OpensBody(size_t at) const {
    const TToken k = T[at].Kind;
    const TToken before = at > 0 ? T[at - 1].Kind : tk::EndOfFile;
    const TToken after = at + 1 < T.size() ? T[at + 1].Kind : tk::EndOfFile;
    if (k == tk::Begin || k == tk::Try || k == tk::Asm || k == tk::Record)
        return true;
    // "of object" completes the type of a method pointer and has no END.
    if (k == tk::Object)
        return before != tk::Of;
    // INTERFACE opens a body only after "=", as in "IFoo = interface"; elsewhere it is the section
    // word.
    if (k != tk::Class && k != tk::DispInterface && !(k == tk::Interface && before == '='))
        return false;
    // "class;", "class of", "class function" and "class(TBase);" open nothing; nor does "interface;".
    if (after == ';' || after == tk::Of || after == tk::Procedure || after == tk::Function ||
        after == tk::Constructor || after == tk::Destructor || after == tk::Operator || after == tk::Var ||
        after == tk::Property || after == tk::ThreadVar)
        return false;
    if (after != '(')
        return true;
    // Finds the ")" of the ancestor list: "class(TBase);" is complete, while "class(TBase) X:
    // Byte; end;" has a body. A list that does not close counts as having none.
    int depth = 0;
    for (size_t i = at + 1; i < T.size(); ++i) {
        if (T[i].Kind == '(')
            ++depth;
        else if (T[i].Kind == ')' && --depth == 0)
            return i + 1 >= T.size() || T[i + 1].Kind != ';';
    }
    return false;
}

// Finds where reading can go on after the declaration that began at first. The scan starts there
// and not at the failure, so that bodies opened earlier are known. Take "TA = record B: Integer C:
// Byte; end;" failing at C, token 6: RECORD at 2 is pushed, the ";" at 9 lies inside it, END at 10
// pops it, and the ";" at 11 sets FAt to 12. FAt ends above first, or at the end of the tokens, so
// the calling loops make progress.
void TDeclarationParser::Recover(const ESyntax& error, size_t first) {
    // The unit keeps its first error; later ones are recovered from without being noted.
    if (FUnit.Error.empty()) {
        FUnit.Error = error.Message;
        FUnit.ErrorAt = Spot(error.Position);
    }
    const size_t failed = std::max(FAt, first);
    std::vector<TToken> open;  // what each END to come closes
    int brackets = 0;
    for (size_t i = first; i < T.size(); ++i) {
        const TToken k = T[i].Kind;
        const bool sectionWord = k == tk::Implementation || k == tk::Initialization || k == tk::Finalization ||
                                 k == tk::Begin || k == tk::Type || k == tk::Uses || k == tk::End;
        if (brackets > 0 && sectionWord) {
            // A bracket that never closed: the declaration ends here.
            if (i >= failed && i > first) {
                FAt = i;
                return;
            }
            // Up to the failure such a word does not end the declaration; the count of brackets
            // just starts again.
            brackets = 0;
        }
        if (open.empty() && i >= failed && i > first && (k == tk::Begin || k == tk::Asm)) {
            FAt = i;  // the statements of a routine whose heading is broken, or of a program
            return;
        }
        if (k == '(' || k == '[') {
            // While a bracket is open the tests further down are passed by, so a ";" between
            // parameters ends nothing.
            ++brackets;
        } else if (k == ')' || k == ']') {
            // A surplus closer must not make the count negative, or the next opener would bring it
            // to 0 and go unnoticed.
            brackets = std::max(brackets - 1, 0);
        } else if (brackets > 0) {
        } else if (k == tk::End) {
            if (open.empty()) {
                // The END of what holds the declaration.
                FAt = std::max(i, first + 1);
                return;
            }
            open.pop_back();
        } else if (k == tk::Case && !open.empty() && open.back() != tk::Record && open.back() != tk::Object &&
                   open.back() != tk::Class) {
            open.push_back(k);  // a statement's; a variant part ends with its record
        } else if (OpensBody(i)) {
            // The kinds that the CASE test above tells apart are kept as they are; the others go
            // in as BEGIN.
            open.push_back(k == tk::Record || k == tk::Object || k == tk::Class ? k : tk::Begin);
        } else if (open.empty() && i >= failed) {
            if (k == ';') {
                FAt = i + 1;
                return;
            }
            const bool declarationWord = sectionWord || k == tk::Var || k == tk::Const || k == tk::ThreadVar ||
                                         k == tk::ResourceString || k == tk::Label || k == tk::Exports ||
                                         IsVisibilityToken(k);
            // Where the ";" is missing, the opening word of the next declaration ends this one.
            // The token at first is exempt, since the failed declaration may itself begin with
            // such a word.
            if (i > first && declarationWord) {
                FAt = i;
                return;
            }
        }
    }
    FAt = T.size();
}

// Runs with FAt after the broken heading. Directives and attributes are passed first; "external"
// or "forward" among them means that no body follows.
void TDeclarationParser::SkipBodyOfBrokenHeading() {
    bool bodyElsewhere = false;
    for (;;) {
        if (AtBracketedDirectives()) {
            SkipAttribute();
        } else if (AtName() && InWords(Text(), RoutineDirectives)) {
            bodyElsewhere = bodyElsewhere || AtWord("external") || AtWord("forward");
            SkipExpression(";");
        } else {
            break;
        }
        Accept(';');
    }
    if (bodyElsewhere || AtEnd() || Kind() == tk::Implementation || Kind() == tk::Initialization ||
        Kind() == tk::Finalization || Kind() == tk::End)
        return;
    // A throwaway routine and scope let Section read the locals, nested routines included, and
    // stop after the body in its usual way. What they gathered is dropped.
    TCodeRoutine unread;
    TCodeScope locals;
    Section(locals, &unread);
    Accept(';');
}

bool TDeclarationParser::AtRoutineStart() const {
    const TToken k = Kind();
    if (k == tk::Procedure || k == tk::Function || k == tk::Constructor || k == tk::Destructor)
        return true;
    // A global operator may be "=" or ":=" itself; a name Operator is followed by ":", or by "=" and no parameters.
    if (k == tk::Operator && (!At(':', 1) || At('=', 2)) && (!At('=', 1) || At('(', 2)))
        return true;
    if (k == tk::Class)
        return Kind(1) == tk::Procedure || Kind(1) == tk::Function || Kind(1) == tk::Operator ||
               Kind(1) == tk::Constructor || Kind(1) == tk::Destructor;
    // CLASS may stand between "generic" and the routine word, which is then two tokens ahead.
    const size_t generic = Kind(1) == tk::Class ? 2 : 1;
    return AtWord("generic") && (Kind(generic) == tk::Procedure || Kind(generic) == tk::Function);
}

// Starts on the "[". SkipExpression counts the brackets inside, and a missing "]" is no error.
void TDeclarationParser::SkipAttribute() {
    Next();
    SkipExpression("]");
    Accept(']');
}

// Answers the index of the END that closes the block at first, or the token count if there is
// none. In "begin case X of 1: Y; end; end" the depth goes 1, 2, 1, 0, so the second END is the
// answer. REPEAT is not counted, since UNTIL closes it.
size_t BlockEnd(const std::vector<TSourceToken>& tokens, size_t first) {
    int depth = 0;
    for (size_t i = first; i < tokens.size(); ++i) {
        const TToken k = tokens[i].Kind;
        if (k == tk::Begin || k == tk::Case || k == tk::Try || k == tk::Asm || k == tk::Record)
            ++depth;
        else if (k == tk::End && --depth <= 0)
            return i;
    }
    return tokens.size();
}

void TDeclarationParser::SkipBlock() {
    // Goes one past the END. The clamp is for a block that does not close, where BlockEnd has
    // already given the token count.
    FAt = std::min(BlockEnd(T, FAt) + 1, T.size());
}

void TDeclarationParser::Uses(TCodeScope& scope) {
    Next();
    while (!AtEnd() && !At(';')) {
        TUsedUnit used;
        used.Declared = Spot(Tok().Pos);
        used.Name = DottedName();
        if (Kind() == tk::In) {
            Next();
            if (Kind() == tk::StringLiteral) {
                const auto literal = Text();
                // Cuts off the quotes: 'a.pas' has 7 characters with them, and 5 are taken from
                // index 1. A lone quote gives an empty name.
                used.InFile = std::string(literal.substr(1, literal.size() >= 2 ? literal.size() - 2 : 0));
                Next();
            }
        }
        // Stored before the ";" is checked, so the units read so far survive an error there.
        scope.Uses.push_back(std::move(used));
        if (!Accept(','))
            break;
    }
    Expect(';');
}

// Tells whether a list of constants, types or variables is over, without reading the word that
// ends it. Visibility words, CLASS and CASE count too, as they begin the next part of a class or
// record.
bool TDeclarationParser::AtSectionEnd() const {
    const TToken k = Kind();
    return AtEnd() || k == tk::Const || k == tk::Type || k == tk::Var || k == tk::ThreadVar ||
           k == tk::ResourceString || k == tk::Begin || k == tk::Asm || k == tk::Implementation ||
           k == tk::Initialization || k == tk::Finalization || k == tk::End || k == tk::Label || k == tk::Uses ||
           k == tk::Exports || k == tk::Property || k == tk::Case || AtRoutineStart() || k == tk::Class ||
           IsVisibilityToken(k) || AtWord("strict");
}

void TDeclarationParser::Constants(std::vector<TCodeSymbol>& into, TVisibility visibility, bool resourceStrings) {
    while (!AtSectionEnd()) {
        // The error is caught here rather than in Section, so a bad constant costs just itself and
        // the list goes on under the same CONST.
        const size_t first = FAt;
        try {
            ConstantDecl(into, visibility, resourceStrings);
        } catch (const ESyntax& error) {
            Recover(error, first);
        }
    }
}

void TDeclarationParser::ConstantDecl(std::vector<TCodeSymbol>& into, TVisibility visibility, bool resourceStrings) {
    if (At('[')) {
        SkipAttribute();
        return;
    }
    // Taken before the call below, because Name() moves on and C++ does not fix the order in which
    // arguments are evaluated.
    const int declStart = Tok().Pos;
    auto s = Declared(TSymbolKind::Constant, Name(), declStart, declStart, visibility);
    s.ResourceString = resourceStrings;
    if (Accept(':'))
        s.Type = TypeRef(s.Name);
    if (Accept('='))
        s.Value = Expression(";");
    SkipDirectives();
    Expect(';');
    // Added last, so that a constant that fails before its ";" is not listed.
    into.push_back(std::move(s));
}

void TDeclarationParser::Types(std::vector<TCodeSymbol>& into, TVisibility visibility) {
    while (!AtSectionEnd()) {
        const size_t first = FAt;
        try {
            TypeDecl(into, visibility);
        } catch (const ESyntax& error) {
            Recover(error, first);
        }
    }
}

void TDeclarationParser::TypeDecl(std::vector<TCodeSymbol>& into, TVisibility visibility) {
    if (At('[')) {
        SkipAttribute();
        return;
    }
    const int declStart = Tok().Pos;
    AcceptWord("generic");
    const int namePos = Tok().Pos;
    auto s = Declared(TSymbolKind::Type, Name(), namePos, declStart, visibility);
    std::vector<std::string> generics;
    if (At('<'))
        generics = GenericParams();
    Expect('=');
    TTypeRef ref = TypeRef(s.Name);
    // A type written out in place brings its own definition, which then gets the declared name. A
    // reference to another type, as in "TA = TB", gets a new Alias definition that points to it.
    if (ref.Inline) {
        s.Definition = ref.Inline;
    } else {
        s.Definition = std::make_shared<TCodeType>();
        s.Definition->Kind = TTypeKind::Alias;
        s.Definition->Target = ref;
        s.Definition->Text = ref.Name;
    }
    s.Definition->Name = s.Name;
    s.Definition->GenericParams = std::move(generics);
    SkipDirectives();
    if (!s.Definition->Forward || !At(';'))
        Expect(';');
    else
        Next();
    // In "TProc = procedure; stdcall;" the convention after the ";" still belongs to the type.
    SkipDirectivesAfterSemicolon(true);
    // The values of an enumeration are names of the enclosing scope, and go in ahead of their
    // type.
    AddEnumValues(into, s);
    into.push_back(std::move(s));
}

void TDeclarationParser::GlobalProperties(std::vector<TCodeSymbol>& into) {
    Next();
    // Like a section, the word may stand for several. The unit's code reads and writes each as a variable.
    do {
        const int declStart = Tok().Pos;
        auto s = Declared(TSymbolKind::Variable, Name(), declStart, declStart, TVisibility::Default);
        // An indexed property, such as "Items[I: Integer]: Byte", has "[" here, so its type stays
        // unset and the skip below passes the rest.
        if (Accept(':'))
            s.Type = TypeRef({});
        SkipExpression(";");
        Expect(';');
        SkipDirectivesAfterSemicolon(false);
        into.push_back(std::move(s));
    } while (AtName() && (At(':', 1) || At('[', 1)) && !AtSectionEnd());
}

// Copies the members of an enumeration into the scope around the type, where Pascal code may name
// them without it. A copy refers to the type by name or, if the type has none, straight to its
// definition.
void TDeclarationParser::AddEnumValues(std::vector<TCodeSymbol>& into, const TCodeSymbol& type) {
    if (!type.Definition || type.Definition->Kind != TTypeKind::Enumeration)
        return;
    for (const auto& value : type.Definition->Members) {
        TCodeSymbol copy = value;
        copy.Type.Name = type.Name;
        copy.Type.Inline.reset();
        if (type.Name.empty())
            copy.Type.Inline = type.Definition;
        into.push_back(std::move(copy));
    }
}

// Answers the names alone: "<K, V: class; W>" gives K, V and W. What stands between ":" and the
// next ";" or ">" is a constraint and is passed.
std::vector<std::string> TDeclarationParser::GenericParams() {
    std::vector<std::string> names;
    Expect('<');
    while (!AtEnd() && !At('>')) {
        if (AtName())
            names.emplace_back(Name());
        else if (At(':')) {
            Next();
            while (!AtEnd() && !At(';') && !At('>'))
                Next();
        } else
            Next();
    }
    Expect('>');
    return names;
}

void TDeclarationParser::Variables(std::vector<TCodeSymbol>& into, TSymbolKind kind, TVisibility visibility,
                                   bool classMember) {
    while (!AtSectionEnd()) {
        const size_t first = FAt;
        try {
            // An attribute takes a turn of its own; the declaration that it precedes is read on
            // the next one.
            if (At('['))
                SkipAttribute();
            else
                FieldGroup(into, kind, visibility, classMember, ";");
        } catch (const ESyntax& error) {
            Recover(error, first);
        }
    }
}

// Reads "A, B: Type = Value;" and the directives around it. The names are gathered in a group and
// reach the caller's list only at the end, so a group that fails leaves nothing there. The closers
// tell where the value ends.
void TDeclarationParser::FieldGroup(std::vector<TCodeSymbol>& into, TSymbolKind kind, TVisibility visibility,
                                    bool classMember, std::string_view closers) {
    const int declStart = Tok().Pos;
    std::vector<TCodeSymbol> group;
    do {
        const int namePos = Tok().Pos;
        // A word that is reserved in other modes is taken as a name where ":" or "," follows it.
        // In a do loop, continue goes to the test, so Accept still passes the comma.
        if (!AtName() && (At(':', 1) || At(',', 1)) && InWords(Text(), FreeInOtherModes)) {
            group.push_back(Declared(kind, std::string(Text()), namePos, declStart, visibility));
            Next();
            continue;
        }
        group.push_back(Declared(kind, Name(), namePos, declStart, visibility));
    } while (Accept(','));
    Expect(':');
    TTypeRef type = TypeRef({});
    AcceptWord("cvar");
    if (AtWord("external"))
        SkipExpression(";");
    std::string value;
    // ABSOLUTE gives a place in memory and not a value, so its operand is passed and the value
    // stays empty.
    if (AtWord("absolute"))
        Next(), SkipExpression(";)"), value.clear();
    if (Accept('='))
        value = Expression(closers);
    SkipDirectives();
    // `cvar; external;` and their like belong to the variable, as the calling convention of a procedural type does.
    if (Accept(';')) {
        // `Handler: function: Integer; cdecl = nil;`: a procedural variable's calling convention before its value.
        if (type.Inline && type.Inline->Kind == TTypeKind::Procedural && AtName() &&
            InWords(Text(), CallingConventions) && At('=', 1)) {
            Next(), Next();
            value = Expression(closers);
            Expect(';');
        }
        // Both the first and the last part of the loop pass plain directives, so these may
        // alternate with words that take arguments, as in "external name 'x';".
        for (SkipDirectivesAfterSemicolon(true);
             AtWord("cvar") || AtWord("external") || AtWord("export") || AtWord("public");
             SkipDirectivesAfterSemicolon(true)) {
            // After a field, PUBLIC begins a new part of the class; after a variable it is a
            // directive.
            if (IsVisibilityToken(Kind()) && kind == TSymbolKind::Field)
                break;
            SkipExpression(";");
            Accept(';');
        }
    }
    // The whole group shares one type, and a definition written in place is one object for all its
    // names.
    for (auto& s : group) {
        s.Type = type;
        s.Value = value;
        s.ClassMember = classMember;
        if (type.Inline && type.Inline->Kind == TTypeKind::Enumeration) {
            // The holder has no name, so AddEnumValues ties the values to the definition itself.
            TCodeSymbol holder;
            holder.Definition = type.Inline;
            AddEnumValues(into, holder);
        }
        into.push_back(std::move(s));
    }
}

namespace {
// Gathers the routines that have a body, going on into their locals and into the members of types.
// It stores pointers to elements of the symbol vectors, which hold only as long as those vectors
// do not grow.
void CollectBodies(const std::vector<TCodeSymbol>& symbols, std::vector<const TCodeSymbol*>& bodies) {
    for (const auto& s : symbols) {
        // A BodyBegin of 0 means no body; a real one lies after its heading and so above 0.
        if (s.Routine && s.Routine->BodyBegin) {
            bodies.push_back(&s);
            if (s.Routine->Locals)
                CollectBodies(s.Routine->Locals->Symbols, bodies);
        }
        if (s.Definition && s.Kind == TSymbolKind::Type)
            CollectBodies(s.Definition->Members, bodies);
    }
}

}  // namespace

TParsedUnit ParseDeclarations(std::string text, const std::string& fileName) {
    return ParseTokens(std::make_shared<TSourceTokens>(std::move(text), fileName), fileName);
}

TParsedUnit ParseTokens(std::shared_ptr<const TSourceTokens> tokens, const std::string& fileName) {
    TParsedUnit parsed;
    auto unit = std::make_shared<TCodeUnit>();
    unit->FileName = fileName;
    TDeclarationParser parser(*tokens, *unit);
    parser.Parse();
    if (unit->Name.empty()) {
        // Named after its file, as the compiler would take it.
        std::string_view base = fileName;
        // "src/Foo.Bar.pas" gives "Foo.Bar": the folders and the last extension go, and a dot
        // inside the name stays.
        if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
            base.remove_prefix(slash + 1);
        if (const auto dot = base.rfind('.'); dot != std::string_view::npos)
            base = base.substr(0, dot);
        unit->Name = std::string(base);
    }
    // In the modes that the IDE compiles in, the compiler uses objpas before the unit's own uses: it makes Integer
    // a LongInt. Only the plain modes go without it.
    const ormic::TCompilerMode* mode = ormic::CompilerModes().Find(tokens->Mode());
    // A mode that is not found counts as one that has objpas.
    const bool objPas = !mode || mode->ObjectPascal();
    if (objPas && !SameIdent(unit->Name, "System") && !SameIdent(unit->Name, "objpas"))
        unit->Interface.Uses.insert(unit->Interface.Uses.begin(), TUsedUnit{"objpas", {}, {}});
    unit->Link();
    CollectBodies(unit->Interface.Symbols, parsed.Bodies);
    CollectBodies(unit->Implementation.Symbols, parsed.Bodies);
    // The bodies of both parts are put in the order of the text. An outer routine comes before
    // those nested in it, since its declaration begins first.
    std::sort(parsed.Bodies.begin(), parsed.Bodies.end(),
              [](auto* a, auto* b) { return a->Routine->DeclBegin < b->Routine->DeclBegin; });
    parsed.ImplementationPos = parser.ImplementationPos;
    parsed.MainBlockBegin = parser.MainBlockBegin;
    parsed.MainBlockEnd = parser.MainBlockEnd;
    parsed.Tokens = std::move(tokens);
    // The move hands over the pointer and not the unit, so the entries of Bodies stay valid for as
    // long as the unit is held.
    parsed.Unit = std::move(unit);
    return parsed;
}

}  // namespace pellam::semantics
