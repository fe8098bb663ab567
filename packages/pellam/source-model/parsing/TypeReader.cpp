// Types where declarations give them: their form and where each part is written, as code insight reads them.
#include "pellam/source-model/parsing/Headings.h"
#include "pellam/source-model/parsing/TypeParser.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

using TForm = TWrittenType::TForm;

/// What ends a subrange's bound or an array's range where the type stands: the declaration's end, its value, the
/// bracket that holds it.
constexpr TTokenSet BoundEnds{';', '=', tk::End, ')', ']'};

/// Where what began at `start` ends: after its last token, or where the text has that token when a macro stands for
/// it.
int EndFrom(const TPascalScanner& scanner, int start) {
    if (scanner.GetSymbolPos() >= start)
        return scanner.GetSymbolPos();
    // The maximum keeps a span from ending before it starts: with `start` 50, a symbol position of
    // 40 and a preceding end of 47, the answer is 50, an empty span.
    return std::max(start, scanner.GetPrecedingEnd());
}

bool IsCallingConvention(TProcedureDirective directive) {
    using enum TProcedureDirective;
    // Other directives are not taken here; they stay in the scanner for whoever reads the
    // declaration around the type.
    return TProcedureDirectives{Cdecl, Stdcall, Safecall, Pascal, Register}.Has(directive);
}

// Looks at the current word and the one after it without moving the scanner. The following word
// decides, so "reference" begins a procedural type before "to" and can otherwise still be read as
// a type's name.
bool AtWordBefore(const TPascalScanner& scanner, std::string_view word, std::initializer_list<std::string_view> next) {
    return SameText(scanner.TokenText(), word) && !scanner.AtDeclaredName() &&
           std::ranges::any_of(next, [&](std::string_view each) { return SameText(scanner.PeekText(), each); });
}

}  // namespace

// The scanner must stand on the bound's first token. It stops on one of `ends` without passing it,
// so the caller accepts the comma or the bracket itself.
void TTypeParser::ReadBound(TWrittenType& type, const TTokenSet& ends) {
    const int start = FScanner.GetTokenPos();
    FScanner.SkipTo(ends, TSkip::Decl);
    type.Bounds.push_back({start, EndFrom(FScanner, start)});
}

/// From the low bound's first token, or from the ".." when the low bound has been passed.
void TTypeParser::ReadSubrange(TWrittenType& type) {
    type.Form = TForm::Subrange;
    // Taken from the span and not from the scanner, because ReadType may have passed a name
    // already: in "Low(Integer)..High(Integer)" the scanner is at the "(" while the bound still
    // starts at "Low".
    const int low = type.Span.Start;
    if (FScanner.Token() != tk::DotDot)
        FScanner.SkipTo({tk::DotDot, ';', '=', tk::End, ')', ']'}, TSkip::Decl);
    // The low bound is recorded whether or not a ".." follows, so `Bounds` has one entry, not two,
    // when the text stops short of it.
    type.Bounds.push_back({low, EndFrom(FScanner, low)});
    if (FScanner.Accept(tk::DotDot))
        ReadBound(type, BoundEnds);
}

// From the "(" to the token after the ")". A comma just before the bracket adds no value: "(A,
// B,)" gives two, and "()" gives none.
void TTypeParser::ReadEnumeration(TWrittenType& type) {
    type.Form = TForm::Enumeration;
    FScanner.NextSymbol();
    while (FScanner.Token() != ')' && FScanner.Token() != tk::EndOfFile) {
        // Both ends of the name are noted while the scanner is still on it, since ExpectIdent
        // moves on.
        TWrittenType::TEnumValue value{.Name = {FScanner.GetTokenPos(), FScanner.GetSourcePos()}};
        FScanner.ExpectIdent();
        // "(A = 1, B := 2)": a value of its own.
        if (FScanner.Accept('=') ||
            (FScanner.Token() == ':' && FScanner.PeekText() == "=" && FScanner.Accept(':') && FScanner.Accept('='))) {
            const int start = FScanner.GetTokenPos();
            FScanner.SkipTo({',', ')'}, TSkip::Decl);
            value.Value = {start, EndFrom(FScanner, start)};
        }
        type.Values.push_back(value);
        if (!FScanner.Accept(','))
            break;
    }
    FScanner.Expect(')');
}

// Reads as far as the token after "of" and leaves the element type to the caller. Without a "["
// `Bounds` stays empty.
void TTypeParser::ReadArray(TWrittenType& type) {
    type.Form = TForm::Array;
    if (FScanner.NextSymbol() == '[') {
        FScanner.NextSymbol();
        while (FScanner.Token() != ']' && FScanner.Token() != tk::EndOfFile) {
            // One entry for each index, with its ".." inside it, unlike a subrange, which has an
            // entry for each side: "array[1..10, Boolean]" gives "1..10" and "Boolean".
            ReadBound(type, {',', ']', ';', tk::End});
            if (!FScanner.Accept(','))
                break;
        }
        FScanner.Expect(']');
    }
    FScanner.Expect(tk::Of);
}

