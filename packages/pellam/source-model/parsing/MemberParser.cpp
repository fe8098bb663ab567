/*
 * Reads the body of a class, record or similar type and enters its members into the tables of the
 * class symbol. ParseMember handles one member, visibility word or directive a call, chosen by the
 * current token; AtEnd tells when to stop, and Recover finds the next place to go on after an
 * error. The state of the section, made up of access, stage and data kind, carries over between
 * calls and decides how the next names are recorded and whether the insert positions for fields
 * and methods still advance. Declared data goes into Data as written, and into Fields as well if
 * its type has a form that FieldType accepts.
 */
#include "pellam/source-model/parsing/MemberParser.h"

#include "pellam/source-model/parsing/Routines.h"
#include "pellam/source-model/parsing/TypeSections.h"

namespace pellam {
namespace {

/// Where a body without its "end" stops, as the compiler does: no member starts with the words that begin a routine's
/// statements or a section of the unit.
constexpr TTokenSet BodyEnds{tk::End, tk::Implementation, tk::Initialization, tk::Finalization, tk::Begin,
                             tk::Asm, tk::EndOfFile};
// Recover stops in front of these without consuming them, so that ParseMember can begin there.
constexpr TTokenSet MemberStarts{tk::Procedure, tk::Function, tk::Constructor, tk::Destructor,
                                 tk::Class,     tk::Property, tk::Type};

// Ties a specifier word to the property members that it fills, so that one branch of
// ParseSpecifiers serves them all. Where Written is null, as for "add" and "remove", only the name
// and its position are kept.
struct TSpecifier {
    std::string_view Word;
    std::string TPropertySymbol::* Ident;
    int TPropertySymbol::* Pos;
    TWrittenSpan TPropertySymbol::* Written = nullptr;
};

constexpr TSpecifier Specifiers[] = {
    {"read", &TPropertySymbol::ReadIdent, &TPropertySymbol::ReadPos, &TPropertySymbol::ReadWritten},
    {"write", &TPropertySymbol::WriteIdent, &TPropertySymbol::WritePos, &TPropertySymbol::WriteWritten},
    {"stored", &TPropertySymbol::StoredIdent, &TPropertySymbol::StoredPos, &TPropertySymbol::StoredWritten},
    {"add", &TPropertySymbol::AddIdent, &TPropertySymbol::AddPos},
    {"remove", &TPropertySymbol::RemoveIdent, &TPropertySymbol::RemovePos},
};

// Marks where the expression behind a specifier stops. In "index 3 read GetItem" the index ends at
// "read". The list is longer than the Specifiers table because words without an entry there end an
// expression too.
bool AtSpecifierEnd(const TPascalScanner& scanner) {
    if (scanner.Token() == ';' || BodyEnds.Has(scanner.Token()) || IsVisibilityToken(scanner.Token()))
        return true;
    for (const std::string_view word : {"read", "write", "stored", "add", "remove", "index", "default", "nodefault",
                                        "implements", "readonly", "writeonly", "dispid"})
        if (scanner.AtWord(word))
            return true;
    return false;
}

void ParseSpecifiers(TPascalScanner& scanner, TPropertySymbol& property) {
    // Each round moves at least one token on, so an unknown word is passed over instead of holding
    // up the loop.
    while (scanner.Token() != ';' && !BodyEnds.Has(scanner.Token()) && !IsVisibilityToken(scanner.Token())) {
        if (scanner.AtWord("default")) {
            scanner.NextSymbol();
            const int start = scanner.GetTokenPos();
            while (!AtSpecifierEnd(scanner))
                scanner.NextSymbol();
            // With no expression after the word, the larger of the two positions is the start
            // itself, which makes the span empty and never negative.
            property.DefaultValue = {start, std::max(start, scanner.GetSymbolPos())};
            continue;
        }
        // Looked up before the scanner moves on, as AtWord tests the current token.
        const auto* specifier =
            std::ranges::find_if(Specifiers, [&](const TSpecifier& each) { return scanner.AtWord(each.Word); });
        const bool index = scanner.AtWord("index");
        property.Indexed |= index;
        scanner.NextSymbol();
        if (index) {
            const int start = scanner.GetTokenPos();
            while (!AtSpecifierEnd(scanner) && scanner.Token() != tk::EndOfFile)
                scanner.NextSymbol();
            property.IndexWritten = {start, std::max(start, scanner.GetSymbolPos())};
            continue;
        }
        if (specifier != std::end(Specifiers)) {
            const int start = scanner.GetTokenPos();
            property.*specifier->Pos = start;
            // Reads only the dotted name at the front. For "read FItems[0]" the identifier is
            // "FItems", and the loop below carries the written span on to cover the index too.
            property.*specifier->Ident = ReadDottedName(scanner).value_or("");
            if (specifier->Written) {
                while (!AtSpecifierEnd(scanner) && scanner.Token() != tk::EndOfFile)
                    scanner.NextSymbol();
                property.*specifier->Written = {start, std::max(start, scanner.GetSymbolPos())};
            }
        }
    }
}

std::optional<TAccess> AccessOf(TToken token, bool strict) {
    // "strict" changes only private and protected; before another visibility word it has no effect
    // on the answer.
    switch (token) {
        case tk::Private: return strict ? TAccess::StrictPrivate : TAccess::Private;
        case tk::Protected: return strict ? TAccess::StrictProtected : TAccess::Protected;
        case tk::Public: return TAccess::Public;
        case tk::Published: return TAccess::Published;
        case tk::Automated: return TAccess::Automated;
        default: return std::nullopt;
    }
}

bool IsHint(TProcedureDirective directive) {
    using enum TProcedureDirective;
    return TProcedureDirectives{Deprecated, Library, Platform, Experimental}.Has(directive);
}

/// One of "default;", "dispid 3;" or "deprecated 'Use Other';" after a property's ";". False when it has no ";".
bool SkipPropertyDirective(TPascalScanner& scanner) {
    scanner.NextSymbol();
    // Stops on an "end" without consuming it and answers false, which ends the loop in
    // ParseProperty and leaves the "end" for the body.
    return scanner.SkipTo({';', tk::End}, TSkip::Decl) && scanner.Accept(';');
}

/// The type of a field as the designer would write it: a name, maybe behind "^" or "array of", or a record; nothing
/// for others, which the designer's fields leave out.
std::optional<std::string> FieldType(const TWrittenType& written, const std::string& shown, bool lenient) {
    using enum TWrittenType::TForm;
    // Lenient reading admits a single leading "^", so "^Integer" and "^array of TItem" are shown,
    // but "array of ^TItem" is not. Strict reading turns pointers down and admits records written
    // in place.
    const TWrittenType* type = &written;
    if (type->Form == Pointer && lenient)
        type = type->Element.get();
    while (type && type->Form == Array)
        type = type->Element.get();
    if (!type || shown.ends_with("array of const"))
        return std::nullopt;
    if (type->Form == Named || type->Form == ShortString ||
        (type->Form == Structured && !lenient && type->Body->IsRecord))
        return shown;
    return std::nullopt;
}

void SkipHints(TPascalScanner& scanner) {
    using enum TProcedureDirective;
    // Leaves the ";" alone, because callers look at it to see whether the declaration ends there.
    while (TProcedureDirectives{Deprecated, Library, Platform, Experimental, Inline}.Has(scanner.TokenDirective())) {
        scanner.NextSymbol();
        scanner.Accept(tk::StringLiteral);
    }
}

}  // namespace

bool AtMemberName(const TPascalScanner& scanner) {
    // "strict" normally opens a section, yet it is still a member name when it is written as a
    // declared one. Operator headings are ruled out so that they reach ParseMethodOrAlias.
    return (scanner.Token() == tk::Ident && !scanner.AtWord("strict")) ||
           (scanner.AtDeclaredName() && !scanner.AtOperatorHeading());
}

void SkipDeclaration(TPascalScanner& scanner) {
    // The ";" fields of a record written in place must not end the skip, hence the option. An
    // "end" is left for the caller.
    scanner.SkipTo({';', tk::End}, TSkip::Decl, TSkipOption::RecordBodies);
    if (scanner.Accept(';'))
        ParseDirectiveRun(scanner);
}

TPropertySymbol* ParseProperty(TPascalScanner& scanner, TSymbolTable<TPropertySymbol>& properties, TAccess access) {
    const int firstPos = scanner.GetTokenPos();
    scanner.NextSymbol();
    // Both positions are taken before ExpectIdent moves past the name.
    const int identPos = scanner.GetTokenPos();
    auto property = std::make_unique<TPropertySymbol>(scanner.ExpectIdent(), identPos);
    property->FirstPos = firstPos;
    property->Access = access;

    if (scanner.Token() == '[') {
        property->Params = ParseParamList(scanner, ']', &property->WrittenParams).value_or(std::vector<TMethodParam>());
        // Keeps one written entry for each parameter or none at all. A list that failed midway may
        // have left entries for its first groups while the parameters are empty.
        if (property->WrittenParams.size() != property->Params.size())
            property->WrittenParams.clear();
        scanner.Expect(']');
    }
    if (scanner.Accept(':'))
        property->TypeIdent = scanner.ExpectType();
    ParseSpecifiers(scanner, *property);
    // Taken before the ";" is consumed, so it lies at the end of the specifiers and not behind
    // them.
    property->DirectivePos = scanner.GetTokenPos();
    scanner.Expect(';');
    while (scanner.AtWord("default") || scanner.AtWord("dispid") || IsHint(scanner.TokenDirective())) {
        // A field may be called "Default" or "Platform"; such a word begins the next member and is
        // no directive of this property.
        if (scanner.AtDeclaredName())
            break;
        // Only a bare "default;" makes this the default property; "default 5" before the first ";"
        // was a value and is read by ParseSpecifiers. The test must come before the skip, which
        // moves past the word.
        const bool isDefault = scanner.AtWord("default") && scanner.PeekText() == ";";
        if (!SkipPropertyDirective(scanner))
            break;
        property->IsDefault |= isDefault;
    }
    property->LastPos = scanner.GetTokenPos();
    // The first property of a name wins. A second one is read to its end but thrown away, and the
    // null answer tells the caller so.
    return properties.Contains(property->GetIdent()) ? nullptr : &properties.Insert(std::move(property));
}

TFieldNames::TFieldNames(TPascalScanner& scanner, TAccess access)
    : FScanner(scanner), FDecl{.FirstPos = scanner.GetSymbolPos(), .Access = access} {
    do {
        const int position = scanner.GetTokenPos();
        // The span has to be noted before the next line consumes the name.
        FDecl.Names.push_back({scanner.GetNameStartPos(), scanner.GetSourcePos()});
        FNames.push_back({scanner.ExpectTypeParamIdent(), position});
    } while (scanner.Accept(','));
}

void TFieldNames::Declare(TSymbolTable<TFieldSymbol>& fields, std::string typeIdent, int typePos) {
    FDecl.TypeIdent = std::move(typeIdent);
    FDecl.TypePos = typePos;
    FDecl.LastPos = FScanner.GetSymbolPos();
    // All names of one declaration share this object, so "A, B: Integer" makes two fields that
    // point to the same record. FDecl is moved from here, so Declare can be called only once for
    // each TFieldNames.
    const auto decl = std::make_shared<const TFieldDecl>(std::move(FDecl));
    for (const TName& name : FNames)
        fields.Add(name.Ident, name.Pos, decl->LastPos, decl);
}

std::vector<TDataDecl::TName> TFieldNames::Names() const {
    std::vector<TDataDecl::TName> names;
    for (const TName& name : FNames)
        names.push_back({name.Ident, name.Pos});
    return names;
}

void TFieldNames::DeclareConstant(TSymbolTable<TFieldSymbol>& fields) const {
    // Only the last name counts, and there is no shared declaration behind it. The constructor
    // reads at least one name or raises an error, so the list is never empty here.
    fields.Add(FNames.back().Ident, FNames.back().Pos, FScanner.GetSymbolPos(), nullptr);
}

TMemberParser::TMemberParser(TPascalScanner& scanner, ITypeSections& types, TClassSymbol& symbol, TToken opener)
    : FScanner(scanner), FTypes(types), FClass(symbol), FOpener(opener) {
    // Members may come before any visibility word, so a section has to be open from the start.
    OpenSection(TAccess::Default);
}

bool TMemberParser::AtEnd() const {
    return BodyEnds.Has(FScanner.Token());
}

void TMemberParser::OpenSection(TAccess access) {
    FAccess = access;
    FStage = TStage::Fields;
    FSectionIsEmpty = true;
    FInConstants = false;
    FDataKind = TDataDecl::TKind::Field;
    // Both positions begin at the head of the section and are moved on by MemberRead. When a
    // visibility word is repeated, they start again in the later section.
    FClass.FieldPos[access] = FClass.MethodPos[access] = FScanner.GetSymbolPos();
}

void TMemberParser::MemberRead() {
    FSectionIsEmpty = false;
    // While the stage is Fields, both positions move past the member. In later stages only the one
    // for methods does, and once the stage is Closed neither moves. After a field and then a
    // method, a new field thus goes behind the field and a new method behind the method.
    if (FStage == TStage::Fields)
        FClass.FieldPos[FAccess] = FScanner.GetSymbolPos();
    if (FStage != TStage::Closed)
        FClass.MethodPos[FAccess] = FScanner.GetSymbolPos();
}

void TMemberParser::Recover(int start) {
    // Keeps later members from moving the insert positions past text that could not be read.
    FStage = TStage::Closed;
    // An error may strike before anything was consumed. Without this step the next attempt would
    // start on the same token and fail again without end.
    if (FScanner.GetTokenPos() == start && !AtEnd())
        FScanner.NextSymbol();
    // A ";" is consumed, since the next member starts after it, but the other stops are left as
    // they are.
    while (!AtEnd() && !MemberStarts.Has(FScanner.Token()) && !IsVisibilityToken(FScanner.Token()) &&
           !FScanner.Accept(';'))
        FScanner.NextSymbol();
}

namespace {

/// "deprecated 'Use Other';", "platform;" or "static;" after a field's or class variable's ";".
bool SkipDataDirective(TPascalScanner& scanner) {
    const bool hint = IsHint(scanner.TokenDirective()) || scanner.TokenDirective() == TProcedureDirective::Static;
    const std::string_view next = scanner.PeekText();
    // Only a ";" or a quoted text may follow a directive. This keeps a member that merely begins
    // with such a word for the code that reads members.
    if (!hint || scanner.AtDeclaredName() || !(next == ";" || next.starts_with('\'')))
        return false;
    scanner.NextSymbol();
    scanner.Accept(tk::StringLiteral);
    scanner.Accept(';');
    return true;
}

}  // namespace

void TMemberParser::ParseMember() {
    SkipAttributes(FScanner);
    // Has to come before the test for a member name, because a directive word may also serve as a
    // name.
    if (SkipDataDirective(FScanner))
        return;
    // A generic method: "generic function Get<T>: T;".
    if (FScanner.AtWord("generic") && !FScanner.AtDeclaredName())
        FScanner.NextSymbol();
    if (AtMemberName(FScanner))
        return ParseField();
    if (AtEnd() || ParseSectionAccess())
        return;

    switch (FScanner.Token()) {
        case tk::Class: return ParseClassMember();
        case tk::Procedure:
        case tk::Function:
        case tk::Constructor:
        case tk::Destructor:
        case tk::Operator: return ParseMethodOrAlias();
        case tk::Var:
        case tk::Const:
        case tk::ThreadVar: return ParseDataWord(false);
        case tk::Property:
            // Fields and methods after a property no longer move the insert positions. The data
            // kind goes back to Field, since the property ends a run of "var" or "const".
            Reach(TStage::Closed);
            FDataKind = TDataDecl::TKind::Field;
            ParseProperty(FScanner, FClass.Properties, FAccess);
            return;
        case tk::Type:
            Reach(TStage::Closed);
            FDataKind = TDataDecl::TKind::Field;
            return FTypes.ParseTypes(FClass.Nested, &FClass, FAccess);
        case tk::Case: return ParseVariantPart();
    }
    // Nothing has been consumed for a token that fits no member, which is the case that the first
    // step of Recover covers.
    FScanner.Expected(tk::End);
}

bool TMemberParser::ParseSectionAccess() {
    const int start = FScanner.GetSymbolPos();
    const bool strict = FScanner.AtWord("strict") && FScanner.Accept(tk::Ident);
    const auto access = AccessOf(FScanner.Token(), strict);
    if (access) {
        // 0 means that no visibility word has been met, so this keeps the first one. SectionPos,
        // in contrast, takes the latest section of its kind.
        if (FClass.FirstDirectivePos == 0)
            FClass.FirstDirectivePos = start;
        FClass.SectionPos[*access] = start;
        FScanner.NextSymbol();
        OpenSection(*access);
    }
    // Also true after a lone "strict": the word has been consumed, so ParseMember must return
    // instead of going on with its switch.
    return access || strict;
}

void TMemberParser::ParseClassMember() {
    // Looks one word ahead, because "class" may be passed only before data words and properties.
    // For a method it must stay current, so that the heading starts there and the method kind can
    // include it.
    const TToken next = FindPascalSymbol(FScanner.PeekText());
    if (next == tk::Var || next == tk::ThreadVar) {
        FScanner.NextSymbol();
        ParseDataWord(true);
    } else if (next == tk::Property) {
        FScanner.NextSymbol();
        Reach(TStage::Closed);
        FDataKind = TDataDecl::TKind::Field;
        // Null for a name that was already taken, in which case there is nothing to mark.
        if (TPropertySymbol* property = ParseProperty(FScanner, FClass.Properties, FAccess))
            property->IsClassProperty = true;
    } else {
        ParseMethodOrAlias();
    }
}

void TMemberParser::ParseDataWord(bool isClassData) {
    // A plain "var" that heads an empty section leaves the stage at Fields, so its fields still
    // move the field position. With "const" or "class var" there the stage becomes OtherData, and
    // only the method position follows. A data word after a method, or a plain one after other
    // members, closes the section to both.
    if (FStage == TStage::Methods || !(FSectionIsEmpty || isClassData))
        Reach(TStage::Closed);
    else if (isClassData || FScanner.Token() != tk::Var)
        Reach(TStage::OtherData);
    FInConstants = FScanner.Token() == tk::Const;
    FDataKind = FInConstants  ? TDataDecl::TKind::Constant
                : isClassData ? TDataDecl::TKind::ClassVar
                              : TDataDecl::TKind::Field;
    FScanner.NextSymbol();
}

void TMemberParser::ParseField() {
    TFieldNames names(FScanner, FAccess);
    // The designer owns the published fields of a class, so one that it could not have written is an error there.
    const bool isPublished = FOpener == tk::Class && (FAccess == TAccess::Default || FAccess == TAccess::Published);
    // In the default section of a class, "A: ^Integer" is an error, while in a private section or
    // a record it is accepted. Constants and names followed by "=" are exempt.
    const bool lenient = !isPublished || FInConstants || FScanner.Token() == '=';
    if (!lenient && FScanner.Token() != ':')
        FScanner.Expected(':');

    // A word that no ":" or "=" follows declares nothing, as a directive that the parser does not know.
    TDataDecl ignored;
    // Either a new entry in Data or the local above, which is dropped on return, so the code below
    // can write to it without asking which one it has.
    TDataDecl& decl =
        FScanner.Token() == ':' || FScanner.Token() == '='
            ? FClass.Data.emplace_back(TDataDecl{.Kind = FDataKind, .Access = FAccess, .Names = names.Names()})
            : ignored;
    const bool hasType = FScanner.Accept(':');
    const int typePos = FScanner.GetTokenPos();
    std::optional<std::string> type;
    if (hasType) {
        if (!lenient)
            CheckPublishedType();
        TReadType read = FTypes.ReadType(TShownNames::AsFields);
        decl.Type = read.Written->Span;
        type = FieldType(*read.Written, read.Shown, lenient);
        // The span and the field type must be taken from Written before this, because it is moved
        // away here. A plain name needs no such structure, as its span says enough.
        if (read.Written->Form != TWrittenType::TForm::Named)
            decl.InPlace = std::move(read.Written);
        if (type)
            SkipHints(FScanner);
    }
    // A field that the designer owns must end right after its type, with no value and no missing
    // ";".
    if (type && !lenient) {
        if (!FScanner.Accept(';'))
            FScanner.Expected(';');
        names.Declare(FClass.Fields, std::move(*type), typePos);
        return MemberRead();
    }
    // Settled before a value is read, so "N: Integer = 5;" is not declared in Fields: the token is
    // "=" here. Its Data entry still gets the span of "5". An "end" counts as well, because the
    // last field of a body may go without its ";".
    const bool declared = type && (FScanner.Token() == ';' || FScanner.Token() == tk::End);
    if (FScanner.Token() == '=') {
        FScanner.NextSymbol();
        const int start = FScanner.GetTokenPos();
        FScanner.SkipTo({';', tk::End}, TSkip::Decl, TSkipOption::RecordBodies);
        decl.Value = {start, std::max(start, FScanner.GetSymbolPos())};
    }
    if (declared) {
        FScanner.Accept(';');
        names.Declare(FClass.Fields, std::move(*type), typePos);
    } else {
        // Passes whatever is left of the declaration together with its ";" and the directives
        // behind it.
        SkipDeclaration(FScanner);
    }
    MemberRead();
}

void TMemberParser::CheckPublishedType() const {
    const TToken token = FScanner.Token();
    constexpr TTokenSet Written{tk::String, tk::Record, tk::Packed,    tk::Array,
                                tk::Set,    tk::File,   tk::Procedure, tk::Function};
    // A type that begins with a number, such as "1..10", passes only in the default section and is
    // an error under "published". A leading "^" or "(" is an error in both.
    if (!IsNameToken(token) && !Written.Has(token) && !(token == tk::Number && FAccess == TAccess::Default))
        FScanner.Expected(tk::Ident);
}

/// `case [Tag:] Type of Label, ...: (fields); ...` up to the record's "end".
void TMemberParser::ParseVariantPart() {
    // Variant parts can nest through ParseVariantPart itself, so the level is held until this one
    // ends.
    auto level = FScanner.Nest();
    FScanner.NextSymbol();
    // Tells "case Kind: Byte of", which declares a field, from "case Byte of", which only names a
    // type. A tag is recorded like the other fields of the variant part.
    if (AtMemberName(FScanner) && FScanner.PeekText() == ":") {
        ParseVariantFields();
    } else {
        FTypes.ReadType(TShownNames::AsFields);
    }
    FScanner.Expect(tk::Of);
    // A nested variant part has no "end" of its own and stops at the ")" of the group around it.
    while (!AtEnd() && FScanner.Token() != ')') {
        // The labels are skipped unread: in "0, 1: (A: Byte);" parsing goes on at the ":".
        FScanner.SkipTo(':', TSkip::Decl);
        FScanner.Expect(':');
        FScanner.Expect('(');
        while (FScanner.Token() != ')' && !AtEnd()) {
            if (FScanner.Token() == tk::Case)
                ParseVariantPart();
            else
                ParseVariantFields();
            FScanner.Accept(';');
        }
        FScanner.Expect(')');
        FScanner.Accept(';');
    }
}

/// One declaration of a variant part's fields, or its tag, without its ";".
void TMemberParser::ParseVariantFields() {
    TFieldNames names(FScanner, FAccess);
    // Fields of a variant part go into Data only, so a lookup in the Fields table does not find
    // them.
    TDataDecl& decl =
        FClass.Data.emplace_back(TDataDecl{.Kind = TDataDecl::TKind::Field, .Access = FAccess, .Names = names.Names()});
    FScanner.Expect(':');
    TReadType read = FTypes.ReadType(TShownNames::AsFields);
    decl.Type = read.Written->Span;
    if (read.Written->Form != TWrittenType::TForm::Named)
        decl.InPlace = std::move(read.Written);
    SkipHints(FScanner);
}

void TMemberParser::ParseMethodOrAlias() {
    Reach(TStage::Methods);
    FDataKind = TDataDecl::TKind::Field;
    // Taken before the kind is read, so that a leading "class" belongs to the heading.
    const int headerPos = FScanner.GetSymbolPos();
    const TRoutineName name = ReadRoutineName(FScanner, ReadMethodKind(FScanner));
    // A dot after the name means a line like "procedure IRunner.Run = DoRun;", where the name just
    // read is that of the interface.
    if (FScanner.Accept('.'))
        ParseAlias(headerPos, name);
    else
        ParseMethodDecl(FScanner, FClass.Methods, headerPos, name, FAccess);
    MemberRead();
}

void TMemberParser::ParseAlias(int beginPos, const TRoutineName& interfaceName) {
    auto alias = std::make_unique<TMethodAliasSymbol>(FScanner.ExpectIdent());
    FScanner.Expect('=');
    alias->InterfaceName = interfaceName.Name;
    // For "procedure IRunner.Run = DoRun;" the alias itself is called "Run", its interface
    // "IRunner", and this is "DoRun".
    alias->MethodAliasName = FScanner.ExpectIdent();
    alias->BeginPos = beginPos;
    alias->EndPos = FScanner.Expect(';');
    // The text has been consumed in either case, but an alias for an interface that the class does
    // not list is dropped.
    if (TInterfaceSymbol* implemented = FClass.Interfaces.FindSymbol(interfaceName.Name))
        implemented->Aliases.Insert(std::move(alias));
}

}  // namespace pellam
