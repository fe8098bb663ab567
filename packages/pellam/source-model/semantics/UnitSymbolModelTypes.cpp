// Types in completion's model: their definitions as the unit's parse read them, with their members.
#include <algorithm>

#include "base/Text.h"
#include "pellam/source-model/semantics/UnitSymbolModelComments.h"
#include "pellam/source-model/semantics/UnitSymbolModelWalker.h"

namespace pellam::semantics {
namespace {

using namespace ormic::insight;
using TForm = TWrittenType::TForm;

// Turns the types that a unit's parse recorded into the `TCodeType` and `TCodeSymbol` objects of
// completion's model. `Types` takes the declarations of one section or type body, has each
// definition built by `Structure`, `Interface` or `Definition`, and passes it to `AddType`, which
// wraps it in a symbol. The builders call one another recursively, as a class holds nested types
// and a field may have its type written in place. The symbol tables are walked kind by kind, so
// each symbol carries its text position; `InTextOrder` then sorts the members of a class or
// interface, while the output of `Types` is left for its caller to sort.
TVisibility VisibilityOf(TAccess access) {
    switch (access) {
        case TAccess::StrictPrivate: return TVisibility::StrictPrivate;
        case TAccess::Private: return TVisibility::Private;
        case TAccess::StrictProtected: return TVisibility::StrictProtected;
        case TAccess::Protected: return TVisibility::Protected;
        case TAccess::Public: return TVisibility::Public;
        case TAccess::Published: return TVisibility::Published;
        case TAccess::Automated: return TVisibility::Automated;
        default: return TVisibility::Default;
    }
}

/// A generic type's name without its parameters, and the parameters' names: "TPair<K, V>" is "TPair" of K and V.
std::pair<std::string, std::vector<std::string>> SplitGenericName(std::string_view name) {
    const size_t open = name.find('<');
    if (open == std::string_view::npos)
        return {std::string(name), {}};
    std::vector<std::string> params;
    std::string_view rest = name.substr(open + 1);
    // The last ">" ends the list; without one, `rfind` gives npos and the rest of the name is
    // taken whole.
    rest = rest.substr(0, rest.rfind('>'));
    for (std::string_view param : Split(rest, ",")) {
        // A constraint is cut off at its colon, so "T: class" gives "T".
        param = TrimView(param.substr(0, param.find(':')));
        if (!param.empty())
            params.emplace_back(param);
    }
    return {std::string(name.substr(0, open)), std::move(params)};
}

std::string PlainTypeName(std::string_view name) {
    // `find` gives npos for a name without "<", which `min` turns into the full length, so that
    // such a name is kept whole.
    return std::string(name.substr(0, std::min(name.find('<'), name.size())));
}

/// The word that starts a structured type's definition, as a hint shows it.
std::string_view StructureWord(const TCodeType& type) {
    switch (type.Kind) {
        case TTypeKind::Record: return "record";
        case TTypeKind::Object: return "object";
        case TTypeKind::ClassHelper: return "class helper";
        case TTypeKind::RecordHelper: return "record helper";
        case TTypeKind::Interface: return "interface";
        default: return "class";
    }
}

}  // namespace

TTypeRef TModelWalker::TypeRef(TWrittenSpan span, const TWrittenType* inPlace) const {
    TTypeRef ref;
    // Either `Inline` or `Name` is filled, never both. A type with a form of its own is built in
    // full; a named one takes the name that the parse kept, and falls back on the text of `span`
    // where it kept none.
    if (inPlace && inPlace->Form != TForm::Named)
        ref.Inline = Definition(*inPlace);
    else if (inPlace && !inPlace->Name.empty())
        ref.Name = SameText(inPlace->Name, "string") ? "string" : inPlace->Name;
    else
        ref.Name = Name(span);
    return ref;
}

std::shared_ptr<TCodeType> TModelWalker::Definition(const TWrittenType& written) const {
    // Handled before the switch because `Structure` makes the type object itself, members
    // included.
    if (written.Form == TForm::Structured && written.Body) {
        auto type = Structure(*written.Body);
        // The word "packed" may have been noted on the written type or on its body, so either is
        // enough.
        type->Packed |= written.Packed;
        // A hint shows the word as written.
        const std::string text = Text(written.Span);
        // Length of the leading word: for "RECORD x: Integer; end" it is 6. Text made of letters
        // and digits alone is taken whole.
        const size_t word =
            std::ranges::find_if(text, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }) -
            text.begin();
        // `Heritage` began the text with `StructureWord`, so exactly that many characters are
        // replaced by the written word: "object(TBase)" becomes "Object(TBase)" where the source
        // has "Object". The two must go on agreeing on that prefix, or the cut falls in the wrong
        // place.
        type->Text = text.substr(0, word) + type->Text.substr(StructureWord(*type).size());
        return type;
    }
    auto type = std::make_shared<TCodeType>();
    type->Packed = written.Packed;
    type->Text = Text(written.Span);
    // A missing element, as in an untyped file, gives an empty reference. The span goes along for
    // a named element whose name the parse did not keep.
    auto element = [&] { return written.Element ? TypeRef(written.Element->Span, written.Element.get()) : TTypeRef(); };
    switch (written.Form) {
        case TForm::Named:
            type->Kind = TTypeKind::Alias;
            // This does not come back here: for the form `Named`, `TypeRef` only fills in a name
            // and never calls `Definition`.
            type->Target = TypeRef(written.Span, &written);
            type->Text = type->Target.Name;
            break;
        case TForm::Distinct:
            type->Kind = TTypeKind::Alias;
            type->Target = element();
            // Composed from the target instead of copied from the source, so that it shows the
            // name as `TypeRef` settled it, for example "string" in lower case.
            type->Text = "type " + TypeText(type->Target);
            break;
        case TForm::Enumeration: {
            type->Kind = TTypeKind::Enumeration;
            int ordinal = 0;
            for (const TWrittenType::TEnumValue& value : written.Values) {
                std::string name = Text(value.Name);
                // The "&" only lets a reserved word serve as a name and is no part of it: "&Begin"
                // is listed as "Begin", while `Declared` still points at the "&".
                if (name.starts_with('&'))
                    name.erase(0, 1);
                TCodeSymbol symbol{
                    .Kind = TSymbolKind::EnumValue, .Name = std::move(name), .Declared = Spot(value.Name.Start)};
                symbol.SetValue(value.Value.Empty() ? std::to_string(ordinal) : Text(value.Value));
                symbol.SetComment(CommentAboveIn(FText, value.Name.Start));
                ++ordinal;
                type->Members.push_back(std::move(symbol));
            }
            break;
        }
        case TForm::Subrange:
            type->Kind = TTypeKind::Ordinal;
            // Each bound is checked for by itself, so a subrange with fewer than two recorded
            // leaves `High`, or both, empty.
            if (!written.Bounds.empty())
                type->Low = Text(written.Bounds.front());
            if (written.Bounds.size() > 1)
                type->High = Text(written.Bounds[1]);
            break;
        case TForm::Set:
            type->Kind = TTypeKind::Set;
            type->Target = element();
            break;
        case TForm::File:
            type->Kind = TTypeKind::File;
            type->Target = element();
            break;
        case TForm::Array:
            type->Kind = TTypeKind::Array;
            // A dynamic array has no bounds and so ends up with no `Ranges`, which is what tells
            // it from a static one.
            for (const TWrittenSpan range : written.Bounds)
                type->Ranges.push_back(Text(range));
            type->Target = element();
            break;
        case TForm::Pointer:
            type->Kind = TTypeKind::Pointer;
            type->Target = element();
            type->Text = "^" + TypeText(type->Target);
            break;
        case TForm::ClassOf:
            type->Kind = TTypeKind::ClassRef;
            type->Target = element();
            break;
        case TForm::ShortString:
            type->Kind = TTypeKind::String;
            // The declared length is kept as the upper bound: "string[80]" has the `High` "80".
            if (!written.Bounds.empty())
                type->High = Text(written.Bounds.front());
            break;
        case TForm::Procedural:
            type->Kind = TTypeKind::Procedural;
            type->OfObject = written.OfObject;
            type->Reference = written.Reference;
            // Made before the heading is looked at, so that a procedural type has a `Signature`,
            // if an empty one, even where no heading was recorded.
            type->Signature = std::make_shared<TCodeRoutine>();
            if (written.Heading)
                FillHeading(*type->Signature, written.Heading->Method, written.Heading->Params,
                            written.Heading->Result);
            break;
        // Only reached without a `Body`; the type then keeps its text as written and the kind it
        // was constructed with.
        case TForm::Structured: break;
    }
    return type;
}