/// From "procedure", "function" or "reference".
std::string TTypeParser::ReadProcedural(TWrittenType& type, TShownNames names) {
    type.Form = TForm::Procedural;
    if (FScanner.AtWord("reference")) {
        type.Reference = true;
        FScanner.NextSymbol();
        if (!SameText(FScanner.TokenText(), "to"))
            FScanner.Expected(tk::Procedure);
        FScanner.NextSymbol();
    }
    auto heading = std::make_unique<TWrittenHeading>();
    const bool isFunction = FScanner.Token() == tk::Function;
    if (!isFunction && FScanner.Token() != tk::Procedure)
        FScanner.Expected(tk::Procedure);
    heading->Method.Kind = isFunction ? TMethodKind::Function : TMethodKind::Procedure;
    if (FScanner.NextSymbol() == '(') {
        if (auto params = ParseParamList(FScanner, ')', &heading->Params)) {
            heading->Method.Params = std::move(*params);
            FScanner.Expect(')');
        } else {
            // The parser may have filled in some parameters before it gave up. Dropping them keeps
            // this list in step with `Method.Params`, which is still empty.
            heading->Params.clear();
        }
    }
    // Only a function takes the ":"; after a procedure it is left for the caller.
    if (isFunction && FScanner.Accept(':')) {
        heading->Result.Start = FScanner.GetTokenPos();
        // Of the result type only the shown text and the span are kept; its written form is
        // dropped here.
        heading->Method.ResultType = ReadType(names).Shown;
        heading->Result.End = EndFrom(FScanner, heading->Result.Start);
    }
    if (FScanner.Accept(tk::Of)) {
        FScanner.Expect(tk::Object);
        type.OfObject = true;
    } else if (AtWordBefore(FScanner, "is", {"nested"})) {
        // Both words of "is nested" are passed over and leave no mark on the type, which is shown
        // as a plain "procedure".
        FScanner.NextSymbol();
        FScanner.NextSymbol();
    }
    // "function: LongInt cdecl;": a calling convention without its ";".
    while (IsCallingConvention(FScanner.TokenDirective()) &&
           (FScanner.PeekText() == ";" || FScanner.PeekText() == "=" || FScanner.PeekText() == ")")) {
        // Noted before moving on, because the directive is that of the current token. "procedure
        // stdcall;" records Stdcall and stops at the ";", which belongs to the declaration.
        heading->Method.Directives.Set(FScanner.TokenDirective());
        FScanner.NextSymbol();
    }
    type.Heading = std::move(heading);
    // Functions are shown this way too: "function(A: Integer): Boolean of object" gives "procedure
    // of object".
    return type.OfObject ? "procedure of object" : "procedure";
}

/// From "record" or "object".
std::string TTypeParser::ReadInPlaceRecord(TWrittenType& type, TShownNames names) {
    type.Form = TForm::Structured;
    // Kept before the scanner moves, because the body's parser and the shown text both need the
    // opening word later.
    const TToken opener = FScanner.Token();
    // The record has no name of its own. The unit parser's ReportInClass tests for an empty full
    // name and then reports an error without naming a class.
    auto body = std::make_unique<TClassSymbol>("", FScanner.GetTokenPos(), TAccess::Public);
    body->IsRecord = opener == tk::Record;
    body->IsObject = opener == tk::Object;
    FScanner.NextSymbol();
    if (!ParseClassHeader(*body))
        FScanner.Expected(tk::Ident);
    body->InitialSection = body->TopPos;
    ParseClassBody(*body, opener);
    // One still being typed stops where its declaration cannot go on, which the declaration reports; what it has
    // read so far is its type.
    FScanner.Accept(tk::End);
    type.Body = std::move(body);
    // Fields get no text for such a type, so a caller must look at `Form` or `Body` to tell it
    // from a missing name.
    if (names == TShownNames::AsFields)
        return "";
    return opener == tk::Record ? "record" : "object";
}

/// A dotted name with its type arguments, as the scanner's `ExpectType` shows it.
std::string TTypeParser::ReadTypeName(TShownNames names) {
    std::string name;
    do {
        if (!name.empty()) {
            FScanner.NextToken();
            name += '.';
        }
        // The word is left out of the name, so "specialize TList<Integer>" gives "TList<Integer>".
        // Where no name follows, it is itself the name.
        if (FScanner.AtWord("specialize") && FScanner.NameFollows())
            FScanner.NextSymbol();
        name += FScanner.ExpectIdent();
        if (FScanner.Accept('<')) {
            // Arguments are whole types, read recursively and joined in one spelling:
            // "TMap<string,Integer>" becomes "TMap<string, Integer>".
            name += '<' + ReadType(names).Shown;
            while (FScanner.Accept(','))
                name += ", " + ReadType(names).Shown;
            FScanner.Expect('>');
            name += '>';
        }
    } while (FScanner.Token() == '.');
    return name;
}

/// As the fields of a class have it.
std::string TTypeParser::ReadFieldTypeName() {
    if (!IsNameToken(FScanner.Token()))
        FScanner.Expected(tk::Ident);
    // The qualification is needed, since the member function of the same name would otherwise hide
    // the free one. When that has no answer, the name is empty.
    return pellam::ReadTypeName(FScanner).value_or("");
}

