// Types as they are written at a use or declared: references, structured types with their members, properties.
#include "pellam/source-model/semantics/DeclarationParserPrivate.h"

namespace pellam::semantics {

// Reads one type and stops at the token after it. A plain name, with any generic arguments, comes
// back in Name; every other form builds a type of its own in Inline. Element, target and result
// types are read by calling this again, so forms nest freely. The keyword forms are tested first,
// and what is left is a name or a subrange.
TTypeRef TDeclarationParser::TypeRef(const std::string& name) {
    // Marks where the type's text begins, and is also the place to return to when a name turns out
    // to start a subrange.
    const size_t first = FAt;
    auto inlineType = [&](TTypeKind kind) {
        auto t = std::make_shared<TCodeType>();
        t->Kind = kind;
        return t;
    };
    TTypeRef ref;
    // The word goes before the type it applies to, so the type is read first and marked
    // afterwards. A plain name has no type of its own to mark.
    if (AcceptWord("packed") || AcceptWord("bitpacked")) {
        ref = TypeRef(name);
        if (ref.Inline)
            ref.Inline->Packed = true;
        return ref;
    }
    const TToken k = Kind();
    // `type helper` must be caught here, before the test for a distinct type below, which would
    // take `helper` for the name of the target.
    if (k == tk::Class || k == tk::Object || k == tk::Record || k == tk::Interface || k == tk::DispInterface ||
        (k == tk::Type && AtWord("helper", 1))) {
        ref.Inline = Structured(name);
        return ref;
    }
    if (k == tk::Type) {  // a distinct type
        Next();
        auto t = inlineType(TTypeKind::Alias);
        t->Target = TypeRef({});
        t->Text = "type " + TypeText(t->Target);
        ref.Inline = t;
        return ref;
    }
    if (k == '(') {
        auto t = inlineType(TTypeKind::Enumeration);
        Next();
        int ordinal = 0;
        while (!AtEnd() && !At(')')) {
            const int namePos = Tok().Pos;
            auto v = Declared(TSymbolKind::EnumValue, Name(), namePos, namePos, TVisibility::Default);
            // An explicit value may follow "=" or ":=". The latter is seen as two tokens, and both
            // are consumed inside the condition, but only once both are known to be there.
            if (Accept('=') || (At(':') && Kind(1) == '=' && (Next(), Next(), true)))
                v.Value = Expression(",)");
            else
                v.Value = std::to_string(ordinal);
            ++ordinal;
            t->Members.push_back(std::move(v));
            if (!Accept(','))
                break;
        }
        Expect(')');
        t->Text = TextFrom(first, FAt);
        ref.Inline = t;
        return ref;
    }
    if (k == tk::Set || k == tk::File) {
        auto t = inlineType(k == tk::Set ? TTypeKind::Set : TTypeKind::File);
        Next();
        // A set must have an element type, while `file` may stand alone and then has no target.
        if (k == tk::Set || Kind() == tk::Of) {
            if (Kind() != tk::Of)
                Fail("OF");
            Next();
            t->Target = TypeRef({});
        }
        t->Text = TextFrom(first, FAt);
        ref.Inline = t;
        return ref;
    }
    if (k == tk::Array) {
        auto t = inlineType(TTypeKind::Array);
        Next();
        // Each dimension is kept as written: `array[0..3, Boolean] of Byte` gives the ranges
        // `0..3` and `Boolean`. Without brackets Ranges stays empty, which marks an array that has
        // no fixed bounds.
        if (Accept('[')) {
            while (!AtEnd() && !At(']')) {
                t->Ranges.push_back(Expression(",]"));
                if (!Accept(','))
                    break;
            }
            Expect(']');
        }
        if (Kind() != tk::Of)
            Fail("OF");
        Next();
        if (Kind() == tk::Const) {
            Next();
            t->Target.Name = "const";
        } else {
            t->Target = TypeRef({});
        }
        t->Text = TextFrom(first, FAt);
        ref.Inline = t;
        return ref;
    }
    if (k == '^') {
        auto t = inlineType(TTypeKind::Pointer);
        Next();
        t->Target = TypeRef({});
        t->Text = "^" + TypeText(t->Target);
        ref.Inline = t;
        return ref;
    }
    if (k == tk::Procedure || k == tk::Function || AtWord("reference")) {
        auto t = inlineType(TTypeKind::Procedural);
        if (AcceptWord("reference")) {
            t->Reference = true;
            if (!AcceptWord("to"))
                Fail("TO");
        }
        // The signature is a routine without a name, so its parameters are read by the same code
        // as those of a heading.
        t->Signature = std::make_shared<TCodeRoutine>();
        t->Signature->Kind = Kind() == tk::Function ? TRoutineKind::Function : TRoutineKind::Procedure;
        Next();
        if (At('('))
            Params(t->Signature->Params);
        if (t->Signature->Kind == TRoutineKind::Function && Accept(':'))
            t->Signature->Result = TypeRef({});
        // `of object` makes it a method pointer, which OfObject records; `is nested` is accepted
        // but leaves no mark.
        if (Kind() == tk::Of) {
            Next();
            if (!AcceptWord("object"))
                Fail("OBJECT");
            t->OfObject = true;
        } else if (AtWord("is") && AtWord("nested", 1)) {
            Next(), Next();
        }
        // `function: LongInt cdecl;`: a calling convention without its ";".
        while (AtName() && InWords(Text(), CallingConventions) && (At(';', 1) || At('=', 1) || At(')', 1)))
            Next();
        t->Text = TextFrom(first, FAt);
        ref.Inline = t;
        return ref;
    }
    if (k == tk::String) {
        Next();
        // `string[80]` becomes a type of its own with High `80`, while `string` without a length
        // is returned as a plain name.
        if (Accept('[')) {
            auto t = inlineType(TTypeKind::String);
            t->High = Expression("]");
            Expect(']');
            t->Text = TextFrom(first, FAt);
            ref.Inline = t;
            return ref;
        }
        ref.Name = "string";
        return ref;
    }
    // The word is dropped and the type read as if it were not there, so `specialize TList<Byte>`
    // and `TList<Byte>` give the same reference.
    if (AcceptWord("specialize"))
        return TypeRef(name);
    // A name, or the low bound of a subrange.
    if (AtName() && !(At('.', 1) && At('.', 2)) && Kind(1) != tk::DotDot) {
        // The name is read on trial. Whether it is the whole type shows only in the token after
        // it.
        std::string text = DottedName();
        if (At('<')) {
            text += '<';
            Next();
            // Counts open angle brackets so that the ">" of an inner list does not end the outer
            // one: in `TMap<string, TList<Byte>>` the depth goes 1, 2, 1, 0. Commas are written
            // with one space after them, so different spacing in the source gives the same text,
            // which matters where types are compared by their text.
            int depth = 1;
            bool first = true;
            while (!AtEnd() && depth > 0) {
                if (At('<'))
                    ++depth;
                if (At('>') && --depth == 0)
                    break;
                if (At(','))
                    text += ", ", first = true;
                else
                    text += Text(), first = false;
                Next();
            }
            Expect('>');
            text += '>';
            // A type nested in a specialisation: TDictionary<K, V>.TKeyEnumerator.
            if (At('.') && IsNameToken(Kind(1)))
                Next(), text += '.' + DottedName();
        }
        // A name with a bracket is a call that starts a subrange's bound: low(Integer)..high(Integer).
        if (Kind() != tk::DotDot && !At('+') && !At('-') && !At('*') && !At('(')) {
            ref.Name = std::move(text);
            return ref;
        }
        // An operator or "(" follows, so the name was only the start of a bound such as
        // `Low(Integer)`. Going back lets Expression read the bound from its first token.
        FAt = first;
    }
    // The bounds are kept as text and not evaluated. An expression without a range leaves High
    // empty.
    auto t = inlineType(TTypeKind::Ordinal);
    t->Low = Expression(";),=]");
    if (t->Low.empty())
        Fail("type");
    if (Kind() == tk::DotDot) {
        Next();
        t->High = Expression(";),=]");
    } else {
        // The range came in two tokens.
        const auto dots = t->Low.find("..");
        if (dots != std::string::npos) {
            // With Low holding `1..10`, `dots` is 1: High becomes `10` and Low is then cut to `1`.
            // High has to be taken first, since the cut removes it from Low.
            t->High = t->Low.substr(dots + 2);
            t->Low.resize(dots);
        }
    }
    t->Text = TextFrom(first, FAt);
    ref.Inline = t;
    return ref;
}

// Begins at the keyword and, for a type with a body, ends after its `end`. Class references,
// forward declarations and classes without a body return early and leave the ";" to the caller.
std::shared_ptr<TCodeType> TDeclarationParser::Structured(const std::string& name) {
    const size_t first = FAt;
    auto t = std::make_shared<TCodeType>();
    const TToken k = Kind();
    Next();
    TVisibility visibility = TVisibility::Default;
    if (k == tk::Class) {
        if (Kind() == tk::Of) {
            Next();
            t->Kind = TTypeKind::ClassRef;
            t->Target = TypeRef({});
            t->Text = TextFrom(first, FAt);
            return t;
        }
        t->Kind = TTypeKind::Class;
        if (At(';')) {
            // FindClass passes over types marked Forward, so bodies are matched against the full
            // declaration.
            t->Forward = true;
            t->Text = "class";
            return t;
        }
        if (AcceptWord("helper"))
            t->Kind = TTypeKind::ClassHelper;
    } else if (k == tk::Record || k == tk::Type) {  // `type helper for Integer` is a record helper
        t->Kind = TTypeKind::Record;
        if (AcceptWord("helper"))
            t->Kind = TTypeKind::RecordHelper;
    } else if (k == tk::Object) {
        t->Kind = TTypeKind::Object;
    } else {
        t->Kind = TTypeKind::Interface;
        if (At(';')) {
            t->Forward = true;
            t->Text = "interface";
            return t;
        }
    }
    // These words may come in any order and number. A string after one of them, such as an
    // external name, is skipped.
    while (AtWord("abstract") || AtWord("sealed") || AtWord("external")) {
        if (AtWord("abstract"))
            t->Abstract = true;
        if (AtWord("sealed"))
            t->Sealed = true;
        Next();
        if (Kind() == tk::StringLiteral)
            Next();
    }
    // The first name is the ancestor and the others are interfaces: `class(TBar, IFoo)` gives
    // Ancestor `TBar` and Interfaces with `IFoo`.
    if (Accept('(')) {
        bool firstAncestor = true;
        while (!AtEnd() && !At(')')) {
            TTypeRef ancestor = TypeRef({});
            if (firstAncestor && t->Kind != TTypeKind::Interface)
                t->Ancestor = ancestor;
            else if (firstAncestor)
                t->Ancestor = ancestor;
            else
                t->Interfaces.push_back(ancestor);
            firstAncestor = false;
            if (!Accept(','))
                break;
        }
        Expect(')');
    }
    // The extended type comes after the ancestor list, as in `class helper(TBase) for TFoo`, so it
    // can be read only now.
    if (t->Kind == TTypeKind::ClassHelper || t->Kind == TTypeKind::RecordHelper || AtWord("helper")) {
        AcceptWord("helper");
        if (Kind() == tk::For) {
            Next();
            t->HelperFor = TypeRef({});
        }
    }
    // Taken before the members are read, so the text holds the heading alone, for example
    // `class(TBar)`.
    t->Text = TextFrom(first, FAt);
    // `TFoo = class(TBar);` has no body.
    if (t->Kind == TTypeKind::Class && At(';'))
        return t;
    if (At('['))
        SkipAttribute();  // an interface's GUID
    Members(*t, visibility, name);
    // Members stops in front of `end` or when the tokens run out; the latter is reported here.
    if (Kind() != tk::End)
        Fail("END");
    Next();
    return t;
}

// A syntax error costs only the member it occurs in: Recover is told where that member began, and
// the loop goes on. `visibility` lives outside the loop, so the section in force survives an
// error.
void TDeclarationParser::Members(TCodeType& type, TVisibility visibility, const std::string& typeName) {
    while (!AtEnd() && Kind() != tk::End) {
        const size_t first = FAt;
        try {
            Member(type, visibility);
        } catch (const ESyntax& error) {
            Recover(error, first);
        }
    }
    (void)typeName;
}

// Reads one member, or one word that opens a section. `visibility` is a reference because such a
// word holds for all the members after it until the next. The order of the tests matters: the
// words that can open a member come before the plain name that starts a field.
void TDeclarationParser::Member(TCodeType& type, TVisibility& visibility) {
    const TToken k = Kind();
    if (AtWord("strict") && (Kind(1) == tk::Private || Kind(1) == tk::Protected)) {
        Next();
        visibility = Kind() == tk::Private ? TVisibility::StrictPrivate : TVisibility::StrictProtected;
        Next();
    } else if (IsVisibilityToken(k) && !At(':', 1) && !At(',', 1)) {
        visibility = k == tk::Private     ? TVisibility::Private
                     : k == tk::Protected ? TVisibility::Protected
                     : k == tk::Public    ? TVisibility::Public
                     : k == tk::Published ? TVisibility::Published
                                          : TVisibility::Automated;
        Next();
    } else if (k == '[') {
        SkipAttribute();
    } else if (k == tk::Var || (k == tk::Class && Kind(1) == tk::Var) || k == tk::ThreadVar) {
        const bool classMember = k == tk::Class;
        if (classMember)
            Next();
        Next();
        Variables(type.Members, TSymbolKind::Field, visibility, classMember);
    } else if (k == tk::Const) {
        Next();
        Constants(type.Members, visibility, false);
    } else if (k == tk::Type) {
        Next();
        Types(type.Members, visibility);
    } else if (k == tk::Property || (k == tk::Class && Kind(1) == tk::Property)) {
        const bool classMember = k == tk::Class;
        // Taken before `class` is skipped, so that the declaration's range includes the word.
        const int declStart = Tok().Pos;
        if (classMember)
            Next();
        Next();
        Property(type, visibility, classMember, declStart);
    } else if (AtRoutineStart()) {
        auto s = Heading(visibility, false);
        if (s.Routine && s.Routine->Kind == TRoutineKind::Constructor && s.Name.empty())
            s.Name = "Create";
        type.Members.push_back(std::move(s));
    } else if (k == tk::Case) {
        VariantPart(type, visibility);
    } else if (AtName()) {
        FieldGroup(type.Members, TSymbolKind::Field, visibility, false, ";");
    } else if (At(';')) {
        // A stray ";" is consumed and ignored.
        Next();
    } else {
        Fail("END");
    }
}

// Reads from `case` to the end of the last variant. The fields of all variants, nested ones
// included, go into the one member list of the record, with nothing to tell which variant they
// came from.
void TDeclarationParser::VariantPart(TCodeType& type, TVisibility visibility) {
    Next();
    // `case Kind: Integer of` declares a field `Kind`, whereas `case Integer of` only names a
    // type, which is read and dropped.
    if (AtName() && At(':', 1)) {
        const int namePos = Tok().Pos;
        auto tag = Declared(TSymbolKind::Field, Name(), namePos, namePos, visibility);
        Next();
        tag.Type = TypeRef({});
        type.Members.push_back(std::move(tag));
    } else {
        TypeRef({});
    }
    if (Kind() != tk::Of)
        Fail("OF");
    Next();
    // The variants have no end of their own: the outermost part stops at the record's `end`, which
    // Structured consumes, and a nested one at the ")" of the variant around it.
    while (!AtEnd() && Kind() != tk::End && !At(')')) {
        // The labels, such as `0, 1` in `0, 1: (A: Byte);`, are skipped and not kept.
        SkipExpression(":");
        Expect(':');
        Expect('(');
        while (!AtEnd() && !At(')')) {
            if (Kind() == tk::Case)
                VariantPart(type, visibility);
            else
                FieldGroup(type.Members, TSymbolKind::Field, visibility, false, ";)");
        }
        Expect(')');
        Accept(';');
    }
}

// The caller has already consumed `property` and any `class` before it, and passes the start of
// the declaration in `declStart`.
void TDeclarationParser::Property(TCodeType& type, TVisibility visibility, bool classMember, int declStart) {
    const int namePos = Tok().Pos;
    auto s = Declared(TSymbolKind::Property, Name(), namePos, declStart, visibility);
    s.ClassMember = classMember;
    if (Accept('[')) {
        ParamList(s.Indexes, ']');
        Expect(']');
    }
    // A property that only changes the visibility of an inherited one, as in `property Caption;`,
    // has no type, and Type stays empty.
    if (Accept(':'))
        s.Type = TypeRef({});
    while (!AtEnd() && !At(';') && Kind() != tk::End) {
        if (!InWords(Text(), PropertyWords))
            Fail("\";\"");
        const std::string word(Text());
        Next();
        std::string arg;
        const size_t from = FAt;
        // An argument runs to the next property word or the ";", so `read FPos.X write SetX` gives
        // the reader `FPos.X` and the writer `SetX`. A word without a branch below is passed over
        // with its argument.
        while (!AtEnd() && !At(';') && Kind() != tk::End && !InWords(Text(), PropertyWords))
            Next();
        arg = TextFrom(from, FAt);
        if (WordIs(word, "read"))
            s.Reader = arg;
        else if (WordIs(word, "write"))
            s.Writer = arg;
        else if (WordIs(word, "stored"))
            s.Stored = arg;
        else if (WordIs(word, "default"))
            s.DefaultValue = arg;
    }
    SkipDirectives();
    Expect(';');
    // `default` has two meanings, told apart by the ";": before it, as in `default 4;`, it gives a
    // value, and after it, standing alone, it makes this the default property of the class.
    if (AtWord("default") && At(';', 1)) {
        s.DefaultProperty = true;
        Next(), Next();
    }
    SkipDirectivesAfterSemicolon(false);
    type.Members.push_back(std::move(s));
}

}  // namespace pellam::semantics