// Needs `Kind` and `HelperFor` to be set already, since the text is made from them. The position
// in the list alone decides: of "TBase, IFoo, IBar" the first becomes the ancestor and the others
// interfaces, which gives a class the text "class(TBase, IFoo, IBar)".
void TModelWalker::Heritage(const TStructuredTypeSymbol& symbol, TCodeType& type) const {
    for (size_t i = 0; i < symbol.Heritage.size(); ++i) {
        TTypeRef ref{.Name = symbol.Heritage[i]};
        if (i == 0)
            type.Ancestor = std::move(ref);
        else
            type.Interfaces.push_back(std::move(ref));
    }
    std::string text(StructureWord(type));
    if (!symbol.Heritage.empty()) {
        std::vector<std::string> names{TypeText(type.Ancestor)};
        for (const TTypeRef& each : type.Interfaces)
            names.push_back(each.Name);
        text += "(" + Join(names, ", ") + ")";
    }
    // A helper's text ends with what it extends, after any ancestor: "class helper(TBase) for
    // TFoo".
    if (!type.HelperFor.Empty())
        text += " for " + TypeText(type.HelperFor);
    type.Text = std::move(text);
}

std::shared_ptr<TCodeType> TModelWalker::Structure(const TClassSymbol& symbol) const {
    auto type = std::make_shared<TCodeType>();
    // `IsHelper` is asked first because a record helper has `IsRecord` set as well and would
    // otherwise pass for a plain record.
    type->Kind = symbol.IsHelper   ? (symbol.IsRecord ? TTypeKind::RecordHelper : TTypeKind::ClassHelper)
                 : symbol.IsRecord ? TTypeKind::Record
                 : symbol.IsObject ? TTypeKind::Object
                                   : TTypeKind::Class;
    type->Abstract = symbol.IsAbstract;
    type->Sealed = symbol.IsSealed;
    type->Packed = symbol.IsPacked;
    if (!symbol.HelperFor.Empty())
        type->HelperFor.Name = Name(symbol.HelperFor);
    // Has to follow the assignments to `Kind` and `HelperFor` above, which it reads.
    Heritage(symbol, *type);
    std::vector<TPlacedSymbol> members;
    Data(symbol, members);
    Methods(symbol, members);
    Properties(symbol, members);
    // Nested types become members like any other, and `true` lets them keep their visibility. This
    // is where the recursion goes into inner classes.
    Types(symbol.Nested, true, members);
    type->Members = InTextOrder(std::move(members));
    return type;
}

