#include "pellam/source-model/parsing/MemberParser.h"

#include "pellam/source-model/parsing/Routines.h"
#include "pellam/source-model/parsing/TypeParser.h"

namespace pellam {
namespace {

constexpr TTokenSet BodyEnds{tk::End, tk::Implementation, tk::EndOfFile};
constexpr TTokenSet MemberStarts{tk::Procedure, tk::Function, tk::Constructor, tk::Destructor,
                                 tk::Class,     tk::Property, tk::Type};

struct TSpecifier {
    std::string_view Word;
    std::string TPropertySymbol::* Ident;
    int TPropertySymbol::* Pos;
};

constexpr TSpecifier Specifiers[] = {
    {"read", &TPropertySymbol::ReadIdent, &TPropertySymbol::ReadPos},
    {"write", &TPropertySymbol::WriteIdent, &TPropertySymbol::WritePos},
    {"stored", &TPropertySymbol::StoredIdent, &TPropertySymbol::StoredPos},
    {"add", &TPropertySymbol::AddIdent, &TPropertySymbol::AddPos},
    {"remove", &TPropertySymbol::RemoveIdent, &TPropertySymbol::RemovePos},
};

void ParseSpecifiers(TPascalScanner& scanner, TPropertySymbol& property) {
    while (scanner.Token() != ';' && !BodyEnds.Has(scanner.Token()) && !IsVisibilityToken(scanner.Token())) {
        const auto* specifier =
            std::ranges::find_if(Specifiers, [&](const TSpecifier& each) { return scanner.AtWord(each.Word); });
        property.Indexed |= scanner.AtWord("index");
        scanner.NextSymbol();
        if (specifier != std::end(Specifiers)) {
            property.*specifier->Pos = scanner.GetTokenPos();
            property.*specifier->Ident = ReadDottedName(scanner).value_or("");
        }
    }
}

std::optional<TAccess> AccessOf(TToken token, bool strict) {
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
    return scanner.SkipTo({';', tk::End}, TSkip::Decl) && scanner.Accept(';');
}

void SkipHints(TPascalScanner& scanner) {
    using enum TProcedureDirective;
    while (TProcedureDirectives{Deprecated, Library, Platform, Experimental, Inline}.Has(scanner.TokenDirective())) {
        scanner.NextSymbol();
        scanner.Accept(tk::StringLiteral);
    }
}

}  // namespace

bool AtMemberName(const TPascalScanner& scanner) {
    return (scanner.Token() == tk::Ident && !scanner.AtWord("strict")) ||
           (scanner.AtDeclaredName() && !scanner.AtOperatorHeading());
}

void SkipDeclaration(TPascalScanner& scanner) {
    scanner.SkipTo({';', tk::End}, TSkip::Decl, TSkipOption::RecordBodies);
    if (scanner.Accept(';'))
        ParseDirectiveRun(scanner);
}

TPropertySymbol* ParseProperty(TPascalScanner& scanner, TSymbolTable<TPropertySymbol>& properties, TAccess access) {
    const int firstPos = scanner.GetTokenPos();
    scanner.NextSymbol();
    const int identPos = scanner.GetTokenPos();
    auto property = std::make_unique<TPropertySymbol>(scanner.ExpectIdent(), identPos);
    property->FirstPos = firstPos;
    property->Access = access;

    if (scanner.Token() == '[') {
        property->Params = ParseParamList(scanner, ']').value_or(std::vector<TMethodParam>());
        scanner.Expect(']');
    }
    if (scanner.Accept(':'))
        property->TypeIdent = scanner.ExpectType();
    ParseSpecifiers(scanner, *property);
    property->DirectivePos = scanner.GetTokenPos();
    scanner.Expect(';');
    while (scanner.AtWord("default") || scanner.AtWord("dispid") || IsHint(scanner.TokenDirective()))
        if (scanner.AtDeclaredName() || !SkipPropertyDirective(scanner))
            break;
    property->LastPos = scanner.GetTokenPos();
    return properties.Contains(property->GetIdent()) ? nullptr : &properties.Insert(std::move(property));
}

TFieldNames::TFieldNames(TPascalScanner& scanner, TAccess access)
    : FScanner(scanner), FDecl{.FirstPos = scanner.GetSymbolPos(), .Access = access} {
    do {
        const int position = scanner.GetTokenPos();
        FDecl.Names.push_back({scanner.GetNameStartPos(), scanner.GetSourcePos()});
        FNames.push_back({scanner.ExpectTypeParamIdent(), position});
    } while (scanner.Accept(','));
}

void TFieldNames::Declare(TSymbolTable<TFieldSymbol>& fields, std::string typeIdent, int typePos) {
    FDecl.TypeIdent = std::move(typeIdent);
    FDecl.TypePos = typePos;
    FDecl.LastPos = FScanner.GetSymbolPos();
    const auto decl = std::make_shared<const TFieldDecl>(std::move(FDecl));
    for (const TName& name : FNames)
        fields.Add(name.Ident, name.Pos, decl->LastPos, decl);
}

void TFieldNames::DeclareConstant(TSymbolTable<TFieldSymbol>& fields) const {
    fields.Add(FNames.back().Ident, FNames.back().Pos, FScanner.GetSymbolPos(), nullptr);
}

TMemberParser::TMemberParser(TPascalScanner& scanner, TTypeParser& types, TClassSymbol& symbol, TToken opener)
    : FScanner(scanner), FTypes(types), FClass(symbol), FOpener(opener) {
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
    FClass.FieldPos[access] = FClass.MethodPos[access] = FScanner.GetSymbolPos();
}

void TMemberParser::MemberRead() {
    FSectionIsEmpty = false;
    if (FStage == TStage::Fields)
        FClass.FieldPos[FAccess] = FScanner.GetSymbolPos();
    if (FStage != TStage::Closed)
        FClass.MethodPos[FAccess] = FScanner.GetSymbolPos();
}

void TMemberParser::Recover(int start) {
    FStage = TStage::Closed;
    if (FScanner.GetTokenPos() == start && !AtEnd())
        FScanner.NextSymbol();
    while (!AtEnd() && !MemberStarts.Has(FScanner.Token()) && !IsVisibilityToken(FScanner.Token()) &&
           !FScanner.Accept(';'))
        FScanner.NextSymbol();
}

void TMemberParser::ParseMember() {
    SkipAttributes(FScanner);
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
            Reach(TStage::Closed);
            ParseProperty(FScanner, FClass.Properties, FAccess);
            return;
        case tk::Type: Reach(TStage::Closed); return FTypes.ParseTypes(FClass.Nested, &FClass, FAccess);
        case tk::Case:
            if (FScanner.SkipTo(tk::End, TSkip::Decl, {TSkipOption::First, TSkipOption::RecordBodies}))
                return;
    }
    FScanner.Expected(tk::End);
}