TReadType TTypeParser::ReadType(TShownNames names) {
    // Held until this call returns, so types nested in elements, arguments and results each hold a
    // level of their own.
    auto level = FScanner.Nest();
    TReadType read{.Written = std::make_unique<TWrittenType>()};
    TWrittenType& type = *read.Written;
    type.Span.Start = FScanner.GetTokenPos();
    // Reads the inner type, hands it to `type` and builds the shown text outwards: "array[1..3] of
    // ^Integer" is shown as "array of ^Integer", with the range kept only in `Bounds`.
    auto element = [&](std::string_view prefix) {
        TReadType inner = ReadType(names);
        read.Shown = std::string(prefix) + inner.Shown;
        type.Element = std::move(inner.Written);
    };
    const bool asFields = names == TShownNames::AsFields;
    const std::string word = FScanner.GetTokenIdent();
    switch (FScanner.Token()) {
        case '^':
            type.Form = TForm::Pointer;
            FScanner.NextSymbol();
            element("^");
            break;
        // No type name starts with these tokens, so what follows is the low bound, as in "-1..1"
        // or "'a'..'z'".
        case tk::Number:
        case tk::StringLiteral:
        case '-':
        case '+':
            ReadSubrange(type);
            read.Shown = "<subrange>";
            break;
        case '(':
            ReadEnumeration(type);
            read.Shown = "<enumeration>";
            break;
        case tk::Array:
            ReadArray(type);
            if (FScanner.Token() == tk::Const) {
                // "const" is no type that ReadType could read, so the element is made here and
                // carries just the span of that word.
                auto constant = std::make_unique<TWrittenType>();
                constant->Span = {FScanner.GetTokenPos(), FScanner.GetSourcePos()};
                FScanner.NextSymbol();
                type.Element = std::move(constant);
                read.Shown = "array of const";
            } else {
                element("array of ");
            }
            break;
        case tk::Set:
            type.Form = TForm::Set;
            FScanner.NextSymbol();
            FScanner.Expect(tk::Of);
            element("set of ");
            break;
        case tk::String:
            read.Shown = word;
            // "string[20]" becomes a ShortString with the bound "20", though fields are still
            // shown the bare word. A plain "string" keeps the default form, and `Name` is not set
            // for either.
            if (FScanner.NextSymbol() == '[') {
                type.Form = TForm::ShortString;
                FScanner.NextSymbol();
                ReadBound(type, {']', ';'});
                FScanner.Expect(']');
                if (!asFields)
                    read.Shown = "ShortString";
            }
            break;
        case tk::File:
            type.Form = TForm::File;
            FScanner.NextSymbol();
            if (FScanner.Accept(tk::Of))
                element(word + " of ");
            else
                read.Shown = word;
            break;
        case tk::Type:
            type.Form = TForm::Distinct;
            FScanner.NextSymbol();
            element("type ");
            break;
        case tk::Packed: {
            FScanner.NextSymbol();
            // The assignment destroys the object that `type` refers to, so `type` must not be used
            // after it. That is why this case returns and does not break to the end of the
            // function. The span is the inner type's and starts after "packed".
            read = ReadType(names);
            read.Written->Packed = true;
            if (!asFields)
                read.Shown = "packed " + read.Shown;
            return read;
        }
        case tk::Record:
        case tk::Object: read.Shown = ReadInPlaceRecord(type, names); break;
        case tk::Procedure:
        case tk::Function: read.Shown = ReadProcedural(type, names); break;
        default:
            if (AtWordBefore(FScanner, "bitpacked", {"record", "array", "set", "object"})) {
                FScanner.NextSymbol();
                read = ReadType(names);
                // Sets the same flag as "packed", but the shown text gets no prefix. As there,
                // `type` is no longer valid, hence the return.
                read.Written->Packed = true;
                return read;
            }
            if (AtWordBefore(FScanner, "reference", {"to"})) {
                read.Shown = ReadProcedural(type, names);
                break;
            }
            read.Shown = asFields ? ReadFieldTypeName() : ReadTypeName(names);
            // The name as its tokens spell it, for the text may hold a macro's name or a condition among them.
            if (!asFields)
                type.Name = read.Shown;
            // For fields, what stands in brackets after the name is passed over and not recorded.
            if (asFields && FScanner.Token() == '[')
                FScanner.SkipBrackets();
            // A name with a bracket or an operator is a bound: "Low(Integer)..High(Integer)", "Max - 1..Max".
            if (constexpr TTokenSet BoundGoesOn{tk::DotDot, '(', '+', '-', '*'}; BoundGoesOn.Has(FScanner.Token())) {
                // `Name` may by now hold the first word of the low bound, such as "Low", so check
                // `Form` before taking `Name` for a type.
                ReadSubrange(type);
                read.Shown = "<subrange>";
            }
    }
    // The scanner is now on the token after the type, which is what EndFrom measures back from;
    // each case that breaks must leave it there.
    type.Span.End = EndFrom(FScanner, type.Span.Start);
    return read;
}

}  // namespace pellam