std::shared_ptr<TCodeType> TModelWalker::Interface(const TInterfaceDeclSymbol& symbol) const {
    auto type = std::make_shared<TCodeType>();
    type->Kind = TTypeKind::Interface;
    Heritage(symbol, *type);
    std::vector<TPlacedSymbol> members;
    // Shared with classes; for an interface, `Methods` leaves out the class path, as there is no
    // `TClassSymbol` behind it.
    Methods(symbol, members);
    Properties(symbol, members);
    // An interface's members have no visibility of their own.
    for (TPlacedSymbol& member : members)
        member.Symbol.Visibility = TVisibility::Default;
    type->Members = InTextOrder(std::move(members));
    return type;
}

void TModelWalker::Data(const TClassSymbol& symbol, std::vector<TPlacedSymbol>& into) const {
    for (const TDataDecl& decl : symbol.Data) {
        // Made once per declaration: in "A, B: Integer" both names get the same type, value and
        // comment. An untyped constant has an empty span and so an empty type.
        const TTypeRef type = decl.Type.Empty() ? TTypeRef() : TypeRef(decl.Type, decl.InPlace.get());
        const std::string value = Text(decl.Value);
        const std::string comment = decl.Names.empty() ? std::string() : CommentAboveIn(FText, decl.Names.front().Pos);
        for (const TDataDecl::TName& name : decl.Names) {
            TCodeSymbol member{
                .Kind = decl.Kind == TDataDecl::TKind::Constant ? TSymbolKind::Constant : TSymbolKind::Field,
                .Visibility = VisibilityOf(decl.Access),
                .ClassMember = decl.Kind == TDataDecl::TKind::ClassVar,
                .Name = name.Ident,
                .Declared = Spot(name.Pos),
                .Type = type};
            member.SetComment(comment);
            member.SetValue(value);
            // Only the first name brings in the values of an enumeration written in place.
            // Otherwise "A, B: (Red, Blue)" would list Red and Blue twice. The test compares
            // addresses, so the loop has to go by reference.
            if (&name == &decl.Names.front())
                AddEnumValues(type, name.Pos, into);
            into.push_back({name.Pos, std::move(member)});
        }
    }
}