bool TMemberParser::ParseSectionAccess() {
    const int start = FScanner.GetSymbolPos();
    const bool strict = FScanner.AtWord("strict") && FScanner.Accept(tk::Ident);
    const auto access = AccessOf(FScanner.Token(), strict);
    if (access) {
        if (FClass.FirstDirectivePos == 0)
            FClass.FirstDirectivePos = start;
        FClass.SectionPos[*access] = start;
        FScanner.NextSymbol();
        OpenSection(*access);
    }
    return access || strict;
}

void TMemberParser::ParseClassMember() {
    const TToken next = FindPascalSymbol(FScanner.PeekText());
    if (next == tk::Var || next == tk::ThreadVar) {
        FScanner.NextSymbol();
        ParseDataWord(true);
    } else if (next == tk::Property) {
        FScanner.NextSymbol();
        Reach(TStage::Closed);
        if (TPropertySymbol* property = ParseProperty(FScanner, FClass.Properties, FAccess))
            property->IsClassProperty = true;
    } else {
        ParseMethodOrAlias();
    }
}

void TMemberParser::ParseDataWord(bool isClassData) {
    if (FStage == TStage::Methods || !(FSectionIsEmpty || isClassData))
        Reach(TStage::Closed);
    else if (isClassData || FScanner.Token() != tk::Var)
        Reach(TStage::OtherData);
    FInConstants = FScanner.Token() == tk::Const;
    FScanner.NextSymbol();
}

void TMemberParser::ParseField() {
    TFieldNames names(FScanner, FAccess);
    // The designer owns the published fields of a class, so one that it could not have written is an error there.
    const bool isPublished = FOpener == tk::Class && (FAccess == TAccess::Default || FAccess == TAccess::Published);
    const bool lenient = !isPublished || FInConstants || FScanner.Token() == '=';
    if (!lenient && FScanner.Token() != ':')
        FScanner.Expected(':');

    const bool hasType = FScanner.Accept(':');
    const int typePos = FScanner.GetTokenPos();
    auto type = hasType ? ParseFieldType(lenient) : std::nullopt;
    if (type && (!lenient || FScanner.Token() == ';' || FScanner.Token() == tk::End)) {
        if (!FScanner.Accept(';') && !lenient)
            FScanner.Expected(';');
        names.Declare(FClass.Fields, std::move(*type), typePos);
    } else {
        SkipDeclaration(FScanner);
    }
    MemberRead();
}

/// Nothing for a type that has no name.
std::optional<std::string> TMemberParser::ParseFieldType(bool lenient) {
    std::string prefix = lenient && FScanner.Accept('^') ? "^" : "";
    FScanner.Accept(tk::Packed);
    while (FScanner.Accept(tk::Array)) {
        if (FScanner.Token() == '[')
            FScanner.SkipBrackets();
        FScanner.Expect(tk::Of);
        prefix += "array of ";
    }

    // Fields of these types are passed over, in any section.
    constexpr TTokenSet UnrecordedTypes{tk::Set, tk::File, tk::Procedure, tk::Function};
    if (UnrecordedTypes.Has(FScanner.Token()))
        return std::nullopt;

    std::optional<std::string> name;
    if (IsNameToken(FScanner.Token()) || FScanner.Token() == tk::String) {
        name = ReadTypeName(FScanner);
        if (FScanner.Token() == '[')
            FScanner.SkipBrackets();
    } else if (!lenient && FScanner.Token() == tk::Record) {
        FScanner.ExpectType();
        name = "";
    } else if (!lenient && prefix.empty() && !(FScanner.Token() == tk::Number && FAccess == TAccess::Default)) {
        FScanner.Expected(tk::Ident);
    }
    if (!name)
        return std::nullopt;
    SkipHints(FScanner);
    return prefix + *name;
}

void TMemberParser::ParseMethodOrAlias() {
    Reach(TStage::Methods);
    const int headerPos = FScanner.GetSymbolPos();
    const TRoutineName name = ReadRoutineName(FScanner, ReadMethodKind(FScanner));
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
    alias->MethodAliasName = FScanner.ExpectIdent();
    alias->BeginPos = beginPos;
    alias->EndPos = FScanner.Expect(';');
    if (TInterfaceSymbol* implemented = FClass.Interfaces.FindSymbol(interfaceName.Name))
        implemented->Aliases.Insert(std::move(alias));
}

}  // namespace pellam
