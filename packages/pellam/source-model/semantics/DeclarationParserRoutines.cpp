// Routines: parameter lists, headings with their directives, bodies with their locals, and the declarations that
// bodies implement.
#include "pellam/source-model/semantics/DeclarationParserPrivate.h"

namespace pellam::semantics {

// Stops in front of `closer` without taking it, so Params can expect ")" and Property "]" after
// the same loop. `A, B: Integer; const C: string` adds three entries to `params`, the first two
// with the same type.
void TDeclarationParser::ParamList(std::vector<TCodeParam>& params, char closer) {
    while (!AtEnd() && !At(closer)) {
        if (At('[')) {
            SkipAttribute();
            continue;
        }
        TParamMode mode = TParamMode::Value;
        if (Kind() == tk::Const)
            mode = TParamMode::Const, Next();
        else if (Kind() == tk::Var)
            mode = TParamMode::Var, Next();
        else if (AtWord("out") && IsNameToken(Kind(1)))
            mode = TParamMode::Out, Next();
        else if (AtWord("constref"))
            mode = TParamMode::ConstRef, Next();
        if (At('['))
            SkipAttribute();
        // The type and default come after the last name of a group, so the names wait here until
        // both are known and can be copied to each of them.
        std::vector<TCodeParam> group;
        do {
            TCodeParam p;
            p.Declared = Spot(Tok().Pos);
            p.Name = Name();
            p.Mode = mode;
            group.push_back(std::move(p));
        } while (Accept(','));
        TTypeRef type;
        bool open = false;
        std::string value;
        // A parameter without ":" is untyped, as in `var Buffer`; its type then stays empty and it
        // has no default.
        if (Accept(':')) {
            // `array of` is taken apart here so that Type holds the element type and OpenArray
            // tells the rest: `array of Byte` gives type `Byte` with the flag set. An array with
            // bounds fails this test and goes whole to TypeRef.
            if (Kind() == tk::Array && Kind(1) == tk::Of) {
                Next(), Next();
                open = true;
                if (Kind() == tk::Const)
                    Next(), type.Name = "const";
                else
                    type = TypeRef({});
            } else {
                type = TypeRef({});
            }
            if (Accept('='))
                value = Expression(std::string(";") + closer);
        }
        for (auto& p : group) {
            p.Type = type;
            p.OpenArray = open;
            p.Default = value;
            params.push_back(std::move(p));
        }
        if (!Accept(';'))
            break;
    }
}

void TDeclarationParser::Params(std::vector<TCodeParam>& params) {
    Expect('(');
    ParamList(params, ')');
    Expect(')');
}

// Reads from the first word of a heading through its last directive and leaves the parser at what
// follows, a body or the next declaration. The caller stores the symbol. `implementation` only
// widens what AtDirective takes for a directive.
TCodeSymbol TDeclarationParser::Heading(TVisibility visibility, bool implementation) {
    const int declStart = Tok().Pos;
    // AtDirective reads this while the directives below are parsed, so it has to be set before the
    // first call.
    FGlobalHeading = visibility == TVisibility::Default;
    auto routine = std::make_shared<TCodeRoutine>();
    AcceptWord("generic");
    if (Kind() == tk::Class) {
        routine->ClassMethod = true;
        Next();
    }
    const TToken k = Kind();
    routine->Kind = k == tk::Function      ? TRoutineKind::Function
                    : k == tk::Constructor ? TRoutineKind::Constructor
                    : k == tk::Destructor  ? TRoutineKind::Destructor
                    : k == tk::Operator    ? TRoutineKind::Operator
                                           : TRoutineKind::Procedure;
    Next();
    const int namePos = Tok().Pos;
    std::string name;
    // An operator's symbol may come in several tokens: ":=", ">=", "**".
    auto operatorSymbol = [this] {
        std::string symbol;
        while (!AtEnd() && !At('(') && !At(';'))
            symbol += Text(), Next();
        return symbol;
    };
    if (routine->Kind == TRoutineKind::Operator && !AtName()) {
        name = operatorSymbol();
    } else {
        name = Name();
        if (At('<'))
            GenericParams();
        // Each "." shows that the name read so far was a class, so it moves to the path and the
        // next name takes its place: `TOuter.TInner.Run` ends with ClassPath `TOuter.TInner` and
        // the name `Run`. Generic parameters are read but not kept in the path, which lets
        // FindClass compare plain names.
        while (At('.')) {
            Next();
            if (!routine->ClassPath.empty())
                routine->ClassPath += '.';
            routine->ClassPath += name;
            name = routine->Kind == TRoutineKind::Operator && !AtName() ? operatorSymbol() : Name();
            if (At('<'))
                GenericParams();
        }
    }
    auto s = Declared(TSymbolKind::Routine, std::move(name), namePos, declStart, visibility);
    s.ClassMember = routine->ClassMethod;
    if (At('('))
        Params(routine->Params);
    // An operator may name its result.
    if (routine->Kind == TRoutineKind::Operator && AtName())
        Next();
    // A result type settles the kind: an operator that has one is recorded as a function, while
    // constructors and destructors keep their kind.
    if (Accept(':')) {
        routine->Result = TypeRef({});
        if (routine->Kind == TRoutineKind::Operator || routine->Kind == TRoutineKind::Procedure)
            routine->Kind = TRoutineKind::Function;
    }
    // The ";" may be left out before a directive, as in `procedure Run cdecl;`. Anything else
    // without it is a syntax error.
    if (!Accept(';') && !AtDirective(implementation))
        Fail("\";\"");
    while (AtDirective(implementation)) {
        if (At('[')) {
            // `[external name 'X']` leaves the routine without a body, as `external` does.
            for (size_t ahead = 1; !At(']', ahead) && Kind(ahead) != tk::EndOfFile; ++ahead)
                routine->External = routine->External || WordIs(Text(ahead), "external");
            SkipAttribute();
            if (!Accept(';') && !AtDirective(implementation))
                break;
            continue;
        }
        // The word is copied before Next moves on, because its argument has to be read before the
        // word is acted on. In `message 15;` the word is `message` and `arg` is `15`. A word that
        // no branch below knows is passed over with its argument and changes nothing.
        const std::string word(Text());
        Next();
        const size_t from = FAt;
        SkipExpression(";");
        const std::string arg = TextFrom(from, FAt);
        if (WordIs(word, "virtual"))
            routine->Dispatch = TDispatch::Virtual;
        else if (WordIs(word, "dynamic"))
            routine->Dispatch = TDispatch::Dynamic;
        else if (WordIs(word, "override"))
            routine->Dispatch = TDispatch::Override;
        else if (WordIs(word, "message"))
            routine->Dispatch = TDispatch::Message, routine->Message = arg;
        else if (WordIs(word, "abstract"))
            routine->Abstract = true;
        else if (WordIs(word, "overload"))
            routine->Overload = true;
        else if (WordIs(word, "reintroduce"))
            routine->Reintroduce = true;
        else if (WordIs(word, "static"))
            routine->Static = true;
        else if (WordIs(word, "inline"))
            routine->Inline = true;
        else if (WordIs(word, "external"))
            routine->External = true;
        else if (WordIs(word, "forward"))
            routine->Forward = true;
        else if (InWords(word, CallingConventions))
            routine->CallingConvention = IdentKey(word);
        if (!Accept(';') && !AtDirective(implementation))
            break;
    }
    s.Routine = std::move(routine);
    return s;
}

// Only looks ahead and consumes nothing. Heading asks it both whether a missing ";" is acceptable
// and whether another directive follows, so a wrong yes would swallow the start of the next
// declaration.
bool TDeclarationParser::AtDirective(bool implementation) const {
    if (!(Kind() == tk::Ident || Kind() == tk::Keyword || Kind() == '[' || IsVisibilityToken(Kind())))
        return false;
    if (Kind() == '[')
        return AtBracketedDirectives();
    if (InWords(Text(), RoutineDirectives)) {
        // In a class `Message: string` is a field; `alias: 'Name'` is a directive.
        if (WordIs(Text(), "alias") && At(':', 1))
            return Kind(2) == tk::StringLiteral;
        // With ":" or "," behind it a directive's word is a field name, as in `Message, Code:
        // string`, and the heading has ended.
        return !At(':', 1) && !At(',', 1);
    }
    // No declaration is a name and ";" alone: one that is no directive stands for one, as a macro does.
    if (IsNameToken(Kind()) && At(';', 1) && !IsVisibilityToken(Kind()) && !AtWord("strict"))
        return true;
    // In a class "public" opens a section; before the implementation only one followed by ";" or its name is not.
    return (WordIs(Text(), "public") || WordIs(Text(), "export")) &&
           (implementation || (FGlobalHeading && (At(';', 1) || WordIs(Text(1), "name"))));
}

// Tells a directive in brackets from an attribute of the next declaration by what follows the
// matching "]": only ";" makes it a directive. The caller has seen the opening "[", so the depth
// is 1 after the first token. For `[a[1]];` it goes 1, 2, 1, 0, and then the ";" is found.
bool TDeclarationParser::AtBracketedDirectives() const {
    int depth = 0;
    for (size_t ahead = 0;; ++ahead) {
        const TToken k = Kind(ahead);
        if (k == tk::EndOfFile)
            return false;
        depth += k == '[' ? 1 : k == ']' ? -1 : 0;
        if (depth == 0)
            return At(';', ahead + 1);
    }
}

// A heading in the interface part, or one marked forward or external, is stored as it stands.
// Otherwise the locals and body are read as well, and the result is merged into an earlier
// declaration or, if none matches, stored as a symbol of its own.
void TDeclarationParser::Routine(TCodeScope& scope, bool interfacePart) {
    auto s = Heading(TVisibility::Default, !interfacePart);
    auto& routine = *s.Routine;
    const bool hasBody = !interfacePart && !routine.Forward && !routine.External;
    if (!hasBody) {
        scope.Symbols.push_back(std::move(s));
        return;
    }
    routine.Implementation = s.Declared;
    // The declarations of the routine begin at the first token after its heading; when the tokens
    // have run out, the end of the text stands in.
    routine.DeclBegin = size_t(FAt < T.size() ? T[FAt].Pos : F.Text().size());
    routine.Locals = std::make_shared<TCodeScope>();
    Section(*routine.Locals, &routine);
    Accept(';');
    // A routine that declares nothing keeps no scope of its own: its parameters, `Result` and `Self` are made from its
    // heading where its scope is asked.
    if (routine.Locals->Symbols.empty() && routine.Locals->Uses.empty())
        routine.Locals.reset();
    // The body belongs to the declaration of the heading where there is one.
    TCodeSymbol* declared = FindDeclaration(scope, s);
    if (declared) {
        // Only what the body adds is copied, so the declaration keeps its own parameters, result
        // and directives. Match passes over a routine whose BodyBegin is set, so once it is filled
        // in here a later body of the same name goes to another overload.
        auto& d = *declared->Routine;
        d.Implementation = routine.Implementation;
        d.DeclBegin = routine.DeclBegin;
        d.BodyBegin = routine.BodyBegin;
        d.BodyEnd = routine.BodyEnd;
        d.Locals = routine.Locals;
        if (d.ClassPath.empty())
            d.ClassPath = routine.ClassPath;
        // Parameters may be left out at the implementation; those of the declaration count.
        return;
    }
    scope.Symbols.push_back(std::move(s));
}

// Compares the types as they are written, position by position. Names, modes and defaults of the
// parameters take no part, and two names for the same type count as different.
bool TDeclarationParser::SameParams(const TCodeRoutine& a, const TCodeRoutine& b) {
    if (a.Params.size() != b.Params.size())
        return false;
    for (size_t i = 0; i < a.Params.size(); ++i)
        if (!SameIdent(TypeText(a.Params[i].Type), TypeText(b.Params[i].Type)))
            return false;
    return true;
}

// Looks for a routine of the body's name that has no body yet. Equal parameter types win at once.
// A body written without parameters may also take a declaration that has some, but only if there
// is exactly one: `procedure Run;` matches a lone `Run(A: Integer)`, and with two such overloads
// the result is null. `body.Routine` must be set.
TCodeSymbol* TDeclarationParser::Match(std::vector<TCodeSymbol>& symbols, const TCodeSymbol& body) {
    TCodeSymbol* any = nullptr;
    int candidates = 0;
    auto consider = [&](TCodeSymbol& s) {
        if (s.Kind != TSymbolKind::Routine || !s.Routine || !SameIdent(s.Name, body.Name) || s.Routine->BodyBegin)
            return false;
        if (body.Routine->Params.empty() || SameParams(*s.Routine, *body.Routine)) {
            if (SameParams(*s.Routine, *body.Routine))
                return true;
            any = &s;
            ++candidates;
        }
        return false;
    };
    // The two scopes of the unit have a name index; class members and the locals of a routine are
    // searched from front to back.
    if (TNameIndex* index = IndexOf(symbols)) {
        for (const size_t at : index->Named(body.Name))
            if (consider(symbols[at]))
                return &symbols[at];
    } else {
        for (auto& s : symbols)
            if (consider(s))
                return &s;
    }
    return candidates == 1 ? any : nullptr;
}

TCodeSymbol* TDeclarationParser::FindDeclaration(TCodeScope& scope, const TCodeSymbol& body) {
    const std::string& path = body.Routine->ClassPath;
    if (path.empty()) {
        if (TCodeSymbol* found = Match(scope.Symbols, body))
            return found;
        // Only a routine directly in the implementation may fall back on the interface. A routine
        // nested in another must not claim an interface routine that happens to share its name.
        return &scope == &FUnit.Implementation ? Match(FUnit.Interface.Symbols, body) : nullptr;
    }
    TCodeType* type = FindClass(path);
    return type ? Match(type->Members, body) : nullptr;
}

// The index is brought up to date on demand: each call takes in only the symbols added since the
// last one. This relies on symbols being appended, never inserted or removed. Positions are kept
// rather than pointers because the vector may move its elements as it grows, and they stay in
// ascending order, which FindClass needs to find the last declaration.
const std::vector<size_t>& TDeclarationParser::TNameIndex::Named(std::string_view name) {
    for (; FIndexed < FSymbols.size(); ++FIndexed) {
        // A routine that has its body already is matched by no later body: leaving it out keeps a unit of many
        // bodies of one name (overloads, or the same name in many files put together) from costing the square.
        const TCodeSymbol& symbol = FSymbols[FIndexed];
        if (symbol.Kind == TSymbolKind::Routine && symbol.Routine && symbol.Routine->BodyBegin)
            continue;
        FPositions[IdentKey(symbol.Name)].push_back(FIndexed);
    }
    static const std::vector<size_t> none;
    const auto found = FPositions.find(IdentKey(name));
    return found == FPositions.end() ? none : found->second;
}

// Compares addresses, not contents, so a copy of a scope has no index. FindClass uses the result
// unchecked because it passes only the two scopes known here.
TDeclarationParser::TNameIndex* TDeclarationParser::IndexOf(const std::vector<TCodeSymbol>& symbols) {
    return &symbols == &FUnit.Interface.Symbols        ? &FInterfaceNames
           : &symbols == &FUnit.Implementation.Symbols ? &FImplementationNames
                                                       : nullptr;
}

// Resolves a dotted path such as `TOuter.TInner`: the first part through the name index, each
// further part among the members of the type found before. The whole path must resolve within one
// scope; if it fails in the interface, the search starts again in the implementation. The returned
// type stays owned by its symbol.
TCodeType* TDeclarationParser::FindClass(std::string_view path) {
    auto isClass = [](const TCodeSymbol& s, std::string_view name) {
        // `TFoo = class;` has no members to match a body against, so forward declarations are left
        // out.
        return s.Kind == TSymbolKind::Type && s.Definition && SameIdent(s.Name, name) && !s.Definition->Forward;
    };
    std::vector<TCodeSymbol>* scopes[] = {&FUnit.Interface.Symbols, &FUnit.Implementation.Symbols};
    for (auto* scope : scopes) {
        // For `TOuter.TInner` the dot is at 6, so `first` is `TOuter` and `rest` begins as
        // `TInner`. Without a dot `rest` is empty and the inner loop does not run.
        const size_t dot = path.find('.');
        const std::string_view first = path.substr(0, dot);
        // The last declaration of the name is the one that counts.
        TCodeType* found = nullptr;
        const auto& named = IndexOf(*scope)->Named(first);
        for (auto at = named.rbegin(); at != named.rend() && !found; ++at)
            if (isClass((*scope)[*at], first))
                found = (*scope)[*at].Definition.get();
        for (std::string_view rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
             found && !rest.empty();) {
            const size_t next = rest.find('.');
            const std::string_view part = rest.substr(0, next);
            TCodeType* inner = nullptr;
            for (auto it = found->Members.rbegin(); it != found->Members.rend() && !inner; ++it)
                if (isClass(*it, part))
                    inner = it->Definition.get();
            // A part that is not found leaves null here, which ends the loop and sends the search
            // to the next scope.
            found = inner;
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        }
        if (found)
            return found;
    }
    return nullptr;
}

}  // namespace pellam::semantics