/// Where the code after a position starts, past blanks and comments: a method's heading, after the end of what
/// precedes it.
int CodeStartAfter(std::string_view text, int position) {
    // A negative position counts as the start of the text.
    size_t at = size_t(std::max(position, 0));
    while (at < text.size()) {
        const std::string_view rest = text.substr(at);
        if (IsBlank(rest[0]))
            ++at;
        else if (rest.starts_with("{") && !rest.starts_with("{$"))
            at = std::min(text.find('}', at), text.size() - 1) + 1;
        else if (rest.starts_with("(*") && !rest.starts_with("(*$"))
            at = std::min(text.find("*)", at + 2), text.size() - 2) + 2;
        else if (rest.starts_with("//"))
            at = std::min(text.find('\n', at), text.size() - 1) + 1;
        else
            break;
    }
    return int(at);
}

/// Where a method's name in its implementation's heading starts with the classes that it names: "TOuter.TInner.Run".
int QualifiedNameStart(std::string_view text, int namePos) {
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '&'; };
    // An "&" right before the method's name belongs to it, so the walk to the left starts there.
    int start = namePos > 0 && text[size_t(namePos - 1)] == '&' ? namePos - 1 : namePos;
    // Each round takes one more qualifier to the left. In "procedure TOuter.TInner.Run", `start`
    // moves from "Run" to "TInner" and then to "TOuter"; before that stands a blank and the "e" of
    // "procedure", not a dot, so the start of "TOuter" is returned.
    for (;;) {
        int at = start - 1;
        while (at >= 0 && IsBlank(text[size_t(at)]))
            --at;
        if (at < 0 || text[size_t(at)] != '.')
            return start;
        --at;
        while (at >= 0 && IsBlank(text[size_t(at)]))
            --at;
        if (at >= 0 && text[size_t(at)] == '>') {  // the type parameters of a generic class
            const size_t open = text.rfind('<', size_t(at));
            if (open == std::string_view::npos)
                return start;
            // Goes on from the character before "<", so that "TList<T>.Add" reaches the name
            // "TList".
            at = int(open) - 1;
        }
        // A dot with no name before it ends the walk with what was found so far.
        if (at < 0 || !isName(text[size_t(at)]))
            return start;
        while (at > 0 && isName(text[size_t(at - 1)]))
            --at;
        start = at;
    }
}

/// The class path that an implementation's heading writes before the method's name, without type parameters.
std::string ClassPathAt(std::string_view text, int start, int namePos) {
    std::string path;
    int depth = 0;
    // The `max` keeps the length from wrapping round to a huge unsigned value if `namePos` lies
    // before `start`.
    for (const char c : text.substr(size_t(start), size_t(std::max(namePos - start, 0)))) {
        // The depth changes before the test below, so "<" is already inside and is dropped,
        // whereas ">" is back at depth 0 and has to be excluded by name. "TList<T>." thus leaves
        // "TList.", and the loop after this one takes off the dot.
        depth += c == '<' ? 1 : c == '>' ? -1 : 0;
        if (depth == 0 && c != '>' && c != '&' && !IsBlank(c))
            path += c;
    }
    while (!path.empty() && path.back() == '.')
        path.pop_back();
    return path;
}

/// The dotted names of a class and of those around it, without their type parameters.
std::string ClassPathOf(const TClassSymbol& symbol) {
    std::string path = PlainTypeName(symbol.GetIdent());
    // Outer names are put in front one by one, so a `TInner` inside `TOuter<T>` gives
    // "TOuter.TInner", in the same form as `ClassPathAt` makes it.
    for (const TClassSymbol* outer = symbol.Owner; outer; outer = outer->Owner)
        path = PlainTypeName(outer->GetIdent()) + "." + path;
    return path;
}

void TModelWalker::Methods(const TStructuredTypeSymbol& symbol, std::vector<TPlacedSymbol>& into) const {
    // Null for an interface, whose methods therefore get no class path below.
    const auto* owner = dynamic_cast<const TClassSymbol*>(&symbol);
    for (const TMethodSymbol& method : symbol.Methods.Symbols()) {
        // Each overload has a signature of its own and becomes a member of its own.
        for (const TMethodSignature& signature : method.Signatures()) {
            // A position of 0 means that no declaration was found in the type's body, so there is
            // no member to show.
            if (signature.HeaderNamePos == 0)
                continue;
            TCodeSymbol member = Routine(method, signature, signature.HeaderNamePos);
            // `HeaderPos` is the end of what precedes the heading. The comment is looked for above
            // the heading itself, so the blanks and comments between have to be passed first.
            member.SetComment(CommentAboveIn(FText, CodeStartAfter(FText, signature.HeaderPos)));
            // An implemented method is known by the class path that its implementation names.
            if (owner && member.Routine->Implementation.Known()) {
                // For "procedure TOuter.TInner.Run" the path becomes "TOuter.TInner", and the
                // implementation's spot moves from "Run" to "TOuter".
                const int start = QualifiedNameStart(FText, signature.CodeNamePos);
                member.Routine->SetClassPath(ClassPathAt(FText, start, signature.CodeNamePos));
                // The heading names no class before the method, so the path comes from the
                // declaring class and its owners.
                if (member.Routine->ClassPath().empty())
                    member.Routine->SetClassPath(ClassPathOf(*owner));
                member.Routine->Implementation = Spot(start);
            }
            member.Visibility = VisibilityOf(signature.Access);
            // An operator that a type declares belongs to the type, not to its values.
            if (signature.TypeData.Kind == TMethodKind::ClassOperator)
                member.Routine->ClassMethod = true;
            // Copied only after the operator case above, which may still have changed
            // `ClassMethod`.
            member.ClassMember = member.Routine->ClassMethod;
            into.push_back({signature.HeaderNamePos, std::move(member)});
        }
    }
}

void TModelWalker::Properties(const TStructuredTypeSymbol& symbol, std::vector<TPlacedSymbol>& into) const {
    for (const TPropertySymbol& property : symbol.Properties.Symbols()) {
        TCodeSymbol member{.Kind = TSymbolKind::Property,
                           .Visibility = VisibilityOf(property.Access),
                           .ClassMember = property.IsClassProperty,
                           .DefaultProperty = property.IsDefault,
                           .Name = property.GetIdent(),
                           .Declared = Spot(property.IdentPos)};
        // Looked for above the word "property", not above the name that follows it.
        member.SetComment(CommentAboveIn(FText, property.FirstPos));
        // A reserved word, which completion writes as the compiler's messages do.
        member.Type.Name = SameText(property.TypeIdent, "string") ? "string" : property.TypeIdent;
        TPropertyParts& parts = member.EditProperty();
        parts.Reader = Text(property.ReadWritten);
        parts.Writer = Text(property.WriteWritten);
        parts.Stored = Text(property.StoredWritten);
        parts.DefaultValue = Text(property.DefaultValue);
        // A scratch routine, used only to have `FillHeading` turn the index parameters into the
        // model's form. Its parameters are moved out; the result span is empty because the
        // property's type is already in `member.Type`.
        TCodeRoutine indexes;
        FillHeading(indexes, {.Params = property.Params}, property.WrittenParams, {});
        parts.Indexes = std::move(indexes.OwnParams).Take();
        into.push_back({property.IdentPos, std::move(member)});
    }
}

void TModelWalker::AddEnumValues(const TTypeRef& type, int position, std::vector<TPlacedSymbol>& into) const {
    if (!type.Inline || type.Inline->Kind != TTypeKind::Enumeration)
        return;
    for (const TCodeSymbol& value : type.Inline->Members) {
        TCodeSymbol copy = value;
        // An enumeration written in place has no name to refer to, so each value points at the
        // definition. This is set on the copy alone: a value in `Members` that shared ownership of
        // its own enumeration would keep it alive for good.
        copy.Type.Inline = type.Inline;
        into.push_back({position, std::move(copy)});
    }
}

// Completes `type` by writing its name and parameters into it, so it must not be null. Both the
// type's symbol and the values of an enumeration are placed at `namePos`.
void TModelWalker::AddType(std::string_view name, int namePos, TAccess access, std::shared_ptr<TCodeType> type,
                           bool inType, std::vector<TPlacedSymbol>& into) const {
    auto [plainName, params] = SplitGenericName(name);
    type->Name = plainName;
    type->GenericParams = std::move(params);
    if (type->Kind == TTypeKind::Enumeration) {
        // The values are names of the surrounding scope too. Here the type has a name, so the
        // copies refer to it by that instead of by its definition.
        for (const TCodeSymbol& value : type->Members) {
            TCodeSymbol copy = value;
            copy.Type.Name = plainName;
            into.push_back({namePos, std::move(copy)});
        }
    }
    // `plainName` and `type` are moved from here on, so whatever reads them has to come earlier.
    TCodeSymbol symbol{.Kind = TSymbolKind::Type,
                       .Visibility = inType ? VisibilityOf(access) : TVisibility::Default,
                       .Name = std::move(plainName),
                       .Declared = Spot(namePos)};
    symbol.SetComment(CommentAboveIn(FText, namePos));
    symbol.Definition = std::move(type);
    into.push_back({namePos, std::move(symbol)});
}

void TModelWalker::Types(const TDeclaredTypes& types, bool inType, std::vector<TPlacedSymbol>& into) const {
    for (const TClassSymbol& symbol : types.Classes.Symbols())
        AddType(symbol.GetIdent(), symbol.IdentPos, symbol.Access, Structure(symbol), inType, into);
    for (const TInterfaceDeclSymbol& symbol : types.Interfaces.Symbols())
        AddType(symbol.GetIdent(), symbol.IdentPos, symbol.Access, Interface(symbol), inType, into);
    for (const TTypeSymbol& symbol : types.Types.Symbols()) {
        // A definition that could not be read still gets an empty type, so that its name is known
        // to completion.
        auto definition = symbol.Written ? Definition(*symbol.Written) : std::make_shared<TCodeType>();
        AddType(symbol.GetIdent(), symbol.IdentPos, symbol.Access, std::move(definition), inType, into);
    }
    // A forward declaration gets a symbol of its own, marked `Forward` and without members.
    for (const TTypeSymbol& symbol : types.Forwards.Symbols()) {
        auto forward = std::make_shared<TCodeType>();
        forward->Forward = true;
        const std::string word = symbol.Written ? Text(symbol.Written->Span) : std::string();
        // Whatever is not the single word "class" counts as an interface, including a forward with
        // no recorded text.
        forward->Kind = SameText(word, "class") ? TTypeKind::Class : TTypeKind::Interface;
        forward->Text = SameText(word, "class") ? "class" : "interface";
        AddType(symbol.GetIdent(), symbol.IdentPos, symbol.Access, std::move(forward), inType, into);
    }
}

}  // namespace pellam::semantics
